// A second look at "primal infeasible": a Farkas certificate, or a solve that needs no weight
// between infeasibility and the objective and no scaling. The copy without objective finds a
// feasible point where there is one; from that point the primal simplex keeps feasibility and
// settles the objective.
#include "infeasibility_proof.h"

#include <ClpSimplex.hpp>
#include <CoinPackedMatrix.hpp>
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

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

// A row whose activity over the column bounds cannot reach its own bounds (a row without
// entries and a lower bound above zero among them) proves infeasibility alone: its unit
// multiplier is a Farkas certificate, which CLP's rays do not always give. One pass over the
// matrix gives every row's least and greatest activity.
bool rowOutOfReach(const ClpSimplex& model, double tolerance) {
  const int rows = model.numberRows();
  std::vector<long double> least(static_cast<std::size_t>(rows), 0.0L);
  std::vector<long double> greatest(static_cast<std::size_t>(rows), 0.0L);
  const CoinPackedMatrix* matrix = model.matrix();
  const CoinBigIndex* start = matrix->getVectorStarts();
  const int* length = matrix->getVectorLengths();
  const int* row = matrix->getIndices();
  const double* element = matrix->getElements();
  const auto term = [](long double a, double bound) -> long double {
    if (a == 0.0L) return 0.0L;
    if (std::fabs(bound) >= 1e30) return (a > 0.0L) == (bound > 0.0) ? HUGE_VALL : -HUGE_VALL;
    return a * bound;
  };
  for (int j = 0; j < model.numberColumns(); ++j) {
    for (CoinBigIndex k = start[j]; k < start[j] + length[j]; ++k) {
      const long double a = element[k];
      const long double low = term(a, model.columnLower()[j]);
      const long double high = term(a, model.columnUpper()[j]);
      least[row[k]] += std::min(low, high);
      greatest[row[k]] += std::max(low, high);
    }
  }
  for (int i = 0; i < rows; ++i) {
    const double lower = model.rowLower()[i], upper = model.rowUpper()[i];
    if (lower > -1e30 && greatest[i] < lower - tolerance * std::max(1.0, std::fabs(lower))) {
      return true;
    }
    if (upper < 1e30 && least[i] > upper + tolerance * std::max(1.0, std::fabs(upper))) {
      return true;
    }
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
  primalUnscaled(model, 0);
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
  if ((copy->status() == 1 && provenByRay(*copy, tolerance)) || rowOutOfReach(*model, tolerance)) {
    return InfeasibilityCheck::kConfirmed;
  }
  send(env, kLog,
       "The simplex ended primal infeasible, but neither a proof of infeasibility nor a feasible "
       "point was found: the optimizer cannot decide.\n");
  return InfeasibilityCheck::kUndecided;
}

}  // namespace cpxcoin
