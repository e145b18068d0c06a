// Whether row multipliers prove a system of rows and column bounds infeasible, checked in long
// double against the system as CLP holds it (bounds as loaded, infinity COIN_DBL_MAX).
#pragma once

#include <ClpSimplex.hpp>

namespace cpxcoin {

/// True when the multipliers `y` (one per row, either sign: both are tried) prove that no point
/// meets the rows and bounds of `model` within `tolerance` relative to each bound's magnitude
/// (at least 1). Multiplied out, y'A x must lie in a range the bounds of x allow and one the
/// rows allow; the two must miss each other by more than the tolerance can bridge, and by more
/// than the rounding of the products.
bool farkasProves(const ClpSimplex& model, const double* y, double tolerance);

}  // namespace cpxcoin
