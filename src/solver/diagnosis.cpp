// Diagnosis of infeasible or unbounded problems: placeholder, replaced as it is built.
#include "solver/tzmcplex.h"

void TZMCplex::diagnose() {}
