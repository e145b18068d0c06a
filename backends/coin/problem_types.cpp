// Column types, special ordered sets and the problem type (LP, MILP, fixed MILP).
#include <cmath>

#include "backend.h"

extern "C" {

int CPXcopyctype(cpx_env* env, cpx_lp* lp, const char* ctype) {
  if (!cpxcoin::validHandles(env, lp) || ctype == nullptr) return CPXERR_NO_PROBLEM;
  for (int j = 0; j < lp->data.ncols; ++j) {
    if (ctype[j] != 'C' && ctype[j] != 'I' && ctype[j] != 'B') {
      return cpxcoin::fail(
          env, cpxcoin::kErrBadType,
          cpxcoin::format("column %d ('%s'): type code %d", j, lp->data.colNames[j].c_str(),
                          static_cast<int>(static_cast<unsigned char>(ctype[j]))));
    }
  }
  lp->data.ctype.assign(ctype, ctype + lp->data.ncols);
  lp->probType = CPXPROB_MILP;
  return 0;
}

int CPXcopysos(cpx_env* env, cpx_lp* lp, int numsos, int numsosnz, const char* sostype,
               const int* sosbeg, const int* sosind, const double* soswt, char**) {
  if (!cpxcoin::validHandles(env, lp)) return CPXERR_NO_PROBLEM;
  if (numsos < 0 || numsosnz < 0) {
    return cpxcoin::fail(env, cpxcoin::kErrBadSos, cpxcoin::format("negative count"));
  }
  if (numsos > 0 && (sostype == nullptr || sosbeg == nullptr ||
                     (numsosnz > 0 && (sosind == nullptr || soswt == nullptr)))) {
    return cpxcoin::fail(env, cpxcoin::kErrBadSos, "set arrays missing");
  }
  std::vector<cpxcoin::ProblemData::Sos> sets;
  for (int s = 0; s < numsos; ++s) {
    const int begin = sosbeg[s];
    const int end = s + 1 < numsos ? sosbeg[s + 1] : numsosnz;
    if (sostype[s] != '1' && sostype[s] != '2') {
      return cpxcoin::fail(env, cpxcoin::kErrBadSos,
                           cpxcoin::format("set %d: type code %d", s, int(sostype[s])));
    }
    if (begin < 0 || end < begin || end > numsosnz) {
      return cpxcoin::fail(
          env, cpxcoin::kErrBadSos,
          cpxcoin::format("set %d: members %d..%d outside 0..%d", s, begin, end - 1, numsosnz - 1));
    }
    cpxcoin::ProblemData::Sos set;
    set.type = sostype[s] - '0';
    for (int k = begin; k < end; ++k) {
      if (sosind[k] < 0 || sosind[k] >= lp->data.ncols || !std::isfinite(soswt[k])) {
        return cpxcoin::fail(
            env, cpxcoin::kErrBadSos,
            cpxcoin::format("set %d, member %d: column %d, weight %g", s, k, sosind[k], soswt[k]));
      }
      set.members.push_back(sosind[k]);
      set.weights.push_back(soswt[k]);
    }
    sets.push_back(std::move(set));
  }
  lp->data.sos = std::move(sets);
  if (numsos > 0 && lp->probType == CPXPROB_LP) {
    lp->data.ctype.assign(lp->data.ncols, 'C');
    lp->probType = CPXPROB_MILP;
  }
  return 0;
}

int CPXchgprobtype(cpx_env* env, cpx_lp* lp, int type) {
  if (!cpxcoin::validHandles(env, lp)) return CPXERR_NO_PROBLEM;
  switch (type) {
    case CPXPROB_LP:
      lp->data.ctype.clear();
      lp->data.sos.clear();
      lp->probType = CPXPROB_LP;
      return 0;
    case CPXPROB_MILP:
      if (lp->data.ctype.empty()) lp->data.ctype.assign(lp->data.ncols, 'C');
      lp->probType = CPXPROB_MILP;
      return 0;
    case CPXPROB_FIXEDMILP:
      if (lp->probType == CPXPROB_LP) return cpxcoin::fail(env, cpxcoin::kErrNotMip, "");
      if (lp->incumbent.empty()) {
        return cpxcoin::fail(env, cpxcoin::kErrNoIncumbent, "to fix the integer columns at");
      }
      lp->probType = CPXPROB_FIXEDMILP;
      return 0;
    default:
      return cpxcoin::fail(env, CPXERR_BAD_ARGUMENT, cpxcoin::format("problem type %d", type));
  }
}

}  // extern "C"
