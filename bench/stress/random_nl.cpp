/*
 * Builds a random nonlinear model from a seed, evaluates it and writes it as .nl text. Variables
 * and a known point come first; Builder then grows expression trees in one shared node array, and
 * each row's bounds are set from its value at the known point. The draws share one engine, so
 * adding or moving one changes the models that seeds stand for. reorder runs last and renumbers
 * variables and rows, and nlText relies on that order for its header counts. evaluate serves the
 * generator as well as its callers.
 */
#include "random_nl.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <numeric>
#include <random>

namespace stress {

namespace {

// Marks an open side of a variable or row, and is also what violation returns where a row is
// undefined.
constexpr double kInf = std::numeric_limits<double>::infinity();
using Node = NlModel::Node;
using Function = NlModel::Function;

// The engine behind the draws is passed on by reference; a copy would repeat the same numbers.
class Random {
 public:
  explicit Random(std::uint64_t seed) : engine_(seed) {}
  double uniform(double low = 0.0, double high = 1.0) {
    return std::uniform_real_distribution<double>(low, high)(engine_);
  }
  bool chance(double p) { return uniform() < p; }
  int between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(engine_); }
  // A coefficient of a term: mostly of order 1, sometimes 100 times larger or smaller.
  double coefficient() {
    // Positive, so that the caller decides the sign, which convexity depends on. Both factors can
    // apply and then cancel: 2 becomes 200 and then 2 again. The results lie between 0.005 and
    // 500.
    double c = uniform(0.5, 5.0);
    if (chance(0.1)) c *= 100.0;
    if (chance(0.1)) c *= 0.01;
    return c;
  }
  double signedCoefficient() { return chance(0.5) ? coefficient() : -coefficient(); }

 private:
  std::mt19937_64 engine_;
};

// Adds nodes to a model and builds terms whose functions are defined wherever the variables
// keep their bounds.
class Builder {
 public:
  Builder(NlModel* model, Random* random) : m_(*model), r_(*random) {}

  // Returns an index and not a pointer, since the array may move as it grows. Arguments are built
  // before the node that uses them.
  int node(Node::Op op, std::vector<int> args, double value = 0.0) {
    Node n;
    n.op = op;
    n.args = std::move(args);
    n.value = value;
    m_.nodes.push_back(std::move(n));
    return static_cast<int>(m_.nodes.size()) - 1;
  }
  int constant(double c) { return node(Node::kConst, {}, c); }
  int var(int j) {
    const int k = node(Node::kVar, {});
    m_.nodes[static_cast<std::size_t>(k)].var = j;
    return k;
  }
  // The variable as the terms see it: in its own unit.
  int unit(int j) {
    // With scale 100 and bounds [-300, 500] the terms see values from -3 to 5, which keeps powers
    // and exponentials moderate however wide the variable's own range is.
    const double s = m_.scale[static_cast<std::size_t>(j)];
    return s == 1.0 ? var(j) : node(Node::kMul, {constant(1.0 / s), var(j)});
  }
  int scaled(double c, int e) { return c == 1.0 ? e : node(Node::kMul, {constant(c), e}); }
  // Callers pass at least one term. A single term needs no node, two make a binary addition, and
  // three or more make the n-ary sum, which the .nl text writes with a count.
  int sum(const std::vector<int>& terms) {
    if (terms.size() == 1) return terms[0];
    if (terms.size() == 2) return node(Node::kAdd, terms);
    return node(Node::kSum, terms);
  }
  // x_j + s with s making it at least `least` over the variable's bounds (a lower bound needed).
  int shifted(int j, double least) {
    const std::size_t k = static_cast<std::size_t>(j);
    // The bound is divided by the scale because unit(j) is. For a lower bound of -400, scale 100
    // and `least` 0.5, s is 4.5 plus up to 1, so the sum is at least 0.5 at the bound.
    const double s = least - m_.lower[k] / m_.scale[k] + r_.uniform(0.0, 1.0);
    return node(Node::kAdd, {unit(j), constant(s)});
  }
  // a.x + b over one to three distinct variables, a linear form as a tree.
  int form(double b, double spread) {
    std::vector<int> terms;
    // The result is affine, so its square and its exponential are convex whatever the signs of the
    // coefficients; convexTerm relies on this.
    for (int j : pickVariables(r_.between(1, std::min(3, m_.n)))) {
      terms.push_back(scaled(r_.uniform(-spread, spread), unit(j)));
    }
    terms.push_back(constant(b));
    return sum(terms);
  }
  std::vector<int> pickVariables(int count) {
    std::vector<int> all(static_cast<std::size_t>(m_.n));
    std::iota(all.begin(), all.end(), 0);
    // A partial shuffle: place k takes a random entry from k onwards, so the first `count` entries
    // are distinct. `count` must not exceed the number of variables.
    for (int k = 0; k < count; ++k) {
      std::swap(all[static_cast<std::size_t>(k)],
                all[static_cast<std::size_t>(r_.between(k, m_.n - 1))]);
    }
    all.resize(static_cast<std::size_t>(count));
    return all;
  }
  int anyVariable() { return r_.between(0, m_.n - 1); }
  bool lowerBounded(int j) const { return m_.lower[static_cast<std::size_t>(j)] > -kInf; }
  int lowerBoundedVariable() {
    std::vector<int> candidates;
    for (int j = 0; j < m_.n; ++j) {
      if (lowerBounded(j)) candidates.push_back(j);
    }
    // Callers must handle -1, or know that some variable has a lower bound, before they use the
    // index.
    if (candidates.empty()) return -1;
    return candidates[static_cast<std::size_t>(r_.between(0, int(candidates.size()) - 1))];
  }
  // A continuous variable whose lower bound is 0, where log, the square root and 1/x end.
  int edgeVariable() {
    std::vector<int> candidates;
    for (int j = 0; j < m_.n; ++j) {
      const std::size_t k = static_cast<std::size_t>(j);
      // The known value must be above 0, since rows are evaluated at the known point and log or
      // 1/x would be undefined there.
      if (m_.lower[k] == 0.0 && !m_.integer[k] && m_.known[k] > 0.0) candidates.push_back(j);
    }
    if (candidates.empty()) return -1;
    return candidates[static_cast<std::size_t>(r_.between(0, int(candidates.size()) - 1))];
  }
  // A term undefined (or of infinite slope) where an edge variable reaches 0. log and 1/x run
  // to infinity there: `bounded` +1 gives them the sign that keeps the term bounded below (an
  // objective to minimize), -1 bounded above (one to maximize), 0 any sign (a row).
  int edgeTerm(int j, int bounded, bool convex, std::vector<std::string>* features) {
    features->push_back("domain edges");
    const double c = r_.coefficient(), any = r_.chance(0.5) ? c : -c;
    switch (r_.between(0, 3)) {
      case 0:
        // log x falls to minus infinity at 0, so with `bounded` 1 the factor is -c and the term
        // rises there instead. The case of 1/x rises by itself and takes the opposite sign.
        return scaled(bounded == 0 ? any : -bounded * c, node(Node::kLog, {unit(j)}));
      case 1:
        // The square root stays finite at 0 and only its slope is infinite, so `bounded` plays no
        // part. It is concave, so a convex term needs the negative factor.
        return scaled(convex ? -c : any, node(Node::kPow, {unit(j), constant(0.5)}));
      case 2:
        return scaled(bounded == 0 ? any : bounded * c, node(Node::kDiv, {constant(1.0), unit(j)}));
      default:
        // x log x tends to 0 at the edge and is convex, so here the positive factor is the convex
        // one.
        return scaled(convex ? c : any, node(Node::kMul, {unit(j), node(Node::kLog, {unit(j)})}));
    }
  }

