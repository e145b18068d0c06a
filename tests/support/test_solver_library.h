// A small solver library for tests: holds solvers by name, refuses a second solver of the same
// name (or every solver, when told to), and collects what rtoprintf sends through a message
// handle.
#pragma once

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "host/solver_library.h"
#include "refhost/host_records.h"
#include "solver/rt_solver.h"

namespace testlib {

class Library : public SolverLibrary {
 public:
  int addSolver(RTSolver* solver) override {
    offered.push_back(solver);
    if (refuseAll || findSolver(solver->inqName()) != nullptr) return 1;
    solvers.push_back(solver);
    return 0;
  }
  RTSolver* findSolver(const char* name) override {
    ++finds;
    for (RTSolver* s : solvers) {
      if (std::strcmp(s->inqName(), name) == 0) return s;
    }
    return nullptr;
  }
  void removeSolver(RTSolver* solver) override {
    solvers.erase(std::remove(solvers.begin(), solvers.end(), solver), solvers.end());
  }

  bool refuseAll = false;
  std::vector<RTSolver*> solvers;
  std::vector<RTSolver*> offered;  // every solver addSolver saw, kept or not
  int finds = 0;
};

/// What the message handle points at; `text` collects every message.
struct Messages {
  Messages() : sink{&Messages::write, this} {}
  Messages(const Messages&) = delete;
  Messages& operator=(const Messages&) = delete;
  void* handle() { return &sink; }

  std::string text;
  rt_message_sink sink;

 private:
  static void write(void* context, const char* message) {
    static_cast<Messages*>(context)->text += message;
  }
};

}  // namespace testlib
