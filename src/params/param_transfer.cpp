// Parameter transfer to the optimizer: placeholder, replaced as it is built.
#include "solver/tzmcplex.h"

void TZMCplex::SetSolverParameters() {}