  // A term of the general family; every variable is bounded. `bounded` as for edgeTerm.
  int generalTerm(std::vector<std::string>* features, int bounded = 0) {
    // j and k may be the same variable, in which case a product is a square and a difference is
    // zero.
    const int j = anyVariable(), k = anyVariable();
    const double c = r_.signedCoefficient();
    const int edge = edgeVariable();
    if (edge >= 0 && r_.chance(0.2)) return edgeTerm(edge, bounded, false, features);
    switch (r_.between(0, 8)) {
      case 0:
        features->push_back("products");
        return scaled(c, node(Node::kMul, {unit(j), unit(k)}));
      case 1:
        features->push_back("squares");
        return scaled(c, node(Node::kPow, {unit(j), constant(2.0)}));
      case 2:
        features->push_back("powers");
        return scaled(c, node(Node::kPow, {unit(j), constant(3.0)}));
      case 3:
        features->push_back("powers");
        // A fractional power is undefined for a negative base, so the base is shifted to at least
        // 0.5. The cube above needs no shift, because its exponent is whole.
        return scaled(c, node(Node::kPow, {shifted(j, 0.5), constant(r_.uniform(0.5, 2.5))}));
      case 4:
        features->push_back("exp");
        return scaled(c, node(Node::kExp, {scaled(r_.uniform(-1.0, 1.0), unit(j))}));
      case 5:
        features->push_back("log");
        return scaled(c, node(Node::kLog, {shifted(j, 0.5)}));
      case 6:
        features->push_back("divisions");
        // The shift keeps the denominator at 0.5 or more, so the quotient has no pole within the
        // bounds.
        return scaled(c, node(Node::kDiv, {unit(j), shifted(k, 0.5)}));
      case 7: {
        features->push_back("products");
        const int l = anyVariable();
        return scaled(c, node(Node::kMul, {node(Node::kMul, {unit(j), unit(k)}), unit(l)}));
      }
      default:
        features->push_back("squares");
        return scaled(c, node(Node::kPow, {node(Node::kSub, {unit(j), unit(k)}), constant(2.0)}));
    }
  }

  // A convex term (c > 0), defined wherever the variables keep their bounds.
  int convexTerm(std::vector<std::string>* features) {
    const double c = r_.coefficient();
    const int low = lowerBoundedVariable();
    const int edge = edgeVariable();
    if (edge >= 0 && r_.chance(0.2)) return edgeTerm(edge, 1, true, features);
    const int pick = r_.between(0, 6);
    // The later picks use `low` in a shift or simply fall away with it: without a lower-bounded
    // variable each pick becomes a square, which is defined everywhere.
    if (pick <= 1 || low < 0) {
      features->push_back("squares");
      return scaled(c, node(Node::kPow, {form(r_.uniform(-3.0, 3.0), 2.0), constant(2.0)}));
    }
    switch (pick) {
      case 2:
        features->push_back("exp");
        return scaled(c, node(Node::kExp, {form(r_.uniform(-2.0, 1.0), 1.0)}));
      case 3:
        features->push_back("log");
        // Minus the logarithm is convex where its argument is positive, and the shift ensures
        // that.
        return scaled(-c, node(Node::kLog, {shifted(low, 0.5)}));
      case 4:
        features->push_back("divisions");
        return scaled(c, node(Node::kDiv, {constant(1.0), shifted(low, 0.5)}));
      case 5:
        features->push_back("powers");
        // An exponent of at least 1.5 over a positive base keeps the power convex; one between 0
        // and 1 would make it concave.
        return scaled(c, node(Node::kPow, {shifted(low, 0.5), constant(r_.uniform(1.5, 3.0))}));
      default: {
        features->push_back("divisions");
        const int j = anyVariable();
        // A square over a positive affine form is convex in both variables together, also when j
        // and `low` are the same.
        return scaled(
            c, node(Node::kDiv, {node(Node::kPow, {unit(j), constant(2.0)}), shifted(low, 0.5)}));
      }
    }
  }

