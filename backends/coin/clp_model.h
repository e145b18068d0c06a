// Building CLP models from the loaded problem, applying the LP parameters, reading results back.
#pragma once

#include <ClpSimplex.hpp>
#include <ClpSolve.hpp>
#include <cstdint>

#include "backend.h"

namespace cpxcoin {

/// The interface's infinity (1e20) to CLP's (COIN_DBL_MAX).
CPXCOIN_SHARED double toClp(double v);

/// The continuous LP of `lp`: for a fixed MILP, with every integer column fixed at its value in
/// the incumbent and every zero member of a special ordered set fixed at zero.
CPXCOIN_SHARED std::unique_ptr<ClpSimplex> buildLpModel(const cpx_lp& lp);

/// While CLP runs on `model`, built from the loaded problem of `lp` with its arrays as they
/// stand, the model holds the only copy of the matrix and, for a plain LP, of the objective and
/// the column and row bounds: the library's own are freed, so that a large problem's peak (CLP's
/// presolve) holds them once, and read back from the model after the run. CLP leaves the model
/// it solves as it was given (zeros and entries below its small element of 1e-20 included, its
/// infinities those of toClp); a fingerprint of every lent array, taken before, is compared
/// with the arrays read back, so that a model that no longer holds the problem as loaded is
/// caught.
class LentProblem {
 public:
  LentProblem(cpx_lp* lp, const ClpSimplex* model);
  LentProblem(const LentProblem&) = delete;
  LentProblem& operator=(const LentProblem&) = delete;
  /// Gives the arrays back if that has not been done.
  ~LentProblem();
  /// The arrays back from the model; false when the model no longer holds them as lent (or
  /// memory ran out), and the problem is then dropped as after a refused load. Never throws.
  bool giveBack();

 private:
  bool readBack();

  cpx_lp* lp_ = nullptr;
  const ClpSimplex* model_ = nullptr;  // null: nothing was lent
  bool bounds_ = false;                // the objective and bounds were lent too
  std::uint64_t matrixPrint_ = 0, boundsPrint_ = 0;
};

/// Tolerances, limits, scaling, pricing, perturbation and refactoring of the environment.
void applyLpParams(const cpx_env* env, ClpSimplex* model);

/// CLP's log level for the environment's LP settings.
int lpLogLevel(const cpx_env* env);

/// How presolve may run: as PREIND asks, without substituting implied free columns (see
/// termsPassPresolveLimit), or not at all.
enum class Presolve { kAsAsked, kNoImpliedFree, kOff };

/// The solve options for LPMETHOD, PREIND and CRAIND, presolve as `presolve` allows.
ClpSolve lpSolveOptions(const cpx_env* env, Presolve presolve);

/// The status of a finished CLP run in the interface's values.
int mapLpStatus(const ClpSimplex& model, bool stoppedByCallback);

/// How presolve may run on `lp` (kOff when not `wanted`): without substituting implied free
/// columns where it could meet a row bound beyond its limit (termsPassPresolveLimit; a line in
/// the log says so). The check reads the problem's matrix: call it before CLP borrows it.
Presolve presolveFor(cpx_env* env, const cpx_lp* lp, bool wanted);

/// The log's line for presolve without substituting implied free columns.
CPXCOIN_SHARED std::string impliedFreeNote();

/// Runs CLP on `model` with the environment's LP settings, its lines going to `handler` at
/// `logLevel` and the LP callback told `wherefrom` (see StopState); presolve as `presolve`
/// allows. True when the callback stopped the run.
bool runClp(cpx_env* env, ClpSimplex* model, LogChannelHandler* handler, int logLevel,
            int wherefrom, Presolve presolve);

/// Solves `model` again by the primal simplex, unscaled, from where it stands (`valuesPass` as
/// ClpSimplex::primal takes it). CLP counts each solve's iterations from 0: the count kept is
/// that of every solve of the model.
void primalUnscaled(ClpSimplex* model, int valuesPass);

/// CLP's "dual infeasible" cannot be true of a model whose columns are all bounded (it has
/// ended so after the cleanup of a presolved model, entries 1e15 apart): such a model is solved
/// again unscaled. True when the verdict stands all the same, and is then no verdict.
bool unboundedDespiteBounds(ClpSimplex* model);

/// True when CLP's point breaks a bound or a row of `model` by more than `tolerance` (relative to
/// the bound, as CLP's own) plus the rounding of the row's terms: CLP has ended optimal on such
/// points (terms near 1e15, a presolved model cleaned up in the values pass).
bool pointBreaksProblem(const ClpSimplex& model, double tolerance);

/// True when moving one column of CLP's optimal point alone, within its bounds and every row's
/// exact bounds, improves the objective by more than 1e-6 of its size: no optimum allows that
/// (CLP has ended optimal with a column of cost -3e8 at 2 where 1e12 was open to it).
bool oneColumnImproves(const ClpSimplex& model);

/// x, pi, slack, dj and the objective of a finished CLP run.
void readLpResult(const ProblemData& data, const ClpSimplex& model, Result* result);

/// Row activities of `x` and the slacks rhs - activity.
CPXCOIN_SHARED std::vector<double> slacks(const ProblemData& data, const double* x);

}  // namespace cpxcoin
