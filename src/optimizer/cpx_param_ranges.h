// Type, range and default of every optimizer parameter the callable interface accepts. Both
// implementations of the interface (the optimizer library and the test double) check settings
// against these rows: a value outside the range is refused (too small / too big) and the
// setting keeps its value; an id not listed is unknown.
#pragma once

#include <climits>
#include <cmath>
#include <cstddef>

#include "optimizer/cpx.h"

namespace cpxparams {

enum class Kind { kInt, kDouble };

struct Range {
  int id;
  const char* name;
  Kind kind;
  double min;
  double max;
  double defaultValue;
};

constexpr double kIntMax = static_cast<double>(INT_MAX);
constexpr double kDblMax = 1e75;

constexpr Range kRanges[] = {
    {CPX_PARAM_ADVIND, "ADVIND", Kind::kInt, 0, 2, 1},
    {CPX_PARAM_CLOCKTYPE, "CLOCKTYPE", Kind::kInt, 0, 2, 0},
    {CPX_PARAM_CRAIND, "CRAIND", Kind::kInt, -1, 1, 1},
    {CPX_PARAM_DPRIIND, "DPRIIND", Kind::kInt, 0, 5, 0},
    {CPX_PARAM_PRICELIM, "PRICELIM", Kind::kInt, 0, kIntMax, 0},
    {CPX_PARAM_EPMRK, "EPMRK", Kind::kDouble, 1e-4, 0.9999, 0.01},
    {CPX_PARAM_EPOPT, "EPOPT", Kind::kDouble, 1e-9, 1e-1, 1e-6},
    {CPX_PARAM_EPRHS, "EPRHS", Kind::kDouble, 1e-9, 1e-1, 1e-6},
    {CPX_PARAM_SIMDISPLAY, "SIMDISPLAY", Kind::kInt, 0, 2, 1},
    {CPX_PARAM_ITLIM, "ITLIM", Kind::kInt, 0, kIntMax, 2100000000},
    {CPX_PARAM_PERIND, "PERIND", Kind::kInt, 0, 1, 0},
    {CPX_PARAM_PPRIIND, "PPRIIND", Kind::kInt, -1, 4, 0},
    {CPX_PARAM_PREIND, "PREIND", Kind::kInt, 0, 1, 1},
    {CPX_PARAM_REINV, "REINV", Kind::kInt, 0, 10000, 0},
    {CPX_PARAM_SCAIND, "SCAIND", Kind::kInt, -1, 1, 0},
    {CPX_PARAM_DATACHECK, "DATACHECK", Kind::kInt, 0, 1, 0},
    {CPX_PARAM_LPMETHOD, "LPMETHOD", Kind::kInt, 0, 6, 0},
    {CPX_PARAM_BRDIR, "BRDIR", Kind::kInt, -1, 1, 0},
    {CPX_PARAM_BTTOL, "BTTOL", Kind::kDouble, 0, 1, 0.9999},
    {CPX_PARAM_CLIQUES, "CLIQUES", Kind::kInt, -1, 3, 0},
    {CPX_PARAM_COVERS, "COVERS", Kind::kInt, -1, 3, 0},
    {CPX_PARAM_CUTLO, "CUTLO", Kind::kDouble, -kDblMax, kDblMax, -1e75},
    {CPX_PARAM_EPAGAP, "EPAGAP", Kind::kDouble, 0, kDblMax, 1e-6},
    {CPX_PARAM_EPGAP, "EPGAP", Kind::kDouble, 0, 1, 1e-4},
    {CPX_PARAM_EPINT, "EPINT", Kind::kDouble, 0, 0.5, 1e-5},
    {CPX_PARAM_MIPDISPLAY, "MIPDISPLAY", Kind::kInt, 0, 5, 2},
    {CPX_PARAM_MIPINTERVAL, "MIPINTERVAL", Kind::kInt, 1, kIntMax, 100},
    {CPX_PARAM_INTSOLLIM, "INTSOLLIM", Kind::kInt, 1, kIntMax, 2100000000},
    {CPX_PARAM_NODELIM, "NODELIM", Kind::kInt, 0, kIntMax, 2100000000},
    {CPX_PARAM_NODESEL, "NODESEL", Kind::kInt, 0, 3, 1},
    {CPX_PARAM_RELOBJDIF, "RELOBJDIF", Kind::kDouble, 0, 1, 0},
    {CPX_PARAM_VARSEL, "VARSEL", Kind::kInt, -1, 4, 0},
    {CPX_PARAM_HEURFREQ, "HEURFREQ", Kind::kInt, -1, kIntMax, 0},
    {CPX_PARAM_FLOWCOVERS, "FLOWCOVERS", Kind::kInt, -1, 2, 0},
    {CPX_PARAM_IMPLBD, "IMPLBD", Kind::kInt, -1, 2, 0},
    {CPX_PARAM_PROBE, "PROBE", Kind::kInt, -1, 3, 0},
    {CPX_PARAM_GUBCOVERS, "GUBCOVERS", Kind::kInt, -1, 2, 0},
};

constexpr std::size_t kNumRanges = sizeof(kRanges) / sizeof(kRanges[0]);

/// The row of `id`, or null for an unknown id.
inline const Range* find(int id) {
  for (const Range& r : kRanges) {
    if (r.id == id) return &r;
  }
  return nullptr;
}

/// 0 when `value` lies in the row's range, else the refusal code. A value that is not a number
/// lies in no range.
inline int check(const Range& r, double value) {
  if (std::isnan(value)) return CPXERR_BAD_ARGUMENT;
  if (value < r.min) return CPXERR_PARAM_TOO_SMALL;
  if (value > r.max) return CPXERR_PARAM_TOO_BIG;
  return 0;
}

}  // namespace cpxparams