 private:
  // The builder sees the live model: once a variable is added, anyVariable and pickVariables can
  // draw it.
  NlModel& m_;
  Random& r_;
};

// Repeated draws of a variable are merged, so it occurs once in the list. The order is that of the
// first draws until reorder sorts it.
void addLinear(Function* f, int j, double c) {
  for (auto& [var, coef] : f->linear) {
    if (var == j) {
      coef += c;
      return;
    }
  }
  f->linear.emplace_back(j, c);
}

void randomLinear(Random& r, const NlModel& m, int count, Function* f) {
  for (int k = 0; k < count; ++k) {
    const int j = r.between(0, m.n - 1);
    // Dividing by the scale gives a wide variable the same weight as the others: a draw of 3 at
    // scale 100 becomes 0.03. Fewer than `count` variables result when a draw repeats.
    addLinear(f, j, r.signedCoefficient() / m.scale[static_cast<std::size_t>(j)]);
  }
}

// Bounds, integrality and the known point of each variable.
void variables(Random& r, NlModel* m) {
  const bool convex = m->family == Family::kConvex;
  for (int j = 0; j < m->n; ++j) {
    // The range contains 0 at first, and equal ends can only be 0 and 0, which become [0, 1].
    double lo = -r.between(0, 10), hi = r.between(0, 10);
    if (lo == hi) hi += 1.0;
    bool integer = !convex && r.chance(0.2);
    if (integer && r.chance(0.4)) lo = 0.0, hi = 1.0;
    if (convex) {
      // A quarter of the convex family's variables are free, 15% lack an upper bound and 10% lack
      // a lower one, before the edge case below.
      const double p = r.uniform();
      if (p < 0.25)
        lo = -kInf, hi = kInf;
      else if (p < 0.4)
        hi = kInf;
      else if (p < 0.5)
        lo = -kInf;
      // Moves the bounds off whole numbers. The narrowest range has width 1 and keeps a width of
      // 0.25: [0, 1] becomes [0.5, 0.75].
      if (p >= 0.5 && !integer && r.chance(0.5)) lo += 0.5, hi -= 0.25;
    }
    const bool edge = !integer && r.chance(0.2);  // a lower bound of 0 where log ends
    // hi can be 0, or -0.25 after the cut above, and then 1 replaces it so that the range stays
    // nonempty.
    if (edge) lo = 0.0, hi = hi > 0.0 ? hi : 1.0;
    const double scale = !integer && r.chance(0.2) ? std::pow(10.0, r.between(1, 3)) : 1.0;
    // Both bounds are scaled before the known point is drawn, so that point is in the variable's
    // real magnitude. Infinite bounds and an edge at 0 are unchanged.
    lo *= scale, hi *= scale;
    m->lower.push_back(lo);
    m->upper.push_back(hi);
    m->integer.push_back(integer);
    m->scale.push_back(scale);
    // A finite window to draw from: [-5, 5] for a free variable, [hi - 5, hi] with only an upper
    // bound and [lo, lo + 10] with only a lower one.
    const double a = std::isfinite(lo) ? lo : (std::isfinite(hi) ? hi - 5.0 : -5.0);
    const double b = std::isfinite(hi) ? hi : a + 10.0;
    double x = r.uniform(a, b);
    if (r.chance(0.15)) x = r.chance(0.5) ? a : b;  // on a bound
    if (integer) x = std::round(x);
    // Lifts a point that fell on 0, where edgeVariable would reject the variable. The clamp below
    // may lower it again, but only to hi, which is positive.
    if (edge) x = std::fmax(x, r.uniform(0.05, 1.0) * scale);  // inside the domain
    m->known.push_back(std::clamp(x, lo, hi));
  }
}

// Row bounds that the known point satisfies: active at it often, with some room otherwise.
void rowBounds(Random& r, double value, bool equality, bool convexRow, NlModel* m) {
  // In 35% of the draws the room is 0, and a one-sided row is then active at the known point. Room
  // is never negative, which is what keeps the point feasible.
  const double room = r.chance(0.35) ? 0.0 : r.uniform(0.0, 1.0) * (1.0 + std::fabs(value));
  if (equality) {
    m->rowLower.push_back(value);
    m->rowUpper.push_back(value);
  } else if (convexRow) {
    // A convex function bounded above gives a convex set; a lower bound on it in general would
    // not.
    m->rowLower.push_back(-kInf);
    m->rowUpper.push_back(value + room);
  } else {
    // Three shapes: upper bound only, lower bound only, or a range. With value 3, room 0.5 and
    // other 2 they are up to 3.5, from 2.5, and [1, 5]; the range does not use `room`.
    const double p = r.uniform();
    const double other = r.uniform(0.0, 2.0) * (1.0 + std::fabs(value));
    m->rowLower.push_back(p < 0.4 ? -kInf : value - (p < 0.7 ? room : other));
    m->rowUpper.push_back(p >= 0.4 && p < 0.7 ? kInf : value + (p < 0.4 ? room : other));
  }
}

// A copy of one of the rows: the rows' gradients are then dependent wherever that one counts.
void repeatRow(Random& r, NlModel* m) {
  if (m->rows.empty() || !r.chance(0.1)) return;
  const std::size_t k = static_cast<std::size_t>(r.between(0, m->m() - 1));
  // The copy refers to the same tree by its root index, so no nodes are duplicated.
  m->rows.push_back(m->rows[k]);
  m->rowLower.push_back(m->rowLower[k]);
  m->rowUpper.push_back(m->rowUpper[k]);
  m->features.push_back("repeated rows");
}

void generalRows(Random& r, Builder& b, NlModel* m) {
  const int rows = r.between(0, m->n > 7 ? 7 : 4);
  for (int i = 0; i < rows; ++i) {
    Function f;
    std::vector<int> terms;
    for (int k = r.between(1, 3); k > 0; --k) terms.push_back(b.generalTerm(&m->features));
    f.root = b.sum(terms);
    randomLinear(r, *m, r.between(0, 2), &f);
    const bool equality = r.chance(0.3);
    if (equality) m->features.push_back("nonlinear equalities");
    m->rows.push_back(f);
    // The bounds are made from the row's value at the known point, so the variables and that point
    // must be complete before rows are built.
    double value = 0.0;
    evaluate(*m, f, m->known, &value, nullptr);
    rowBounds(r, value, equality, false, m);
  }
  if (r.chance(0.3)) {  // a linear row
    Function f;
    randomLinear(r, *m, r.between(1, 3), &f);
    m->rows.push_back(f);
    double value = 0.0;
    evaluate(*m, f, m->known, &value, nullptr);
    rowBounds(r, value, r.chance(0.4), false, m);
  }
  repeatRow(r, m);
}

void convexRows(Random& r, Builder& b, NlModel* m) {
  for (int i = r.between(0, 3); i > 0; --i) {
    Function f;
    std::vector<int> terms;
    for (int k = r.between(1, 2); k > 0; --k) terms.push_back(b.convexTerm(&m->features));
    f.root = b.sum(terms);
    randomLinear(r, *m, r.between(0, 1), &f);
    m->rows.push_back(f);
    double value = 0.0;
    std::vector<double> gradient;
    // The gradient is wanted here as well, to recognize a row that is flat at the known point.
    evaluate(*m, f, m->known, &value, &gradient);
    rowBounds(r, value, false, true, m);
    // A row active at the known point with a vanishing gradient there may leave that point
    // alone (a square at its minimum): give it room, so that the model keeps interior points.
    double size = 0.0;
    for (double g : gradient) size = std::fmax(size, std::fabs(g));
    // For (x - 2)^2 with the known x at 2 and no room, only x = 2 would be feasible; the added 1
    // opens the row to [1, 3].
    if (size < 0.1) m->rowUpper.back() += 1.0;
  }
  for (int i = r.between(0, 2); i > 0; --i) {
    Function f;
    randomLinear(r, *m, r.between(1, 3), &f);
    m->rows.push_back(f);
    double value = 0.0;
    evaluate(*m, f, m->known, &value, nullptr);
    // Equalities are drawn for linear rows only in this family, since a linear equality keeps the
    // feasible set convex.
    const bool equality = r.chance(0.6);
    if (equality) m->features.push_back("linear equalities");
    rowBounds(r, value, equality, !equality, m);
  }
  repeatRow(r, m);
}

void generalObjective(Random& r, Builder& b, NlModel* m) {
  std::vector<int> terms;
  // The sense is drawn before the terms, because the sign of an edge term that runs to infinity
  // depends on it.
  m->maximize = r.chance(0.3);
  const int bounded = m->maximize ? -1 : 1;
  for (int k = r.between(1, 4); k > 0; --k) {
    terms.push_back(b.generalTerm(&m->features, bounded));
  }
  m->objective.root = b.sum(terms);
  randomLinear(r, *m, r.between(0, 3), &m->objective);
}

void convexObjective(Random& r, Builder& b, NlModel* m) {
  std::vector<int> terms;
  for (int k = r.between(1, 3); k > 0; --k) terms.push_back(b.convexTerm(&m->features));
  // A strictly convex term in every variable without both bounds keeps the optimum finite.
  for (int j = 0; j < m->n; ++j) {
    // Variables with both bounds need no extra term, as their range already limits the objective.
    if (std::isfinite(m->lower[std::size_t(j)]) && std::isfinite(m->upper[std::size_t(j)])) {
      continue;
    }
    m->features.push_back("free variables");
    terms.push_back(b.scaled(
        r.uniform(0.1, 1.0),
        b.node(Node::kPow,
               {b.node(Node::kSub, {b.unit(j), b.constant(r.uniform(-3, 3))}), b.constant(2.0)})));
  }
  m->objective.root = b.sum(terms);
  randomLinear(r, *m, r.between(0, 3), &m->objective);
  m->objective.constant = r.chance(0.2) ? r.uniform(-10.0, 10.0) : 0.0;
  // Maximizing -f has the same optimal points as minimizing f. Tree, linear part and constant must
  // all change sign, or it would be another problem.
  if (r.chance(0.25)) {  // maximize the negative
    m->maximize = true;
    m->objective.root = b.node(Node::kNeg, {m->objective.root});
    for (auto& term : m->objective.linear) term.second = -term.second;
    m->objective.constant = -m->objective.constant;
  }
}

// One more variable t, free, in the objective so that it falls without end as t grows, and in
// a row that any larger t satisfies.
void runOff(Random& r, Builder& b, NlModel* m) {
  // A row t >= g(x) - b holds t back from below only, except where the objective is -t^2:
  // that one gets no row, since the row could make a local minimum where it stops t < 0.
  const int kind = r.between(0, 2);
  const bool row = kind != 1 && r.chance(0.6);
  // Built before n grows, because the builder draws variables from 0 to n - 1 and could otherwise
  // pick t.
  const int term = row ? b.generalTerm(&m->features) : -1;  // over the others only
  // t takes the old count as its index. The lists by variable run in parallel, so each must get
  // its entry for t here.
  const int t = m->n++;
  m->lower.push_back(-kInf);
  m->upper.push_back(kInf);
  const bool integer = r.chance(0.25);
  m->integer.push_back(integer);
  m->scale.push_back(1.0);
  m->known.push_back(integer ? 0.0 : r.uniform(-2.0, 2.0));
  // When minimizing, the linear term is -c t, which falls as t grows; when maximizing it is +c t,
  // which rises.
  const double sign = m->maximize ? -1.0 : 1.0;  // of a fall in the model's sense
  const double c = r.coefficient();
  switch (kind) {
    case 0:
      m->features.push_back("linear run-off");
      addLinear(&m->objective, t, -sign * c);
      break;
    case 1:
      m->features.push_back("square run-off");
      m->objective.root = b.node(
          Node::kAdd,
          {m->objective.root, b.scaled(-sign * c, b.node(Node::kPow, {b.var(t), b.constant(2)}))});
      break;
    default: {
      m->features.push_back("product run-off");
      // The other variables have both bounds in this family, so one is found. The shifted factor
      // is at least 0.5, so the objective improves by at least 0.5 c for each unit of t.
      const int j = b.lowerBoundedVariable();
      m->objective.root = b.node(
          Node::kAdd, {m->objective.root,
                       b.scaled(-sign * c, b.node(Node::kMul, {b.var(t), b.shifted(j, 0.5)}))});
      break;
    }
  }
  if (row) {  // g(x) - t <= g(known) - t_known + room
    Function f;
    f.root = term;
    addLinear(&f, t, -1.0);
    double value = 0.0;
    // The value includes -t at the known point, so the bound below holds there with 0 to 1 of
    // room.
    evaluate(*m, f, m->known, &value, nullptr);
    m->rows.push_back(f);
    m->rowLower.push_back(-kInf);
    m->rowUpper.push_back(value + r.uniform(0.0, 1.0));
  }
}

void start(Random& r, NlModel* m) {
  const double p = r.uniform();
  // 35% of the models start at the known point, 35% at a random one, and the rest leave `start`
  // empty, for which nlText writes no starting values.
  if (p < 0.35) {
    m->start = m->known;
    m->startIsKnown = true;
  } else if (p < 0.7) {
    for (int j = 0; j < m->n; ++j) {
      const double lo = std::fmax(m->lower[std::size_t(j)], -10.0);
      const double hi = std::fmin(m->upper[std::size_t(j)], 10.0);
      double x = r.uniform(lo, hi);
      if (m->integer[std::size_t(j)]) x = std::round(x);
      m->start.push_back(x);
    }
  }
}

// Where a variable stands in the .nl order: nonlinear in both the rows and the objective,
// in the rows only, in the objective only, then linear; integers last in each group, binary
// before other integers among the linear ones.
int group(const NlModel& m, int j, const std::vector<char>& inRows,
          const std::vector<char>& inObjective) {
  // The number is both the sort key in reorder and the index into the counts in nlText, so a
  // change here must be matched in the header.
  const std::size_t k = static_cast<std::size_t>(j);
  const int integer = m.integer[k] ? 1 : 0;
  if (inRows[k] && inObjective[k]) return integer;
  if (inRows[k]) return 2 + integer;
  if (inObjective[k]) return 4 + integer;
  if (!m.integer[k]) return 6;
  // Only a linear integer variable is told apart as binary; a nonlinear one with bounds 0 and 1
  // has already been placed by its nonlinearity.
  return m.lower[k] == 0.0 && m.upper[k] == 1.0 ? 7 : 8;
}

void markTree(const NlModel& m, int root, std::vector<char>* seen) {
  // A negative root means that the function has no tree and is purely linear.
  if (root < 0) return;
  const Node& n = m.nodes[static_cast<std::size_t>(root)];
  // Any appearance in the tree counts as nonlinear, even one that is linear there, such as a
  // scaled variable in a sum. Marks add up over calls with the same `seen`.
  if (n.op == Node::kVar) (*seen)[static_cast<std::size_t>(n.var)] = 1;
  for (int a : n.args) markTree(m, a, seen);
}

std::vector<char> nonlinearIn(const NlModel& m, bool rows) {
  std::vector<char> seen(static_cast<std::size_t>(m.n), 0);
  if (rows) {
    for (const Function& f : m.rows) markTree(m, f.root, &seen);
  } else {
    markTree(m, m.objective.root, &seen);
  }
  return seen;
}

template <typename T>
std::vector<T> permuted(const std::vector<T>& v, const std::vector<int>& order) {
  // order[k] is the old index of what goes to place k: {5, 6, 7} with order {2, 0, 1} gives {7, 5,
  // 6}.
  std::vector<T> out;
  for (int j : order) out.push_back(v[static_cast<std::size_t>(j)]);
  return out;
}

// Puts variables and rows in the order of the .nl format.
void reorder(NlModel* m) {
  // Found before anything moves, since these flags and the comparisons in the sort use the old
  // numbers.
  const std::vector<char> inRows = nonlinearIn(*m, true), inObjective = nonlinearIn(*m, false);
  std::vector<int> order(static_cast<std::size_t>(m->n));
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
    return group(*m, a, inRows, inObjective) < group(*m, b, inRows, inObjective);
  });
  std::vector<int> place(order.size());
  // The inverse of `order`, from old index to new: order {2, 0, 1} gives place {1, 2, 0}. Lists
  // are moved by `order`, while stored references to variables are translated by `place`.
  for (std::size_t k = 0; k < order.size(); ++k) place[std::size_t(order[k])] = int(k);
  m->lower = permuted(m->lower, order);
  m->scale = permuted(m->scale, order);
  m->upper = permuted(m->upper, order);
  m->known = permuted(m->known, order);
  if (!m->start.empty()) m->start = permuted(m->start, order);
  std::vector<bool> integer;
  for (int j : order) integer.push_back(m->integer[static_cast<std::size_t>(j)]);
  m->integer = integer;
  // Going through the array and not the trees renumbers each node once, even when repeated rows
  // share a tree; a second pass would map the new numbers again.
  for (Node& n : m->nodes) {
    if (n.op == Node::kVar) n.var = place[static_cast<std::size_t>(n.var)];
  }
  auto relink = [&](Function& f) {
    for (auto& term : f.linear) term.first = place[static_cast<std::size_t>(term.first)];
    std::sort(f.linear.begin(), f.linear.end());
  };
  relink(m->objective);
  for (Function& f : m->rows) relink(f);
  std::vector<int> rows(m->rows.size());
  std::iota(rows.begin(), rows.end(), 0);
  std::stable_sort(rows.begin(), rows.end(), [&](int a, int b) {
    // False sorts before true, so rows with a tree precede the linear ones, as the .nl format
    // requires. Being stable, the sort keeps the order within both groups.
    return (m->rows[std::size_t(a)].root < 0) < (m->rows[std::size_t(b)].root < 0);
  });
  m->rows = permuted(m->rows, rows);
  m->rowLower = permuted(m->rowLower, rows);
  m->rowUpper = permuted(m->rowUpper, rows);
}

