// Read-only views of a solver object's private state, for tests.
#pragma once

#include "solver/tzmcplex.h"

class TZMCplexInspector {
 public:
  static bool stopped(const TZMCplex& solver) { return solver.stopped; }
};
