#include "improving_moves.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace cpxcoin {

namespace {

// Rows whose terms reach 1e15 hold their activity only to its rounding: there a row's
// tolerance is this share of its terms' sizes, where it exceeds the feasibility tolerance.
constexpr long double kRoundingShare = 1e-12L;

// Each pass visits every column once; a move can open room for another.
constexpr int kPasses = 3;

constexpr long double kNoLimit = std::numeric_limits<long double>::infinity();

struct Rows {
  std::vector<long double> activity, size;
};

Rows rowsAt(const ProblemData& d, const std::vector<double>& x) {
  Rows rows{std::vector<long double>(d.nrows, 0.0L), std::vector<long double>(d.nrows, 0.0L)};
  for (int j = 0; j < d.ncols; ++j) {
    for (int k = d.start[j]; k < d.start[j + 1]; ++k) {
      const long double term = static_cast<long double>(d.value[k]) * x[j];
      rows.activity[d.index[k]] += term;
      rows.size[d.index[k]] += std::fabs(term);
    }
  }
  return rows;
}

// How far column j may move in `direction` (+1 or -1) before a bound or a row stops it, the rows
// taken to `feasibility` (0 for exactly).
long double room(const ProblemData& d, const Rows& rows, double feasibility,
                 const std::vector<double>& x, int j, int direction) {
  double lower = d.lb[j], upper = d.ub[j];
  if (!d.ctype.empty() && d.ctype[j] == 'B')
    lower = std::max(lower, 0.0), upper = std::min(upper, 1.0);
  const double bound = direction > 0 ? upper : lower;
  long double limit = std::fabs(bound) >= kInf
                          ? kNoLimit
                          : std::max(0.0L, direction * (static_cast<long double>(bound) - x[j]));
  for (int k = d.start[j]; k < d.start[j + 1] && limit > 0.0L; ++k) {
    const long double rate = static_cast<long double>(d.value[k]) * direction;
    if (rate == 0.0L) continue;
    const int i = d.index[k];
    const double rowBound = rate > 0.0L ? d.rowUpper[i] : d.rowLower[i];
    if (std::fabs(rowBound) >= kInf) continue;
    const long double tolerance =
        feasibility == 0.0
            ? 0.0L
            : std::max<long double>(
                  feasibility,
                  kRoundingShare * std::max<long double>(std::fabs(rowBound), rows.size[i]));
    const long double gap = rate > 0.0L ? rowBound + tolerance - rows.activity[i]
                                        : rows.activity[i] - (rowBound - tolerance);
    limit = std::min(limit, std::max(0.0L, gap) / std::fabs(rate));
  }
  return limit;
}

std::vector<bool> setMembers(const ProblemData& d) {
  std::vector<bool> member(d.ncols, false);
  for (const ProblemData::Sos& s : d.sos) {
    for (int j : s.members) {
      if (j >= 0 && j < d.ncols) member[j] = true;
    }
  }
  return member;
}

}  // namespace

ImprovingMoves improveByMoves(const ProblemData& d, double least, double feasibility,
                              std::vector<double>* x) {
  ImprovingMoves result;
  // A move within a set could break what the set allows.
  const std::vector<bool> member = setMembers(d);
  Rows rows = rowsAt(d, *x);
  for (int pass = 0; pass < kPasses; ++pass) {
    bool moved = false;
    for (int j = 0; j < d.ncols; ++j) {
      const double cost = d.objsense * d.obj[j];
      if (cost == 0.0 || member[j]) continue;
      const int direction = cost > 0.0 ? -1 : 1;
      // The tolerance buys a continuous column a move at every optimum, an integer one only
      // where a whole step moves a row by less than it.
      const bool integer = !d.ctype.empty() && d.ctype[j] != 'C';
      long double step = room(d, rows, integer ? feasibility : 0.0, *x, j, direction);
      if (step == kNoLimit) {
        result.unbounded = true;
        return result;
      }
      if (integer) step = std::floor(step);
      const long double gain = std::fabs(cost) * step;
      if (!(gain > least)) continue;
      const double before = (*x)[j];
      (*x)[j] = static_cast<double>(before + direction * step);
      for (int k = d.start[j]; k < d.start[j + 1]; ++k) {
        const long double value = d.value[k];
        rows.activity[d.index[k]] += value * ((*x)[j] - static_cast<long double>(before));
        rows.size[d.index[k]] += std::fabs(value * (*x)[j]) - std::fabs(value * before);
      }
      if (result.moves++ == 0) result.firstColumn = j;
      result.improvement += static_cast<double>(gain);
      moved = true;
    }
    if (!moved) break;
  }
  return result;
}

}  // namespace cpxcoin