// Forward differentiation: a value and its gradient over the model's variables.
struct Dual {
  double v = 0.0;
  // One entry per variable, or empty when only the value is wanted.
  std::vector<double> d;
};

// Evaluates the arguments first and then applies the chain rule at this node. False passes up from
// the first undefined or non-finite node, and `out` must not be used then.
bool evalNode(const NlModel& m, int k, const std::vector<double>& x, bool derivatives, Dual* out) {
  const Node& n = m.nodes[static_cast<std::size_t>(k)];
  const std::size_t size = derivatives ? static_cast<std::size_t>(m.n) : 0;
  out->d.assign(size, 0.0);
  std::vector<Dual> a(n.args.size());
  for (std::size_t i = 0; i < n.args.size(); ++i) {
    if (!evalNode(m, n.args[i], x, derivatives, &a[i])) return false;
  }
  // da and db are the partial derivatives by the first and second argument. For a product of 3 and
  // 4 the value is 12, da is 4 and db is 3; with one argument db is ignored.
  auto combine = [&](double v, double da, double db) {
    out->v = v;
    for (std::size_t j = 0; j < size; ++j) {
      out->d[j] = da * a[0].d[j] + (a.size() > 1 ? db * a[1].d[j] : 0.0);
    }
  };
  switch (n.op) {
    case Node::kConst:
      out->v = n.value;
      break;
    case Node::kVar:
      out->v = x[static_cast<std::size_t>(n.var)];
      if (derivatives) out->d[static_cast<std::size_t>(n.var)] = 1.0;
      break;
    case Node::kAdd:
      combine(a[0].v + a[1].v, 1.0, 1.0);
      break;
    case Node::kSub:
      combine(a[0].v - a[1].v, 1.0, -1.0);
      break;
    case Node::kMul:
      combine(a[0].v * a[1].v, a[1].v, a[0].v);
      break;
    case Node::kDiv:
      if (a[1].v == 0.0) return false;
      combine(a[0].v / a[1].v, 1.0 / a[1].v, -a[0].v / (a[1].v * a[1].v));
      break;
    case Node::kPow: {
      const double p = a[1].v, base = a[0].v;  // the exponent is a constant
      if (base < 0.0 && p != std::round(p)) return false;
      // The square root of 0 has a value but an infinite slope. It is refused even when no
      // derivatives are asked for, so both kinds of call agree on the domain.
      if (base == 0.0 && p < 1.0) return false;
      combine(std::pow(base, p), p * std::pow(base, p - 1.0), 0.0);
      break;
    }
    case Node::kNeg:
      combine(-a[0].v, -1.0, 0.0);
      break;
    case Node::kExp:
      combine(std::exp(a[0].v), std::exp(a[0].v), 0.0);
      break;
    case Node::kLog:
      if (a[0].v <= 0.0) return false;
      combine(std::log(a[0].v), 1.0 / a[0].v, 0.0);
      break;
    case Node::kSum:
      out->v = 0.0;
      for (const Dual& t : a) {
        out->v += t.v;
        for (std::size_t j = 0; j < size; ++j) out->d[j] += t.d[j];
      }
      break;
  }
  // Catches overflow, such as exp(800), that the checks on the arguments let through.
  if (!std::isfinite(out->v)) return false;
  for (double g : out->d) {
    if (!std::isfinite(g)) return false;
  }
  return true;
}

