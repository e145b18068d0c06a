// CPXlpopt: the continuous problem (or the fixed MILP) with CLP.
#include <CoinError.hpp>
#include <chrono>
#include <cmath>
#include <new>

#include "backend.h"
#include "clp_model.h"
#include "infeasibility_proof.h"
#include "integer_ranges.h"
#include "output_routing.h"

namespace cpxcoin {

namespace {

// A basis read from a file, or else the final basis of the previous optimization of the same
// problem, when ADVIND allows a starting basis.
bool startingBasisAvailable(const cpx_env* env, const cpx_lp* lp, const ClpSimplex* previous) {
  if (intParam(env, CPX_PARAM_ADVIND) == 0) return false;
  const ProblemData& d = lp->data;
  return lp->startBasis != nullptr ||
         (previous != nullptr && previous->numberColumns() == d.ncols &&
          previous->numberRows() == d.nrows && previous->statusExists());
}

bool installStartingBasis(const cpx_env* env, cpx_lp* lp, const ClpSimplex* previous,
                          ClpSimplex* model) {
  if (!startingBasisAvailable(env, lp, previous)) return false;
  const ProblemData& d = lp->data;
  if (lp->startBasis != nullptr) {
    for (int j = 0; j < d.ncols; ++j) {
      model->setColumnStatus(j, static_cast<ClpSimplex::Status>(lp->startBasis->colStatus[j]));
    }
    for (int i = 0; i < d.nrows; ++i) {
      model->setRowStatus(i, static_cast<ClpSimplex::Status>(lp->startBasis->rowStatus[i]));
    }
    return true;
  }
  model->copyinStatus(previous->statusArray());
  return true;
}

// Whether the dual simplex should keep to itself from the starting basis in `model`. CLP's dual
// makes a dual infeasible nonbasic variable with two bounds feasible by moving it to its other
// bound, at no cost, and one with a single bound by an artificial far bound; when that makes the
// primal infeasibility huge, it gives up at once and runs the primal simplex, which pays an
// iteration for every dual infeasibility. The basis of the previous major iteration, whose
// objective changed and whose bounds moved, typically has thousands of the first kind and a few
// of the second: there the primal took ten times the dual's iterations. The dual keeps to itself
// when the dual infeasibilities it repairs by a move outnumber ten times the others. Counting
// them factorizes the basis once more.
bool dualFromBasisPays(ClpSimplex* model) {
  constexpr double kTolerance = 1e-6;
  // Quiet: the look's own start and finish would print to the process's output.
  const int level = model->logLevel();
  model->setLogLevel(0);
  const int started = model->startup(0);
  const int n = model->numberRows() + model->numberColumns();
  const double* dj = model->djRegion();
  const double* lower = model->lowerRegion();
  const double* upper = model->upperRegion();
  long moved = 0, artificial = 0;
  for (int k = 0; started == 0 && k < n; ++k) {
    const ClpSimplex::Status s = model->getStatus(k);
    const bool infeasible = (s == ClpSimplex::atLowerBound && dj[k] < -kTolerance) ||
                            (s == ClpSimplex::atUpperBound && dj[k] > kTolerance) ||
                            (s == ClpSimplex::isFree && std::fabs(dj[k]) > kTolerance);
    if (!infeasible) continue;
    const bool boxed = lower[k] > -1e30 && upper[k] < 1e30;
    ++(boxed ? moved : artificial);
  }
  model->finish();
  model->setLogLevel(level);
  return started == 0 && moved > 10 * artificial;
}

LogChannelHandler* logHandler(cpx_env* env, cpx_lp* lp) {
  lp->handler = std::make_unique<LogChannelHandler>(env);
  return lp->handler.get();
}

int optimizeLp(cpx_env* env, cpx_lp* lp) {
  const auto begin = std::chrono::steady_clock::now();
  noteIneffectiveParams(env, false);
  std::unique_ptr<ClpSimplex> previous = std::move(lp->model);
  resetResults(lp);
  if (lp->data.unsatisfiable.index >= 0) {
    reportUnsatisfiable(env, lp, CPX_STAT_INFEASIBLE, "LP");
    return 0;
  }
  // Presolve discards a starting basis. The check runs while the problem's arrays are the only
  // copy of the matrix.
  const Presolve presolve = presolveFor(env, lp, !startingBasisAvailable(env, lp, previous.get()));
  std::unique_ptr<ClpSimplex> model = buildLpModel(*lp);
  const bool basis = installStartingBasis(env, lp, previous.get(), model.get());
  previous.reset();

  // 8192: CLP's dual does not turn to the primal simplex (see dualFromBasisPays).
  constexpr int kKeepToMethod = 8192;
  const bool keepDual =
      basis && intParam(env, CPX_PARAM_LPMETHOD) == 0 && dualFromBasisPays(model.get());
  if (keepDual) model->setMoreSpecialOptions(model->moreSpecialOptions() | kKeepToMethod);

  LentProblem lent(lp, model.get());
  const bool stopped = runClp(env, model.get(), logHandler(env, lp), lpLogLevel(env), 0, presolve);
  if (keepDual) model->setMoreSpecialOptions(model->moreSpecialOptions() & ~kKeepToMethod);
  // Optimal only while scaled (violations once unscaled): solved again unscaled, from the
  // basis it reached, so that a point beyond a bound or a row is not called optimal.
  if (!stopped && model->status() == 0 && mapLpStatus(*model, false) == CPX_STAT_OPTIMAL_INFEAS) {
    primalUnscaled(model.get(), 1);
  }
  // An optimum whose point breaks the problem as loaded, or that one column's move improves, is
  // solved again the same way; if it still does, the optimizer cannot decide.
  const double tolerance = param(env, CPX_PARAM_EPRHS);
  const auto brokenOptimum = [&] {
    return !stopped && model->status() == 0 &&
           (pointBreaksProblem(*model, tolerance) || oneColumnImproves(*model));
  };
  if (brokenOptimum()) {
    send(env, kLog,
         "The simplex ended optimal at a point that breaks a row or a bound of the problem, or "
         "that one column's move improves: the problem is solved again unscaled.\n");
    primalUnscaled(model.get(), 1);
  }
  const bool stillBroken = brokenOptimum();
  const bool falselyUnbounded = !stopped && unboundedDespiteBounds(model.get());
  // Before the values go back: the second look solves the model as it stands.
  const InfeasibilityCheck check =
      stopped ? InfeasibilityCheck::kNotInfeasible : checkInfeasibility(env, model.get());
  if (!lent.giveBack()) {
    return fail(env, kErrOptimizer,
                "CLP changed the problem during the optimization; load it again");
  }
  // An infeasibility that is neither proven nor refuted is a numerical difficulty, and CLP's
  // infeasible point no solution; so is an unbounded ray that cannot exist.
  const bool undecided =
      check == InfeasibilityCheck::kUndecided || falselyUnbounded || stillBroken;
  lp->result.stat = undecided ? CPX_STAT_NUM_BEST : mapLpStatus(*model, stopped);
  if (model->status() != 4 && !undecided) readLpResult(lp->data, *model, &lp->result);
  lp->result.itcnt = model->numberIterations();
  lp->model = std::move(model);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
  reportSummary(env, "LP", lp, seconds, basis);
  return 0;
}

}  // namespace

Presolve presolveFor(cpx_env* env, const cpx_lp* lp, bool wanted) {
  if (!wanted || intParam(env, CPX_PARAM_PREIND) != 1) return Presolve::kOff;
  if (!termsPassPresolveLimit(lp->data)) return Presolve::kAsAsked;
  send(env, kLog, impliedFreeNote());
  return Presolve::kNoImpliedFree;
}

std::string impliedFreeNote() {
  return format(
      "A matrix entry times a bound of its column reaches %g: presolve substitutes no "
      "implied free column.\n",
      kPresolveLargest);
}

bool runClp(cpx_env* env, ClpSimplex* model, LogChannelHandler* handler, int logLevel,
            int wherefrom, Presolve presolve) {
  model->passInMessageHandler(handler);
  applyLpParams(env, model);
  handler->setLogLevel(logLevel);
  StopState stop;
  stop.env = env;
  stop.wherefrom = wherefrom;
  ClpStopHandler events(&stop);
  model->passInEventHandler(&events);
  ClpSolve options = lpSolveOptions(env, presolve);
  model->initialSolve(options);
  // The clone CLP keeps points at this call's stop state: replace it before returning.
  ClpEventHandler inert;
  model->passInEventHandler(&inert);
  return stop.stopped;
}

void reportSummary(cpx_env* env, const char* kind, const cpx_lp* lp, double seconds,
                   bool startBasis) {
  const Result& r = lp->result;
  std::string objective = r.hasSolution ? format("%.12g", r.objval) : std::string("none");
  send(env, kResults,
       format("%s optimization: status %d, objective %s, %d iterations, %.3f s, %s.\n", kind,
              r.stat, objective.c_str(), r.itcnt, seconds,
              startBasis ? "from a starting basis" : "no starting basis"));
}

void reportUnsatisfiable(cpx_env* env, cpx_lp* lp, int stat, const char* kind) {
  const ProblemData& d = lp->data;
  const ProblemData::Unsatisfiable& u = d.unsatisfiable;
  const std::string name = u.row ? d.rowNames[u.index] : d.colNames[u.index];
  send(env, kResults,
       format("The %s bound of %s %d ('%s'), %g, is met by no value: the problem is "
              "infeasible.\n",
              u.lower ? "lower" : "upper", u.row ? "row" : "column", u.index, name.c_str(),
              u.value));
  lp->result.stat = stat;
  reportSummary(env, kind, lp, 0.0, false);
}

int guarded(cpx_env* env, int (*body)(cpx_env*, cpx_lp*), cpx_lp* lp) {
  try {
    return body(env, lp);
  } catch (const CoinError& e) {
    return fail(env, kErrOptimizer, e.methodName() + ": " + e.message());
  } catch (const std::bad_alloc&) {
    return failWhile(env, CPXERR_NO_MEMORY, "during the optimization");
  } catch (...) {
    return fail(env, kErrOptimizer, "unexpected failure");
  }
}

}  // namespace cpxcoin

extern "C" {

int CPXlpopt(cpx_env* env, cpx_lp* lp) {
  if (!cpxcoin::validHandles(env, lp)) return CPXERR_NO_PROBLEM;
  if (const int code = cpxcoin::requireData(env, lp, "CPXlpopt")) return code;
  if (lp->probType == CPXPROB_MILP) {
    return cpxcoin::fail(env, cpxcoin::kErrNotForMip,
                         "the LP optimizer needs a continuous or fixed problem");
  }
  return cpxcoin::guarded(env, cpxcoin::optimizeLp, lp);
}

int CPXsetlpcallbackfunc(cpx_env* env, cpx_lpcallback callback, void* handle) {
  if (env == nullptr) return CPXERR_NO_PROBLEM;
  env->callback = callback;
  env->callbackHandle = callback != nullptr ? handle : nullptr;
  return 0;
}

}  // extern "C"
