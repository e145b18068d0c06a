// Optimal summary and solution return: placeholder, replaced as it is built.
#include "solver/tzmcplex.h"

void TZMCplex::writeOptimalSummary() {}
void TZMCplex::returnSolution(VarProvider*, EqnProvider*, Followup) {}