// Callers pass formats with 17 significant digits, enough for a double to be read back unchanged.
void line(std::string* out, const char* format, double v) {
  char text[64];
  std::snprintf(text, sizeof text, format, v);
  *out += text;
}

void writeTree(const NlModel& m, int k, std::string* out) {
  const Node& n = m.nodes[static_cast<std::size_t>(k)];
  // Indexed by the node's operation, so the entries must stay in the order of the enum. Constants
  // and variables return before the table is read.
  static const int opcode[] = {0, 0, 0, 1, 2, 3, 5, 16, 44, 43, 54};
  switch (n.op) {
    case Node::kConst:
      line(out, "n%.17g\n", n.value);
      return;
    case Node::kVar:
      *out += "v" + std::to_string(n.var) + "\n";
      return;
    default:
      *out += "o" + std::to_string(opcode[n.op]) + "\n";
      // Operators are written before their operands. Only the n-ary sum needs a count, because the
      // reader knows how many operands the others take.
      if (n.op == Node::kSum) *out += std::to_string(n.args.size()) + "\n";
      for (int a : n.args) writeTree(m, a, out);
  }
}

void writeBound(double lo, double hi, std::string* out) {
  char text[100];
  // The leading digit tells the reader how many numbers follow. Equality is tested first, since it
  // would also pass as a finite range: [2, 2] gives "4 2", and a lone upper bound of 7 gives "1
  // 7".
  if (lo == hi) {
    std::snprintf(text, sizeof text, "4 %.17g\n", lo);
  } else if (std::isfinite(lo) && std::isfinite(hi)) {
    std::snprintf(text, sizeof text, "0 %.17g %.17g\n", lo, hi);
  } else if (std::isfinite(hi)) {
    std::snprintf(text, sizeof text, "1 %.17g\n", hi);
  } else if (std::isfinite(lo)) {
    std::snprintf(text, sizeof text, "2 %.17g\n", lo);
  } else {
    std::snprintf(text, sizeof text, "3\n");
  }
  *out += text;
}

