// How far the integer columns of a problem can range. CBC's probing (in its preprocessing and as
// a cut generator) and its strong branching assert, and so abort the process, when an integer
// column's bounds grow beyond what their arithmetic represents exactly (random small problems
// whose rows drive a free integer column to 1e15 abort in about one case of a hundred).
#pragma once

#include "backend.h"

namespace cpxcoin {

/// The magnitude up to which CBC's integer arithmetic was found safe.
constexpr double kLargestSafeInteger = 1e9;

/// True when some integer column may take a value beyond kLargestSafeInteger in magnitude: its
/// value `x` in the continuous relaxation's solution, or its bounds as given or as the rows imply
/// them (propagated as CBC's probing does), reach that far.
CPXCOIN_SHARED bool integersMayBeHuge(const ProblemData& d, const double* x);

/// CLP's presolve asserts when a row bound it derives passes 1e20: its substitution of an
/// implied free column stopped the process on
/// rows whose bounds earlier steps had moved to 7e27 (a column fixed at 1e15 with a coefficient
/// of 7e12) or 2.7e20 (equalities chaining columns to 2e24).
constexpr double kPresolveLargest = 1e20;

/// True when some matrix entry times a bound of its column, as given or as the rows imply it,
/// reaches kPresolveLargest in magnitude: presolve may derive a row bound beyond it, and must
/// not substitute implied free columns.
CPXCOIN_SHARED bool termsPassPresolveLimit(const ProblemData& d);

/// CLP's bound tightening (ClpSimplex::tightenPrimalBounds, which CBC's driver runs on the
/// problem before its search) asserts once it raises a column's lower bound to 1e25 or more
/// (ten billion times its own infinity, 1e15): equalities whose terms reach 6e25 drove a
/// column to 1.7e25. The propagation here counts more bounds as finite than CLP's (up to 1e20)
/// and so finds at least what CLP's finds; the limit lies a factor of ten below CLP's, for
/// their arithmetic's differences.
constexpr double kTighteningLargest = 1e24;

/// The bound beyond which CLP's tightening counts a bound as infinite (ClpSimplex's default
/// largeValue()).
constexpr double kClpLarge = 1e15;

/// True when the rows imply a lower bound of kTighteningLargest or more for some column that has
/// a negative coefficient in a row with a lower bound: CBC's driver must not search the problem.
CPXCOIN_SHARED bool lowerBoundsPassTighteningLimit(const ProblemData& d);

/// CLP's presolve of a MIP's relaxation ended in a segmentation fault (in the postsolve of its
/// substitution of implied free columns) on equalities that chain integer columns through
/// factors of 300 and 1000 per row, 1e12 over four rows. Equalities of two integer columns
/// whose factors multiply to this span or more keep presolve from implied free columns.
constexpr double kIntegerChainLargest = 1e9;

/// True when equalities of two entries, both on integer columns, chain some column to another
/// through factors whose product reaches kIntegerChainLargest in magnitude.
CPXCOIN_SHARED bool integerChainsPassPresolveLimit(const ProblemData& d);

/// True when some integer column has neither bound. CBC's strong branching aborts the process
/// on such a column (OsiClpSolverInterface::markHotStart checks its reduced copy of the problem
/// and fails), even in a problem of two rows that the cbc command solves.
CPXCOIN_SHARED bool hasFreeInteger(const ProblemData& d);

}  // namespace cpxcoin
