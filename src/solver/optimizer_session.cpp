// Optimizer environment and logging of the third call: placeholder, replaced as it is built.
#include "solver/tzmcplex.h"

bool TZMCplex::openOptimizer() { return true; }
void TZMCplex::openLogging() {}
void TZMCplex::afterLoad() {}
