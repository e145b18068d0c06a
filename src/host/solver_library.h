// The host's solver library: the registry the entry points add the solver to.
#pragma once

class RTSolver;

class SolverLibrary {
 public:
  virtual ~SolverLibrary() = default;
  /// 0 when the solver was added.
  virtual int addSolver(RTSolver* solver) = 0;
  /// The solver of that name, or null.
  virtual RTSolver* findSolver(const char* name) = 0;
  virtual void removeSolver(RTSolver* solver) = 0;
};
