// Whether CLP's verdict "primal infeasible" stands. CLP's scaled simplex has ended infeasible on
// problems that have feasible points: with huge objective coefficients (the cost of a column at
// 1e15 reaching 1e20 and more) it cannot weigh infeasibility above the objective, and with
// entries and bounds spanning many orders of magnitude (1e-12 beside 1e15) its scaling leaves
// rows it cannot meet to its absolute tolerance. A verdict stands only with a proof.
#pragma once

#include "backend.h"

namespace cpxcoin {

enum class InfeasibilityCheck {
  kNotInfeasible,  // the run did not end primal infeasible: nothing was checked
  kConfirmed,      // a Farkas certificate proves the problem infeasible
  kRefuted,        // a feasible point was found, and the model was solved again from it
  kUndecided,      // neither a proof nor a feasible point: the optimizer cannot tell
};

/// Called after a solve of `model`. When it ended primal infeasible, the verdict is checked:
/// first CLP's own ray as a Farkas certificate (in long double, against the rows and bounds as
/// loaded, to the feasibility tolerance EPRHS relative to each bound); then a copy without
/// objective, scaling or presolve, solved by the primal simplex. A feasible point found there
/// refutes the verdict: `model` is solved again from it, unscaled, and its status is then that
/// of the new solve (kUndecided if that ends infeasible once more). Without a point the copy's
/// dual simplex gives a second ray to check. The copies' lines are dropped.
CPXCOIN_SHARED InfeasibilityCheck checkInfeasibility(cpx_env* env, ClpSimplex* model);

}  // namespace cpxcoin
