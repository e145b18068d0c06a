#include "refhost/host_solver_library.h"

#include <algorithm>
#include <cstring>

#include "solver/rt_solver.h"

namespace refhost {

int HostSolverLibrary::addSolver(RTSolver* solver) {
  if (solver == nullptr) return 1;
  const char* name = solver->inqName();
  if (name == nullptr || name[0] == '\0' || findSolver(name) != nullptr) return 1;
  solvers_.push_back(solver);
  return 0;
}

RTSolver* HostSolverLibrary::findSolver(const char* name) {
  if (name == nullptr) return nullptr;
  for (RTSolver* solver : solvers_) {
    const char* own = solver->inqName();
    if (own != nullptr && std::strcmp(own, name) == 0) return solver;
  }
  return nullptr;
}

void HostSolverLibrary::removeSolver(RTSolver* solver) {
  solvers_.erase(std::remove(solvers_.begin(), solvers_.end(), solver), solvers_.end());
}

}  // namespace refhost
