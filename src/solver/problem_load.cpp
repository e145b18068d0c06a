// Problem load: placeholder, replaced as it is built.
#include "solver/tzmcplex.h"

void TZMCplex::loadProblem(DerivProvider*, EqnProvider*) {}
