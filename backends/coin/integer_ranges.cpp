// Bound propagation over the rows, as CBC's probing does it: each row's least and greatest
// activity over the column ranges bounds every column in it. It tells whether integer columns
// can grow beyond the safe range (only a problem with an integer column not already bounded
// within it needs the propagation), whether presolve can meet terms beyond its limit, and
// whether CLP's bound tightening can raise a lower bound beyond its own.
#include "integer_ranges.h"

#include <algorithm>
#include <cmath>

namespace cpxcoin {

namespace {

// CBC's own tightening repeats too; a handful of passes follows the chains that matter.
constexpr int kPasses = 20;

struct Entry {
  int column;
  double value;
};

// The matrix by rows, in one array.
struct Rows {
  std::vector<std::size_t> start;  // nrows + 1
  std::vector<Entry> entries;

  explicit Rows(const ProblemData& d) : start(d.nrows + 1, 0), entries(d.index.size()) {
    for (int i : d.index) ++start[i + 1];
    for (int i = 0; i < d.nrows; ++i) start[i + 1] += start[i];
    std::vector<std::size_t> next(start.begin(), start.end() - 1);
    for (int j = 0; j < d.ncols; ++j) {
      for (int k = d.start[j]; k < d.start[j + 1]; ++k)
        entries[next[d.index[k]]++] = {j, d.value[k]};
    }
  }
  const Entry* begin(int i) const { return entries.data() + start[i]; }
  const Entry* end(int i) const { return entries.data() + start[i + 1]; }
};

struct Ranges {
  std::vector<double> lower, upper;
  const ProblemData& d;
  // Bounds and row bounds from this magnitude on bound nothing.
  double infinity = kInf;
  // CLP's tightening counts a lower bound as infinite only below -infinity, an upper one only
  // above +infinity: a lower bound it raised to 1e25 is finite there.
  bool oneSided = false;

  explicit Ranges(const ProblemData& data) : lower(data.lb), upper(data.ub), d(data) {
    for (int j = 0; j < d.ncols; ++j) {
      if (!d.ctype.empty() && d.ctype[j] == 'B') {
        lower[j] = std::max(lower[j], 0.0);
        upper[j] = std::min(upper[j], 1.0);
      }
    }
  }

  bool integer(int j) const { return !d.ctype.empty() && d.ctype[j] != 'C'; }

  bool huge(int j) const {
    return integer(j) &&
           (std::fabs(lower[j]) > kLargestSafeInteger || std::fabs(upper[j]) > kLargestSafeInteger);
  }
  bool hugeAndFinite(int j) const {
    return integer(j) && ((lower[j] > -kInf && std::fabs(lower[j]) > kLargestSafeInteger) ||
                          (upper[j] < kInf && std::fabs(upper[j]) > kLargestSafeInteger));
  }

  // The term a·x_j at its least (`most` false) or greatest value; false when it is infinite.
  bool term(double a, int j, bool most, double* value) const {
    const bool upperSide = (a > 0) == most;
    const double bound = upperSide ? upper[j] : lower[j];
    if (oneSided ? (upperSide ? bound >= infinity : bound <= -infinity)
                 : std::fabs(bound) >= infinity) {
      return false;
    }
    *value = a * bound;
    return true;
  }

  // Tightens the columns of one row; true when a bound changed. *huge is set when an integer
  // column became huge.
  bool tighten(const Entry* first, const Entry* last, double rowLower, double rowUpper,
               bool* huge) {
    double least = 0.0, most = 0.0;
    int leastInfinite = 0, mostInfinite = 0;
    for (const Entry* e = first; e != last; ++e) {
      double v = 0.0;
      if (term(e->value, e->column, false, &v))
        least += v;
      else
        ++leastInfinite;
      if (term(e->value, e->column, true, &v))
        most += v;
      else
        ++mostInfinite;
    }
    bool changed = false;
    for (const Entry* e = first; e != last; ++e) {
      const double a = e->value;
      if (a == 0.0) continue;
      double own = 0.0;
      const bool ownLeast = term(a, e->column, false, &own);
      // a·x_j <= rowUpper - (the least of the other terms)
      if (rowUpper < infinity && leastInfinite == (ownLeast ? 0 : 1)) {
        const double bound = (rowUpper - (least - (ownLeast ? own : 0.0))) / a;
        changed = narrow(e->column, a > 0, bound) || changed;
      }
      const bool ownMost = term(a, e->column, true, &own);
      // a·x_j >= rowLower - (the greatest of the other terms)
      if (rowLower > -infinity && mostInfinite == (ownMost ? 0 : 1)) {
        const double bound = (rowLower - (most - (ownMost ? own : 0.0))) / a;
        changed = narrow(e->column, a < 0, bound) || changed;
      }
      *huge = *huge || hugeAndFinite(e->column);
    }
    return changed;
  }

  // Lowers the upper bound (`upperSide`) or raises the lower bound of column j to `bound`; true
  // when it moved.
  bool narrow(int j, bool upperSide, double bound) {
    if (!std::isfinite(bound)) return false;
    const double margin = 1e-9 * (1.0 + std::fabs(bound));
    if (upperSide && bound < upper[j] - margin) {
      upper[j] = bound;
      return true;
    }
    if (!upperSide && bound > lower[j] + margin) {
      lower[j] = bound;
      return true;
    }
    return false;
  }

