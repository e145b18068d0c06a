// Parameters: range checks against the shared table, refusals on the error channel.
#include "backend.h"

namespace cpxcoin {

double param(const cpx_env* env, int id) {
  for (std::size_t i = 0; i < cpxparams::kNumRanges; ++i) {
    if (cpxparams::kRanges[i].id == id) return env->params[i];
  }
  return 0.0;
}

namespace {

int rowOf(int id) {
  for (std::size_t i = 0; i < cpxparams::kNumRanges; ++i) {
    if (cpxparams::kRanges[i].id == id) return static_cast<int>(i);
  }
  return -1;
}

int setParam(cpx_env* env, int id, double value, cpxparams::Kind kind) {
  if (env == nullptr) return CPXERR_NO_PROBLEM;
  const int row = rowOf(id);
  int code = 0;
  if (row < 0 || cpxparams::kRanges[row].kind != kind) {
    code = CPXERR_BAD_PARAM_NUM;
  } else {
    code = cpxparams::check(cpxparams::kRanges[row], value);
  }
  if (code != 0) {
    const char* name = row < 0 ? "unknown" : cpxparams::kRanges[row].name;
    return fail(env, code, format("parameter %d (%s), value %.17g refused", id, name, value));
  }
  env->params[row] = value;
  return 0;
}

int getParam(cpx_env* env, int id, double* value, cpxparams::Kind kind) {
  if (env == nullptr || value == nullptr) return CPXERR_NO_PROBLEM;
  const int row = rowOf(id);
  if (row < 0 || cpxparams::kRanges[row].kind != kind) return CPXERR_BAD_PARAM_NUM;
  *value = env->params[row];
  return 0;
}

}  // namespace
}  // namespace cpxcoin

extern "C" {

int CPXsetintparam(cpx_env* env, int id, int value) {
  return cpxcoin::setParam(env, id, value, cpxparams::Kind::kInt);
}

int CPXsetdblparam(cpx_env* env, int id, double value) {
  return cpxcoin::setParam(env, id, value, cpxparams::Kind::kDouble);
}

int CPXgetintparam(cpx_env* env, int id, int* value) {
  double v = 0.0;
  const int code = cpxcoin::getParam(env, id, &v, cpxparams::Kind::kInt);
  if (code == 0) *value = static_cast<int>(v);
  return code;
}

int CPXgetdblparam(cpx_env* env, int id, double* value) {
  return cpxcoin::getParam(env, id, value, cpxparams::Kind::kDouble);
}

}  // extern "C"