// Every variable of a row or the objective with its linear coefficient (0 for a variable that
// enters only through the tree), in the order of the variables.
std::vector<std::pair<int, double>> sparsity(const NlModel& m, const Function& f) {
  std::vector<char> seen(static_cast<std::size_t>(m.n), 0);
  // Variables found only in the tree keep coefficient 0 but must be listed, as they have a place
  // in the Jacobian: x0 * x1 + 3 x2 gives (0, 0), (1, 0), (2, 3).
  markTree(m, f.root, &seen);
  std::vector<double> coef(static_cast<std::size_t>(m.n), 0.0);
  for (const auto& [j, c] : f.linear) seen[std::size_t(j)] = 1, coef[std::size_t(j)] += c;
  std::vector<std::pair<int, double>> out;
  for (int j = 0; j < m.n; ++j) {
    if (seen[std::size_t(j)]) out.emplace_back(j, coef[std::size_t(j)]);
  }
  return out;
}

}  // namespace

const char* familyName(Family f) {
  switch (f) {
    case Family::kGeneral:
      return "general";
    case Family::kConvex:
      return "convex";
    default:
      return "unbounded";
  }
}

NlModel randomNlModel(std::uint64_t seed) {
  // The product wraps modulo 2^64 and sends neighbouring seeds far apart. The factor is odd, so
  // different seeds still give different engine seeds.
  Random r(seed * 0x9E3779B97F4A7C15ull + 17);
  NlModel m;
  const double p = r.uniform();
  // 45% of the models are general, 40% convex and 15% unbounded.
  m.family = p < 0.45 ? Family::kGeneral : p < 0.85 ? Family::kConvex : Family::kUnbounded;
  m.n = r.between(2, r.chance(0.3) ? 12 : 7);
  variables(r, &m);
  Builder b(&m, &r);
  if (m.family == Family::kConvex) {
    convexObjective(r, b, &m);
    convexRows(r, b, &m);
  } else {
    generalObjective(r, b, &m);
    generalRows(r, b, &m);
    // Comes after the objective and the rows, because it extends the objective's tree and must
    // leave the other rows free of the new variable.
    if (m.family == Family::kUnbounded) runOff(r, b, &m);
  }
  // Looked for only now, as the run-off variable may be the one integer in the model.
  for (bool integer : m.integer) {
    if (integer) {
      m.features.push_back("integers");
      break;
    }
  }
  if (m.maximize) m.features.push_back("maximize");
  start(r, &m);
  m.features.push_back(m.startIsKnown    ? "start at the known point"
                       : m.start.empty() ? "no start"
                                         : "random start");
  // Terms add their feature each time they are drawn, and unique removes only neighbours, so the
  // list is sorted first.
  std::sort(m.features.begin(), m.features.end());
  m.features.erase(std::unique(m.features.begin(), m.features.end()), m.features.end());
  reorder(&m);
  return m;
}

