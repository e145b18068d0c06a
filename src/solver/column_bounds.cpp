// Column bounds and types, and whether the problem is mixed-integer. Bounds are in scaled units
// (host bound / scale factor); a fixed column takes the host's current value, which the second
// call already wrote in scaled units.
//
// FIXMIP 1 fixes every integer column at its rounded value and every special-ordered-set member
// standing at 0, so the problem is continuous; FIXMIP other than 0 and 1 keeps the types but
// optimizes the problem as continuous.
#include <cmath>

#include "host/wenkutils.h"
#include "solver/tzmcplex.h"

namespace {

constexpr double kInfinity = 1e20;
constexpr int kTypeInteger = 3;
constexpr int kTypeBinary = 5;

}  // namespace

void TZMCplex::buildColumns(VarProvider* vars) {
  const double* lower = vars->lowerBounds();
  const double* upper = vars->upperBounds();
  const double* values = vars->values();
  rt_handle_t* handles = vars->handles();
  const int fixMip = intValue(vexlin::IntParam::FIXMIP);

  // Set membership once, so that fixing the members costs O(n + set entries).
  std::vector<bool> inSet;
  if (fixMip == 1 && numSosNz > 0) {
    inSet.assign(static_cast<std::size_t>(numVars), false);
    for (int e = 0; e < numSosNz; ++e) inSet[sosInd[e]] = true;
  }

  for (int j = 0; j < numVars; ++j) {
    const double s = scaleFactors[j];
    const double lo = lower[j];
    const double up = upper[j];
    const double v = values[j];
    upperBound[j] = up < kInfinity ? up / s : kInfinity;
    lowerBound[j] = lo > -kInfinity ? lo / s : -kInfinity;
    colType[j] = 'C';
    const int type = varInqType(handles[j]);
    const bool fixed = varIsFixed(handles[j]) != 0;
    if (fixed) upperBound[j] = lowerBound[j] = v;
    if ((type == kTypeInteger || type == kTypeBinary) && !fixed) {
      if (fixMip == 1) {
        upperBound[j] = lowerBound[j] = std::trunc(v + 0.5);
        continue;
      }
      colType[j] = (type == kTypeBinary || (lo == 0.0 && up == 1.0)) ? 'B' : 'I';
      ++numIntegerVars;
    }
    if (fixMip == 1 && !inSet.empty() && inSet[j] && v == 0.0) upperBound[j] = lowerBound[j] = 0.0;
  }
  colType[numVars] = '\0';
  isMip = (numIntegerVars > 0 || numSos > 0) && fixMip == 0;
}
