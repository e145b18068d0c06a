// A second look at "primal infeasible": a Farkas certificate, or a solve that needs no weight
// between infeasibility and the objective and no scaling. The copy without objective finds a
// feasible point where there is one; from that point the primal simplex keeps feasibility and
// settles the objective.
#include "infeasibility_proof.h"

#include <ClpSimplex.hpp>
#include <algorithm>
#include <cmath>
#include <memory>

#include "clp_model.h"
#include "diagnosis/quiet_copy.h"
#include "farkas_certificate.h"

namespace cpxcoin {

namespace {

bool provenByRay(const ClpSimplex& model, double tolerance) {
  std::unique_ptr<double[]> ray(model.infeasibilityRay());
  return ray != nullptr && farkasProves(model, ray.get(), tolerance);
}

// Bounds that cross (a column's or a row's lower bound above its upper one) prove infeasibility
// on their own.
bool crossedBounds(const ClpSimplex& model, double tolerance) {
  const auto crossed = [tolerance](double lower, double upper) {
    return lower > upper + tolerance * std::max({1.0, std::fabs(lower), std::fabs(upper)});
  };
  for (int j = 0; j < model.numberColumns(); ++j) {
    if (crossed(model.columnLower()[j], model.columnUpper()[j])) return true;
  }
  for (int i = 0; i < model.numberRows(); ++i) {
    if (crossed(model.rowLower()[i], model.rowUpper()[i])) return true;
  }
  return false;
}

// A copy of `model` with no objective, no scaling and the slack basis.
std::unique_ptr<ClpSimplex> feasibilityCopy(const ClpSimplex& model, SilentHandler* silent) {
  std::unique_ptr<ClpSimplex> copy = quietCopy(model, silent);
  std::fill(copy->objective(), copy->objective() + copy->numberColumns(), 0.0);
  copy->scaling(0);
  copy->allSlackBasis(true);
  return copy;
}

// Solves `model` again from the copy's feasible basis and point, unscaled.
void solveFrom(const ClpSimplex& copy, ClpSimplex* model) {
  const int columns = model->numberColumns();
  std::copy(copy.statusArray(), copy.statusArray() + columns + model->numberRows(),
            model->statusArray());
  std::copy(copy.primalColumnSolution(), copy.primalColumnSolution() + columns,
            model->primalColumnSolution());
  model->scaling(0);
  model->primal(0, 0);
}

}  // namespace

InfeasibilityCheck checkInfeasibility(cpx_env* env, ClpSimplex* model) {
  if (mapLpStatus(*model, false) != CPX_STAT_INFEASIBLE || !hasStatusArray(*model)) {
    return InfeasibilityCheck::kNotInfeasible;
  }
  const double tolerance = param(env, CPX_PARAM_EPRHS);
  if (crossedBounds(*model, tolerance) || provenByRay(*model, tolerance)) {
    return InfeasibilityCheck::kConfirmed;
  }
  SilentHandler silent;
  std::unique_ptr<ClpSimplex> copy = feasibilityCopy(*model, &silent);
  copy->primal();
  if (copy->status() == 0) {
    send(env, kLog,
         "The simplex ended primal infeasible, but the rows and bounds alone have a feasible "
         "point: the problem is solved again from it.\n");
    solveFrom(*copy, model);
    return mapLpStatus(*model, false) == CPX_STAT_INFEASIBLE ? InfeasibilityCheck::kUndecided
                                                              : InfeasibilityCheck::kRefuted;
  }
  copy = feasibilityCopy(*model, &silent);
  copy->dual();
  if (copy->status() == 1 && provenByRay(*copy, tolerance)) return InfeasibilityCheck::kConfirmed;
  send(env, kLog,
       "The simplex ended primal infeasible, but neither a proof of infeasibility nor a feasible "
       "point was found: the optimizer cannot decide.\n");
  return InfeasibilityCheck::kUndecided;
}

}  // namespace cpxcoin