// Adds the constant, the tree and the linear part. After false the value may be unset or not
// finite and must not be used; a null `gradient` skips the derivative work.
bool evaluate(const NlModel& m, const Function& f, const std::vector<double>& x, double* value,
              std::vector<double>* gradient) {
  Dual tree;
  const bool derivatives = gradient != nullptr;
  if (f.root >= 0) {
    if (!evalNode(m, f.root, x, derivatives, &tree)) return false;
  } else {
    // Without a tree the gradient still needs its full length, since the linear part is added into
    // it below.
    tree.d.assign(derivatives ? static_cast<std::size_t>(m.n) : 0, 0.0);
  }
  *value = f.constant + tree.v;
  for (const auto& [j, c] : f.linear) {
    *value += c * x[static_cast<std::size_t>(j)];
    if (derivatives) tree.d[static_cast<std::size_t>(j)] += c;
  }
  if (derivatives) *gradient = tree.d;
  return std::isfinite(*value);
}

// Returns the largest absolute breach of a bound, of integrality or of a row, and 0 when there is
// none. The objective is not evaluated, so a point where it is undefined can still give 0.
double violation(const NlModel& m, const std::vector<double>& x) {
  double worst = 0.0;
  for (int j = 0; j < m.n; ++j) {
    const std::size_t k = static_cast<std::size_t>(j);
    worst = std::fmax(worst, std::fmax(m.lower[k] - x[k], x[k] - m.upper[k]));
    if (m.integer[k]) worst = std::fmax(worst, std::fabs(x[k] - std::round(x[k])));
  }
  for (int i = 0; i < m.m(); ++i) {
    const std::size_t k = static_cast<std::size_t>(i);
    double value = 0.0;
    // A point where a row is undefined is worse than any finite breach.
    if (!evaluate(m, m.rows[k], x, &value, nullptr)) return kInf;
    worst = std::fmax(worst, std::fmax(m.rowLower[k] - value, value - m.rowUpper[k]));
  }
  return worst;
}

