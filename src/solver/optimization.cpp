// The optimization of the third call: the integer step, the stop check, the LP step and the
// mapping of the optimizer's status onto what the host receives. Failures of the optimizer calls
// are reported on standard error and never end the step: the status alone decides.
#include <cstdio>

#include "host/providers.h"
#include "host/wenkcore.h"
#include "solver/tzmcplex.h"

namespace {

constexpr int kRequestDone = 7;
constexpr int kStatusClientStop = 8;

template <typename T>
T* dataOrNull(std::vector<T>& v) {
  return v.empty() ? nullptr : v.data();
}

}  // namespace

TZMCplex::Followup TZMCplex::optimizeAndMap(VarProvider* vars, EqnProvider* eqns, int* request,
                                            int* completed, int* outcome) {
  if (isMip) optimizeInteger();

  // A client's stop holds for every later iteration of this solver, so it is checked even when
  // nothing was optimized yet.
  if (stopped) {
    *completed = 1;
    *request = kRequestDone;
    state = 1;
    rtocvgsum_set_int_item(summary, "STATUS", kStatusClientStop);
    takeStopPath(vars, eqns);
    return Followup::kStopped;
  }

  if (CPXlpopt(env, lp) != 0) std::fputs("Failed to optimize LP.\n", stderr);
  const int optimizerStatus = CPXgetstat(env, lp);
  state = 1;
  *completed = 1;
  *request = kRequestDone;

  const StatusMapping mapping = mapStatus(optimizerStatus);
  *outcome = mapping.outcome;
  if (mapping.statusItem != kStatusNotWritten && mapping.followup != Followup::kOptimal) {
    rtocvgsum_set_int_item(summary, "STATUS", mapping.statusItem);
  }
  return mapping.followup;
}

void TZMCplex::optimizeInteger() {
  // The relaxation: the column types are never given, so this optimizes the continuous problem;
  // the LP step then optimizes it once more.
  if (relaxMip) {
    CPXlpopt(env, lp);
    return;
  }
  if (CPXcopyctype(env, lp, dataOrNull(colType)) != 0) {
    std::fputs("Failed to copy variable types.\n", stderr);
  }
  // Also without sets: a count of 0 removes any sets the problem may hold.
  CPXcopysos(env, lp, numSos, numSosNz, dataOrNull(sosType), dataOrNull(sosBeg), dataOrNull(sosInd),
             dataOrNull(sosWeight), /*sosname=*/nullptr);
  if (CPXmipopt(env, lp) != 0) std::fputs("Failed to optimize MIP.\n", stderr);
  // The LP step then optimizes the problem with every integer column fixed at its value, so the
  // duals and reduced costs returned are those of the fixed problem.
  CPXchgprobtype(env, lp, CPXPROB_FIXEDMILP);
}

void TZMCplex::takeStopPath(VarProvider* vars, EqnProvider* eqns) {
  // Undo the division of the second call, so the host gets its own units back.
  double* values = vars->values();
  double* reducedCosts = vars->reducedCosts();
  const bool scaled = static_cast<int>(scaleFactors.size()) >= numVars;
  for (int i = 0; i < numVars; ++i) {
    if (scaled) values[i] *= scaleFactors[i];
    reducedCosts[i] = 0.0;
  }
  double* multipliers = eqns->multipliers();
  for (int j = 0; j < numEqns; ++j) multipliers[j] = 0.0;
}
