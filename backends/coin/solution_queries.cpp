// Status, objective, iteration count and solution of the last optimization.
#include <algorithm>

#include "backend.h"

namespace {

void copyOut(const std::vector<double>& from, double* to) {
  if (to != nullptr) std::copy(from.begin(), from.end(), to);
}

}  // namespace

extern "C" {

int CPXgetstat(cpx_env* env, cpx_lp* lp) {
  return cpxcoin::validHandles(env, lp) ? lp->result.stat : 0;
}

int CPXgetobjval(cpx_env* env, cpx_lp* lp, double* objval) {
  if (!cpxcoin::validHandles(env, lp) || objval == nullptr) return CPXERR_NO_PROBLEM;
  if (!lp->result.hasSolution) return CPXERR_NO_SOLN;
  *objval = lp->result.objval;
  return 0;
}

int CPXgetitcnt(cpx_env* env, cpx_lp* lp) {
  return cpxcoin::validHandles(env, lp) ? lp->result.itcnt : 0;
}

int CPXsolution(cpx_env* env, cpx_lp* lp, int* lpstat, double* objval, double* x, double* pi,
                double* slack, double* dj) {
  if (!cpxcoin::validHandles(env, lp)) return CPXERR_NO_PROBLEM;
  const cpxcoin::Result& r = lp->result;
  if (!r.hasSolution) return CPXERR_NO_SOLN;
  // A mixed-integer result has no duals: nothing is written rather than values it lacks.
  if ((pi != nullptr && r.pi.empty() && lp->data.nrows > 0) ||
      (dj != nullptr && r.dj.empty() && lp->data.ncols > 0)) {
    return cpxcoin::kErrNotForMip;
  }
  if (lpstat != nullptr) *lpstat = r.stat;
  if (objval != nullptr) *objval = r.objval;
  copyOut(r.x, x);
  copyOut(r.pi, pi);
  copyOut(r.slack, slack);
  copyOut(r.dj, dj);
  return 0;
}

}  // extern "C"
