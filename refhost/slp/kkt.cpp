#include "kkt.h"

#include <algorithm>
#include <cmath>

#include "dense.h"

namespace refhost::slp {

namespace {

// Beyond this many operations of a dense QR the multipliers come from conjugate gradients.
constexpr double kDenseWork = 2e6;

double scaleOf(double x) { return std::max(1.0, std::fabs(x)); }

bool near(double value, double bound, double tolerance) {
  return finiteBound(bound) &&
         std::fabs(value - bound) <= tolerance * std::max(1.0, std::fabs(bound));
}

// Rows of J restricted to the free variables, as columns of a dense matrix.
Matrix freeTransposedJacobian(const ProblemView& view, const Evaluation& e,
                              const std::vector<int>& rows, const std::vector<int>& freeIndex,
                              int numFree) {
  Matrix at(numFree, static_cast<int>(rows.size()));
  const SparsePattern& p = view.pattern();
  for (int c = 0; c < static_cast<int>(rows.size()); ++c) {
    const int i = rows[c];
    for (int k = p.start[i]; k < p.start[i + 1]; ++k) {
      const int f = freeIndex[p.columns[k]];
      if (f >= 0) at(f, c) += e.jacobian[k];
    }
  }
  return at;
}

// Conjugate gradients on the normal equations (CGLS) for models too large for the dense QR,
// on the active rows restricted to the free variables, copied once and each scaled to unit
// length (the multipliers of rows of very different sizes otherwise converge at the pace of
// the worst-scaled one). Stops when the residual of the Lagrangian's gradient is at most
// `enough` (the point passes the stationarity test with these multipliers; more accuracy
// changes nothing), when the normal equations hold to 10⁻⁸ of their first residual, or after
// 2w + 10 iterations. `guess` (multipliers of every row, or empty) starts the iteration when
// it leaves a smaller residual than none: from one point to the next of a run the multipliers
// change little, and the iteration then needs a fraction of the steps.
std::vector<double> sparseLeastSquares(const ProblemView& view, const Evaluation& e,
                                       const std::vector<int>& rows, const std::vector<char>& fixed,
                                       double enough, const std::vector<double>& guess) {
  const SparsePattern& p = view.pattern();
  const int n = view.numVariables();
  const int w = static_cast<int>(rows.size());
  std::vector<int> start{0}, column;
  std::vector<double> value, scale(w, 0.0);
  for (int c = 0; c < w; ++c) {
    const int i = rows[c];
    double norm = 0.0;
    for (int k = p.start[i]; k < p.start[i + 1]; ++k) {
      if (fixed[p.columns[k]] || e.jacobian[k] == 0.0) continue;
      column.push_back(p.columns[k]);
      value.push_back(e.jacobian[k]);
      norm += e.jacobian[k] * e.jacobian[k];
    }
    start.push_back(static_cast<int>(column.size()));
    if (norm > 0.0) scale[c] = 1.0 / std::sqrt(norm);
    for (int k = start[c]; k < start[c + 1]; ++k) value[k] *= scale[c];
  }
  std::vector<double> z(w, 0.0), r(n, 0.0), q(n, 0.0), s(w, 0.0);
  const auto rowsTimes = [&](const std::vector<double>& v, std::vector<double>& out) {  // B v
    for (int c = 0; c < w; ++c) {
      double sum = 0.0;
      for (int k = start[c]; k < start[c + 1]; ++k) sum += value[k] * v[column[k]];
      out[c] = sum;
    }
  };
  const auto columnsTimes = [&](const std::vector<double>& v, std::vector<double>& out) {  // Bᵀ v
    std::fill(out.begin(), out.end(), 0.0);
    for (int c = 0; c < w; ++c) {
      for (int k = start[c]; k < start[c + 1]; ++k) out[column[k]] += value[k] * v[c];
    }
  };
  const auto squares = [](const std::vector<double>& v) {
    double sum = 0.0;
    for (double x : v) sum += x * x;
    return sum;
  };
  for (int j = 0; j < n; ++j) r[j] = fixed[j] ? 0.0 : e.gradient[j];
  const auto largest = [&] {
    double m = 0.0;
    for (double v : r) m = std::max(m, std::fabs(v));
    return m;
  };
  rowsTimes(r, s);
  // The normal equations' residual at zero measures when they hold, whatever the start.
  const double stop = squares(s) * 1e-16;
  if (guess.size() == static_cast<std::size_t>(view.numRows())) {
    std::vector<double> z0(w, 0.0), r0 = r;
    for (int c = 0; c < w; ++c) {
      if (scale[c] > 0.0 && std::isfinite(guess[rows[c]])) z0[c] = guess[rows[c]] / scale[c];
    }
    columnsTimes(z0, q);
    for (int j = 0; j < n; ++j) r0[j] -= q[j];
    if (squares(r0) < squares(r)) {
      z.swap(z0);
      r.swap(r0);
      rowsTimes(r, s);
    }
  }
  std::vector<double> d = s;
  double gamma = squares(s);
  for (int it = 0; it < 2 * w + 10 && gamma > stop && largest() > enough; ++it) {
    columnsTimes(d, q);
    const double qq = squares(q);
    if (qq <= 0.0) break;
    const double alpha = gamma / qq;
    for (int c = 0; c < w; ++c) z[c] += alpha * d[c];
    for (int j = 0; j < n; ++j) r[j] -= alpha * q[j];
    rowsTimes(r, s);
    const double next = squares(s);
    for (int c = 0; c < w; ++c) d[c] = s[c] + (next / gamma) * d[c];
    gamma = next;
  }
  for (int c = 0; c < w; ++c) z[c] *= scale[c];
  return z;
}

std::vector<double> multipliersOn(const ProblemView& view, const Evaluation& e,
                                  const std::vector<int>& rows, const std::vector<char>& fixed,
                                  double enough, const std::vector<double>& guess) {
  const int n = view.numVariables();
  std::vector<double> lambda(view.numRows(), 0.0);
  if (rows.empty()) return lambda;
  std::vector<int> freeIndex(n, -1);
  int numFree = 0;
  for (int j = 0; j < n; ++j) {
    if (!fixed[j]) freeIndex[j] = numFree++;
  }
  if (numFree == 0) return lambda;
  std::vector<double> y;
  // The dense QR costs about numFree · rows · min(numFree, rows) operations.
  const double dense = static_cast<double>(numFree) * static_cast<double>(rows.size()) *
                       std::min<double>(numFree, rows.size());
  if (dense <= kDenseWork) {
    const PivotedQR qr(freeTransposedJacobian(view, e, rows, freeIndex, numFree), 1e-11);
    std::vector<double> b(numFree);
    for (int j = 0; j < n; ++j) {
      if (freeIndex[j] >= 0) b[freeIndex[j]] = e.gradient[j];
    }
    qr.applyQt(b);
    b.resize(qr.rank());
    const std::vector<double> u = qr.solveR(b);
    y.assign(rows.size(), 0.0);
    for (int k = 0; k < qr.rank(); ++k) y[qr.permutation()[k]] = u[k];
  } else {
    y = sparseLeastSquares(view, e, rows, fixed, enough, guess);
  }
  for (std::size_t c = 0; c < rows.size(); ++c) lambda[rows[c]] = std::isfinite(y[c]) ? y[c] : 0.0;
  return lambda;
}

}  // namespace

std::vector<char> variablesAtBounds(const ProblemView& view, const std::vector<double>& x,
                                    double tolerance) {
  const auto& vars = view.variables();
  std::vector<char> fixed(x.size(), 0);
  for (std::size_t j = 0; j < x.size(); ++j) {
    fixed[j] = view.isInteger(static_cast<int>(j)) || near(x[j], vars[j].lower, tolerance) ||
               near(x[j], vars[j].upper, tolerance);
  }
  return fixed;
}

std::vector<int> activeRows(const ProblemView& view, const Evaluation& e, double tolerance) {
  std::vector<int> rows;
  for (int i = 0; i < view.numRows(); ++i) {
    const NlRow& r = view.rows()[i];
    if (near(e.rows[i], r.lower, tolerance) || near(e.rows[i], r.upper, tolerance) ||
        (finiteBound(r.lower) && r.lower == r.upper)) {
      rows.push_back(i);
    }
  }
  return rows;
}

double kktResidual(const ProblemView& view, const Evaluation& e, const std::vector<double>& lambda,
                   double tolerance, double optimality) {
  return kktResiduals(view, e, lambda, tolerance, optimality).absolute;
}

KktResiduals kktResiduals(const ProblemView& view, const Evaluation& e,
                          const std::vector<double>& lambda, double tolerance, double optimality) {
  const std::vector<double> r = view.lagrangianGradient(e, lambda);
  double gradientNorm = 0.0, scaledGradientNorm = 0.0;
  for (int j = 0; j < view.numVariables(); ++j) {
    gradientNorm = std::max(gradientNorm, std::fabs(e.gradient[j]));
    scaledGradientNorm = std::max(scaledGradientNorm, std::fabs(e.gradient[j]) * scaleOf(e.x[j]));
  }
  double residual = 0.0, scaled = 0.0;
  const auto& vars = view.variables();
  // What moving onto a bound may gain and still leave the point optimal, in the objective's
  // units: within the tolerance of a bound a steep function can still fall by any amount
  // (-log x, 1e-7 from 0, falls by 1 on the way; without end below).
  const double promised = optimality * scaleOf(e.phi);
  for (int j = 0; j < view.numVariables(); ++j) {
    if (view.isInteger(j)) continue;
    bool atLower = near(e.x[j], vars[j].lower, tolerance) || e.x[j] < vars[j].lower;
    bool atUpper = near(e.x[j], vars[j].upper, tolerance) || e.x[j] > vars[j].upper;
    // A variable the gradient pushes onto a bound is on it only when the rest of the way
    // promises no more than that; otherwise it is free, and its whole gradient counts.
    if (atLower && r[j] > 0.0 && r[j] * (e.x[j] - vars[j].lower) > promised) atLower = false;
    if (atUpper && r[j] < 0.0 && -r[j] * (vars[j].upper - e.x[j]) > promised) atUpper = false;
    if (atLower && atUpper) continue;
    const double part = std::max(0.0, atLower ? -r[j] : atUpper ? r[j] : std::fabs(r[j]));
    residual = std::max(residual, part);
    scaled = std::max(scaled, part * scaleOf(e.x[j]));
  }
  for (int i = 0; i < view.numRows(); ++i) {
    const NlRow& row = view.rows()[i];
    const double y = lambda[i];
    if (y == 0.0 || (finiteBound(row.lower) && row.lower == row.upper)) continue;
    // λ > 0 holds the row at its lower bound, λ < 0 at its upper bound.
    const double bound = y > 0.0 ? row.lower : row.upper;
    const double gap = !finiteBound(bound) ? 1.0 : std::min(1.0, std::fabs(e.rows[i] - bound));
    residual = std::max(residual, std::fabs(y) * gap);
  }
  KktResiduals out;
  out.absolute = residual / std::max(1.0, gradientNorm);
  out.scaled = std::max(out.absolute, scaled / std::max(1.0, scaledGradientNorm));
  return out;
}

std::vector<double> leastSquaresMultipliers(const ProblemView& view, const Evaluation& e,
                                            const std::vector<int>& rows,
                                            const std::vector<char>& fixed, double tolerance,
                                            double optimality, double enough,
                                            const std::vector<double>& guess) {
  std::vector<double> best = multipliersOn(view, e, rows, fixed, enough, guess);
  double bestResidual = kktResidual(view, e, best, tolerance, optimality);
  // One correction of the active set: rows and bounds whose multipliers have the wrong sign.
  std::vector<int> kept;
  for (int i : rows) {
    const NlRow& row = view.rows()[i];
    const bool equation = finiteBound(row.lower) && row.lower == row.upper;
    const bool lowerActive = std::fabs(e.rows[i] - row.lower) <= std::fabs(e.rows[i] - row.upper);
    if (equation || best[i] == 0.0 || (best[i] > 0.0) == lowerActive) kept.push_back(i);
  }
  const std::vector<double> r = view.lagrangianGradient(e, best);
  std::vector<char> released = fixed;
  const auto& vars = view.variables();
  for (int j = 0; j < view.numVariables(); ++j) {
    if (!fixed[j] || view.isInteger(j)) continue;
    const bool atLower = std::fabs(e.x[j] - vars[j].lower) <= std::fabs(e.x[j] - vars[j].upper);
    if ((atLower && r[j] < 0.0) || (!atLower && r[j] > 0.0)) released[j] = 0;
  }
  if (kept.size() == rows.size() && released == fixed) return best;
  std::vector<double> second = multipliersOn(view, e, kept, released, enough, best);
  if (kktResidual(view, e, second, tolerance, optimality) < bestResidual) best.swap(second);
  return best;
}

}  // namespace refhost::slp
