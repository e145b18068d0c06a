// CPXmipopt: branch and bound with CBC (in the module that carries it), or CLP for a problem
// without integer columns or sets.
#include <algorithm>
#include <chrono>

#include "backend.h"
#include "clp_model.h"
#include "infeasibility_proof.h"
#include "mip_module.h"
#include "output_routing.h"

namespace cpxcoin {

namespace {

// CBC finds no solution to a problem without integer columns or sets: CLP solves it, and its
// status is given in the mixed-integer values. Only an optimum leaves a solution.
int mipStatusOfLp(int stat) {
  switch (stat) {
    case CPX_STAT_OPTIMAL:
      return CPXMIP_OPTIMAL;
    case CPX_STAT_OPTIMAL_INFEAS:
      return CPXMIP_OPTIMAL_INFEAS;
    case CPX_STAT_INFEASIBLE:
      return CPXMIP_INFEASIBLE;
    case CPX_STAT_UNBOUNDED:
      return CPXMIP_UNBOUNDED;
    case CPX_STAT_ABORT_USER:
      return CPXMIP_ABORT_INFEAS;
    default:
      return CPXMIP_FAIL_INFEAS;
  }
}

bool hasIntegerObjects(const ProblemData& d) {
  // A set that allows every point is no integer object: CBC's search over such sets alone
  // asserted (in its crunch of a node's problem) on problems the LP solves.
  if (std::any_of(d.sos.begin(), d.sos.end(),
                  [](const ProblemData::Sos& s) { return s.restricts(); })) {
    return true;
  }
  return std::any_of(d.ctype.begin(), d.ctype.end(), [](char t) { return t != 'C'; });
}

// The handler outlives the model that points at it.
void solveContinuousMip(cpx_env* env, cpx_lp* lp) {
  LogChannelHandler handler(env);
  const Presolve presolve = presolveFor(env, lp, true);
  std::unique_ptr<ClpSimplex> model = buildLpModel(*lp);
  const bool stopped = runClp(env, model.get(), &handler,
                              std::min(intParam(env, CPX_PARAM_MIPDISPLAY), 1), 101, presolve);
  const bool falselyUnbounded = !stopped && unboundedDespiteBounds(model.get());
  const InfeasibilityCheck check =
      stopped ? InfeasibilityCheck::kNotInfeasible : checkInfeasibility(env, model.get());
  // Undecided: the search failed without a solution (110).
  const int stat = check == InfeasibilityCheck::kUndecided || falselyUnbounded
                       ? CPX_STAT_NUM_BEST
                       : mapLpStatus(*model, stopped);
  lp->result.stat = mipStatusOfLp(stat);
  if (stat == CPX_STAT_OPTIMAL || stat == CPX_STAT_OPTIMAL_INFEAS) {
    readLpResult(lp->data, *model, &lp->result);
    lp->result.pi.clear();
    lp->result.dj.clear();
    lp->incumbent = lp->result.x;
  }
  lp->result.itcnt = model->numberIterations();
}

int optimizeMip(cpx_env* env, cpx_lp* lp) {
  const auto begin = std::chrono::steady_clock::now();
  resetResults(lp);
  lp->incumbent.clear();
  if (lp->data.unsatisfiable.index >= 0) {
    reportUnsatisfiable(env, lp, CPXMIP_INFEASIBLE, "MIP");
    return 0;
  }
  const bool search = hasIntegerObjects(lp->data);
  SearchTotals totals;
  if (search) {
    std::string error;
    const SearchFunction searchTree = mipSearch(&error);
    if (searchTree == nullptr) return fail(env, kErrOptimizer, error);
    noteIneffectiveParams(env, true);
    const int code = searchTree(env, lp, &totals, &error);
    if (code != 0) return fail(env, code, error);
  } else {
    solveContinuousMip(env, lp);
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
  reportSummary(env, "MIP", lp, seconds, false);
  if (totals.searched) {
    send(env, kResults,
         format("MIP search: %d nodes, best bound %.12g.\n", totals.nodes, totals.bound));
  }
  return 0;
}

}  // namespace
}  // namespace cpxcoin

extern "C" {

int CPXmipopt(cpx_env* env, cpx_lp* lp) {
  if (!cpxcoin::validHandles(env, lp)) return CPXERR_NO_PROBLEM;
  if (const int code = cpxcoin::requireData(env, lp, "CPXmipopt")) return code;
  if (lp->probType != CPXPROB_MILP) {
    return cpxcoin::fail(env, cpxcoin::kErrNotMip, "CPXmipopt needs a mixed-integer problem");
  }
  return cpxcoin::guarded(env, cpxcoin::optimizeMip, lp);
}

}  // extern "C"
