// Jacobian compression: placeholder, replaced as it is built.
#include "solver/tzmcplex.h"

void TZMCplex::XPRSCompressJacobian(DerivProvider*, EqnProvider*) {}
