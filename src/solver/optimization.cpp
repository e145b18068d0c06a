// Optimization and status mapping: placeholder, replaced as it is built.
#include "solver/tzmcplex.h"

TZMCplex::Followup TZMCplex::optimizeAndMap(VarProvider*, EqnProvider*, int*, int*, int*) {
  return Followup::kStopped;
}
