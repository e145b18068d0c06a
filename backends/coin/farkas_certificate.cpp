#include "farkas_certificate.h"

#include <CoinPackedMatrix.hpp>
#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace cpxcoin {

namespace {

using Real = long double;

// A bound CLP holds as infinite.
bool infinite(double bound) { return std::fabs(bound) >= 1e30; }

// Cancellation in y'A leaves a column's combined coefficient at rounding level where the exact
// one is zero: below this share of the terms it is taken for zero, so a free column whose terms
// cancel does not void the proof.
constexpr Real kCancelled = 1e-12L;

// The least value y'r takes over rows r within their bounds widened by the tolerance, given y's
// sign `s`; -infinity when a bound it needs is infinite.
Real leastRowCombination(const ClpSimplex& model, const double* y, int s, Real tolerance) {
  Real least = 0.0L;
  for (int i = 0; i < model.numberRows(); ++i) {
    const Real yi = s * static_cast<Real>(y[i]);
    if (yi == 0.0L) continue;
    const double bound = yi > 0.0L ? model.rowLower()[i] : model.rowUpper()[i];
    if (infinite(bound)) return -HUGE_VALL;
    const Real slack = tolerance * std::max<Real>(1.0L, std::fabs(static_cast<Real>(bound)));
    least += yi * bound - std::fabs(yi) * slack;
  }
  return least;
}

// The greatest value (y'A)x takes over x within its widened bounds, with the rounding of each
// term's products added; +infinity when it is unbounded.
Real greatestColumnCombination(const ClpSimplex& model, const double* y, int s, Real tolerance) {
  const CoinPackedMatrix* matrix = model.matrix();
  const CoinBigIndex* start = matrix->getVectorStarts();
  const int* length = matrix->getVectorLengths();
  const int* row = matrix->getIndices();
  const double* element = matrix->getElements();
  Real greatest = 0.0L;
  for (int j = 0; j < model.numberColumns(); ++j) {
    Real d = 0.0L, size = 0.0L;
    for (CoinBigIndex k = start[j]; k < start[j] + length[j]; ++k) {
      const Real term = s * static_cast<Real>(y[row[k]]) * element[k];
      d += term;
      size += std::fabs(term);
    }
    if (std::fabs(d) <= kCancelled * size) d = 0.0L;
    const Real rounding = kCancelled * size;
    Real best = -HUGE_VALL;
    // The lower bound widens downwards and the upper one upwards, a fixed column's both ways.
    const std::pair<double, int> ends[] = {{model.columnLower()[j], -1},
                                           {model.columnUpper()[j], 1}};
    for (const auto& [bound, outwards] : ends) {
      if (infinite(bound)) {
        // Towards an infinite bound the combination grows without end unless d leads away.
        const bool upward = bound > 0.0;
        if (d != 0.0L && (d > 0.0L) == upward) return HUGE_VALL;
        continue;
      }
      const Real widened =
          bound + outwards * tolerance * std::max<Real>(1.0L, std::fabs(static_cast<Real>(bound)));
      best = std::max(best, d * widened + rounding * std::fabs(widened));
    }
    // Both bounds infinite and d zero: the column adds nothing.
    greatest += best == -HUGE_VALL ? 0.0L : best;
  }
  return greatest;
}

}  // namespace

bool farkasProves(const ClpSimplex& model, const double* y, double tolerance) {
  if (y == nullptr) return false;
  for (int s : {1, -1}) {
    const Real rows = leastRowCombination(model, y, s, tolerance);
    if (rows == -HUGE_VALL) continue;
    const Real columns = greatestColumnCombination(model, y, s, tolerance);
    if (columns < rows) return true;
  }
  return false;
}

}  // namespace cpxcoin
