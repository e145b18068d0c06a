// Building CLP models from the loaded problem, applying the LP parameters, reading results back.
#pragma once

#include <ClpSimplex.hpp>
#include <ClpSolve.hpp>

#include "backend.h"

namespace cpxcoin {

/// The interface's infinity (1e20) to CLP's (COIN_DBL_MAX).
CPXCOIN_SHARED double toClp(double v);

/// The continuous LP of `lp`: for a fixed MILP, with every integer column fixed at its value in
/// the incumbent and every zero member of a special ordered set fixed at zero.
CPXCOIN_SHARED std::unique_ptr<ClpSimplex> buildLpModel(const cpx_lp& lp);

/// While CLP runs on `model`, built from the loaded problem of `lp` with its arrays as they
/// stand, the model holds the only copy of the matrix's values: the library's own are freed, so
/// that a large problem's peak (CLP's presolve) holds them once, and read back from the model
/// after the run. The row indices stay and each value is matched to its row and column: CLP
/// leaves the matrix of the model it solves as it was given (zeros and entries below its small
/// element of 1e-20 included), and a model that no longer holds every entry is caught.
class LentValues {
 public:
  LentValues(cpx_lp* lp, const ClpSimplex* model);
  LentValues(const LentValues&) = delete;
  LentValues& operator=(const LentValues&) = delete;
  /// Gives the values back if that has not been done.
  ~LentValues();
  /// The values back from the model; false when the model no longer holds them all (or memory
  /// ran out), and the problem is then dropped as after a refused load. Never throws.
  bool giveBack();

 private:
  cpx_lp* lp_ = nullptr;
  const ClpSimplex* model_ = nullptr;  // null: nothing was lent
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

/// x, pi, slack, dj and the objective of a finished CLP run.
void readLpResult(const ProblemData& data, const ClpSimplex& model, Result* result);

/// Row activities of `x` and the slacks rhs - activity.
CPXCOIN_SHARED std::vector<double> slacks(const ProblemData& data, const double* x);

}  // namespace cpxcoin
