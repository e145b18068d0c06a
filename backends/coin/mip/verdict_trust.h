// Where CBC's verdict "infeasible" can be taken as it stands. Its preprocessing, bound
// tightening, scaling and the absolute tolerances of its LP solves have called problems
// infeasible that have integer points, all of them with entries many orders of magnitude apart
// or with bounds, right-hand sides or values beyond 1e9. A search over such numbers that finds
// no solution is no proof.
#pragma once

#include "backend.h"

namespace cpxcoin {

/// The widest ratio of the matrix's greatest entry to its least (nonzero) one, and the greatest
/// finite bound or row bound, at which a search that finds no integer point proves the problem
/// infeasible.
constexpr double kTrustedEntrySpan = 1e9;
constexpr double kTrustedMagnitude = 1e9;

/// True when the numbers of `d` lie within the trusted range, its matrix as CBC holds it (each
/// row and column's entries summed) having entries from `least` to `greatest` in magnitude.
bool infeasibilityTrusted(const ProblemData& d, double least, double greatest);

}  // namespace cpxcoin
