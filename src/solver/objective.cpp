// Objective coefficients: the host lists its entries by column in ascending order; the walk
// below matches them against the columns in one pass. An entry out of that order, or outside
// the model's columns, is never matched and has no effect. The sense multiplies every
// coefficient here and is also handed to the optimizer as the problem's sense.
#include "solver/tzmcplex.h"

void TZMCplex::buildObjective(ObjProvider* obj) {
  objSense = obj->sense();
  obj->indices(objIndex.data());
  int flag = 0;
  obj->coefficients(objGrad.data(), objSecond.data(), &flag);
  int p = 0;
  for (int j = 0; j < numVars; ++j) {
    if (p < numObjEntries && objIndex[p] == j + 1) {
      objCoef[j] = objSense * objGrad[p] * scaleFactors[j];
      ++p;
    } else {
      objCoef[j] = 0.0;
    }
  }
}
