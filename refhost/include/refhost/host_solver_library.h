// The host's solver library: the solvers the loaded plug-ins added, by name.
#pragma once

#include <vector>

#include "host/solver_library.h"

namespace refhost {

class HostSolverLibrary : public SolverLibrary {
 public:
  /// Refuses a null solver, one without a name and a second solver of the same name (1).
  int addSolver(RTSolver* solver) override;
  RTSolver* findSolver(const char* name) override;
  void removeSolver(RTSolver* solver) override;

  const std::vector<RTSolver*>& solvers() const { return solvers_; }

 private:
  std::vector<RTSolver*> solvers_;  // not owned: each solver destroys itself
};

}  // namespace refhost