  // Passes over the rows until nothing moves (at most kPasses); true when `stop` held after a
  // row.
  template <typename Stop>
  bool propagate(const Rows& rows, Stop stop) {
    for (int pass = 0; pass < kPasses; ++pass) {
      bool changed = false;
      for (int i = 0; i < d.nrows; ++i) {
        bool huge = false;
        changed =
            tighten(rows.begin(i), rows.end(i), d.rowLower[i], d.rowUpper[i], &huge) || changed;
        if (stop(huge)) return true;
      }
      if (!changed) break;
    }
    return false;
  }
};

}  // namespace

bool integersMayBeHuge(const ProblemData& d, const double* x) {
  Ranges ranges(d);
  bool unbounded = false;
  for (int j = 0; j < d.ncols; ++j) {
    if (ranges.hugeAndFinite(j)) return true;
    if (ranges.integer(j) && std::fabs(x[j]) > kLargestSafeInteger) return true;
    unbounded = unbounded || ranges.huge(j);
  }
  // Bounds only shrink: integer columns bounded within the safe range stay there.
  if (!unbounded) return false;
  return ranges.propagate(Rows(d), [](bool huge) { return huge; });
}

bool termsPassPresolveLimit(const ProblemData& d) {
  // A bound counts when it is finite as given, or when the rows moved it (to beyond 1e20 too).
  const auto reaches = [&](const Ranges& ranges) {
    for (int j = 0; j < d.ncols; ++j) {
      double magnitude = 0.0;
      if (std::fabs(ranges.lower[j]) < kInf || ranges.lower[j] != d.lb[j]) {
        magnitude = std::fabs(ranges.lower[j]);
      }
      if (std::fabs(ranges.upper[j]) < kInf || ranges.upper[j] != d.ub[j]) {
        magnitude = std::max(magnitude, std::fabs(ranges.upper[j]));
      }
      if (magnitude == 0.0) continue;
      for (int k = d.start[j]; k < d.start[j + 1]; ++k) {
        if (std::fabs(d.value[k]) * magnitude >= kPresolveLargest) return true;
      }
    }
    return false;
  };
  Ranges ranges(d);
  if (reaches(ranges)) return true;
  // Bounds only shrink: where every column has both, the terms stay below the given ones.
  bool unbounded = false;
  for (int j = 0; j < d.ncols && !unbounded; ++j) {
    unbounded = std::fabs(ranges.lower[j]) >= kInf || std::fabs(ranges.upper[j]) >= kInf;
  }
  if (!unbounded) return false;
  ranges.propagate(Rows(d), [](bool) { return false; });
  return reaches(ranges);
}

bool lowerBoundsPassTighteningLimit(const ProblemData& d) {
  // Every column may need it: rows that cross a column's bounds raise its lower bound beyond
  // its upper one, as CLP's tightening does before it counts the problem infeasible. Bounds
  // count as CLP's count them.
  Ranges ranges(d);
  ranges.infinity = kClpLarge;
  ranges.oneSided = true;
  ranges.propagate(Rows(d), [](bool) { return false; });
  // CLP checks such a bound only where the column's coefficient is negative in a row with a
  // lower bound (one above minus its own infinity).
  for (int j = 0; j < d.ncols; ++j) {
    if (ranges.lower[j] < kTighteningLargest) continue;
    for (int k = d.start[j]; k < d.start[j + 1]; ++k) {
      if (d.value[k] < 0.0 && d.rowLower[d.index[k]] > -kClpLarge) return true;
    }
  }
  return false;
}

bool integerChainsPassPresolveLimit(const ProblemData& d) {
  if (d.ctype.empty()) return false;
  const Ranges ranges(d);
  // The links: an equality a·x_j + b·x_k = c sets |x_k| near |a/b|·|x_j|.
  struct Link {
    int to;
    double factor;  // log10 |a/b|
  };
  std::vector<std::vector<Link>> links(static_cast<std::size_t>(d.ncols));
  bool any = false;
  const Rows rows(d);
  for (int i = 0; i < d.nrows; ++i) {
    if (d.rowLower[i] != d.rowUpper[i]) continue;
    const Entry* pair[2];
    int count = 0;
    for (const Entry* e = rows.begin(i); e != rows.end(i) && count <= 2; ++e) {
      if (e->value != 0.0) pair[std::min(count++, 1)] = e;
    }
    if (count != 2 || pair[0]->column == pair[1]->column) continue;
    if (!ranges.integer(pair[0]->column) || !ranges.integer(pair[1]->column)) continue;
    const double factor = std::log10(std::fabs(pair[0]->value / pair[1]->value));
    links[pair[0]->column].push_back({pair[1]->column, factor});
    links[pair[1]->column].push_back({pair[0]->column, -factor});
    any = true;
  }
  if (!any) return false;
  // Each connected set of columns gets scales from one of its columns; the span of the scales
  // is how far apart the chain carries their values.
  const double limit = std::log10(kIntegerChainLargest);
  std::vector<double> scale(static_cast<std::size_t>(d.ncols), 0.0);
  std::vector<bool> seen(static_cast<std::size_t>(d.ncols), false);
  std::vector<int> queue;
  for (int first = 0; first < d.ncols; ++first) {
    if (seen[first] || links[first].empty()) continue;
    double least = 0.0, most = 0.0;
    queue.assign(1, first);
    seen[first] = true;
    for (std::size_t q = 0; q < queue.size(); ++q) {
      const int j = queue[q];
      for (const Link& link : links[j]) {
        if (seen[link.to]) continue;
        seen[link.to] = true;
        scale[link.to] = scale[j] + link.factor;
        least = std::min(least, scale[link.to]);
        most = std::max(most, scale[link.to]);
        if (most - least >= limit) return true;
        queue.push_back(link.to);
      }
    }
  }
  return false;
}

bool hasFreeInteger(const ProblemData& d) {
  const Ranges ranges(d);
  for (int j = 0; j < d.ncols; ++j) {
    if (ranges.integer(j) && ranges.lower[j] <= -kInf && ranges.upper[j] >= kInf) return true;
  }
  return false;
}

}  // namespace cpxcoin
