// Entry points not yet built: each reports that it is not available.
#include <ClpSimplex.hpp>

#include "backend.h"
#include "diagnosis/diagnosis.h"

#define NOT_YET return CPXERR_NO_PROBLEM

cpx_lp::cpx_lp() = default;
cpx_lp::~cpx_lp() = default;

extern "C" {

cpx_lp* CPXcreateprob(cpx_env*, int* status, const char*) {
  if (status != nullptr) *status = CPXERR_NO_PROBLEM;
  return nullptr;
}
int CPXfreeprob(cpx_env*, cpx_lp**) { NOT_YET; }
int CPXcopylpwnames(cpx_env*, cpx_lp*, int, int, int, const double*, const double*, const char*,
                    const int*, const int*, const int*, const double*, const double*,
                    const double*, const double*, char**, char**) {
  NOT_YET;
}
int CPXcopyctype(cpx_env*, cpx_lp*, const char*) { NOT_YET; }
int CPXcopysos(cpx_env*, cpx_lp*, int, int, const char*, const int*, const int*, const double*,
               char**) {
  NOT_YET;
}
int CPXchgprobtype(cpx_env*, cpx_lp*, int) { NOT_YET; }
int CPXreadcopybase(cpx_env*, cpx_lp*, const char*) { NOT_YET; }
int CPXmbasewrite(cpx_env*, cpx_lp*, const char*) { NOT_YET; }
int CPXwriteprob(cpx_env*, cpx_lp*, const char*, const char*) { NOT_YET; }
int CPXlpopt(cpx_env*, cpx_lp*) { NOT_YET; }
int CPXmipopt(cpx_env*, cpx_lp*) { NOT_YET; }
int CPXsetlpcallbackfunc(cpx_env* env, cpx_lpcallback callback, void* handle) {
  if (env == nullptr) return CPXERR_NO_PROBLEM;
  env->callback = callback;
  env->callbackHandle = handle;
  return 0;
}
int CPXgetstat(cpx_env*, cpx_lp*) { return 0; }
int CPXgetobjval(cpx_env*, cpx_lp*, double*) { NOT_YET; }
int CPXgetitcnt(cpx_env*, cpx_lp*) { return 0; }
int CPXsolution(cpx_env*, cpx_lp*, int*, double*, double*, double*, double*, double*) { NOT_YET; }
int CPXgetdblquality(cpx_env*, cpx_lp*, double*, int) { NOT_YET; }
int CPXgetijdiv(cpx_env*, cpx_lp*, int*, int*) { NOT_YET; }
int CPXrefineconflict(cpx_env*, cpx_lp*, int*, int*) { NOT_YET; }
int CPXgetconflict(cpx_env*, cpx_lp*, int*, int*, int*, int*, int*, int*, int*) { NOT_YET; }

}  // extern "C"