// Expects a model already in the order that reorder makes, because the counts below describe
// groups of consecutive variables.
std::string nlText(const NlModel& m, const std::string& title) {
  const std::vector<char> inRows = nonlinearIn(m, true), inObjective = nonlinearIn(m, false);
  int count[9] = {};
  for (int j = 0; j < m.n; ++j) ++count[group(m, j, inRows, inObjective)];
  const int nlvb = count[0] + count[1], nlvc = nlvb + count[2] + count[3];
  // The objective's count reaches to its last nonlinear variable and so includes those nonlinear
  // in rows only. With 2 in both, 3 in rows only and 1 in the objective only, the counts are 2, 5
  // and 6; without that last one the objective's is 2.
  const int nlvo = count[4] + count[5] > 0 ? nlvc + count[4] + count[5] : nlvb;
  int nlc = 0, ranges = 0, equalities = 0;
  std::vector<std::vector<std::pair<int, double>>> jacobian;
  std::vector<int> columnCount(static_cast<std::size_t>(m.n), 0);
  for (int i = 0; i < m.m(); ++i) {
    const std::size_t k = static_cast<std::size_t>(i);
    nlc += m.rows[k].root >= 0;
    const double lo = m.rowLower[k], hi = m.rowUpper[k];
    equalities += lo == hi;
    // A range has two finite bounds that differ; an equality is counted separately.
    ranges += lo != hi && std::isfinite(lo) && std::isfinite(hi);
    jacobian.push_back(sparsity(m, m.rows[k]));
    for (const auto& entry : jacobian.back()) ++columnCount[std::size_t(entry.first)];
  }
  const std::vector<std::pair<int, double>> gradient = sparsity(m, m.objective);
  std::size_t nzc = 0;
  for (const auto& row : jacobian) nzc += row.size();
  char head[600];
  // The discrete counts are groups 7 and 8 for the linear variables, then the odd groups 1, 3 and
  // 5, which hold the integers among the nonlinear ones.
  std::snprintf(head, sizeof head,
                "g3 1 1 0\t# %s\n"
                " %d %d 1 %d %d\t# vars, constraints, objectives, ranges, eqns\n"
                " %d %d\t# nonlinear constraints, objectives\n"
                " 0 0\t# network constraints: nonlinear, linear\n"
                " %d %d %d\t# nonlinear vars in constraints, objectives, both\n"
                " 0 0 0 1\t# linear network variables; functions; arith, flags\n"
                " %d %d %d %d %d\t# discrete variables: binary, integer, nonlinear (b,c,o)\n"
                " %zu %zu\t# nonzeros in Jacobian, gradients\n"
                " 0 0\t# max name lengths: constraints, variables\n"
                " 0 0 0 0 0\t# common exprs: b,c,o,c1,o1\n",
                title.c_str(), m.n, m.m(), ranges, equalities, nlc, m.objective.root >= 0 ? 1 : 0,
                nlvc, nlvo, nlvb, count[7], count[8], count[1], count[3], count[5], nzc,
                gradient.size());
  std::string out = head;
  for (int i = 0; i < m.m(); ++i) {
    out += "C" + std::to_string(i) + "\n";
    const int root = m.rows[std::size_t(i)].root;
    if (root >= 0) {
      writeTree(m, root, &out);
    } else {
      // A linear row still gets its segment, with the constant 0 as its nonlinear part; its
      // coefficients follow in the Jacobian.
      out += "n0\n";
    }
  }
  out += std::string("O0 ") + (m.maximize ? "1" : "0") + "\n";
  if (m.objective.root >= 0 && m.objective.constant != 0.0) {
    // The text has no separate place for the constant, so it joins the tree through an addition:
    // the operator, the tree, then the number. Without a tree the number stands alone, even when
    // it is 0.
    out += "o0\n";
    writeTree(m, m.objective.root, &out);
    line(&out, "n%.17g\n", m.objective.constant);
  } else if (m.objective.root >= 0) {
    writeTree(m, m.objective.root, &out);
  } else {
    line(&out, "n%.17g\n", m.objective.constant);
  }
  if (!m.start.empty()) {
    out += "x" + std::to_string(m.n) + "\n";
    for (int j = 0; j < m.n; ++j) {
      out += std::to_string(j) + " ";
      line(&out, "%.17g\n", m.start[std::size_t(j)]);
    }
  }
  if (m.m() > 0) {
    out += "r\n";
    for (int i = 0; i < m.m(); ++i)
      writeBound(m.rowLower[std::size_t(i)], m.rowUpper[std::size_t(i)], &out);
  }
  out += "b\n";
  for (int j = 0; j < m.n; ++j) writeBound(m.lower[std::size_t(j)], m.upper[std::size_t(j)], &out);
  if (m.m() > 0) {
    // Running totals of the nonzeros by column, without the last, which equals the total in the
    // header. Column counts 2, 1 and 3 are written as 2 and 3.
    out += "k" + std::to_string(m.n - 1) + "\n";
    int cumulative = 0;
    for (int j = 0; j + 1 < m.n; ++j) {
      cumulative += columnCount[std::size_t(j)];
      out += std::to_string(cumulative) + "\n";
    }
    for (int i = 0; i < m.m(); ++i) {
      const auto& row = jacobian[std::size_t(i)];
      if (row.empty()) continue;
      out += "J" + std::to_string(i) + " " + std::to_string(row.size()) + "\n";
      // Entries with coefficient 0 are written too, so that the lengths agree with the column
      // totals and the header.
      for (const auto& [j, c] : row) {
        out += std::to_string(j) + " ";
        line(&out, "%.17g\n", c);
      }
    }
  }
  if (!gradient.empty()) {
    // The length is the same gradient size that the header gives, again with the variables that
    // occur only in the tree.
    out += "G0 " + std::to_string(gradient.size()) + "\n";
    for (const auto& [j, c] : gradient) {
      out += std::to_string(j) + " ";
      line(&out, "%.17g\n", c);
    }
  }
  return out;
}

}  // namespace stress
