#include "solver/rt_solver.h"

#include "params/param_table.h"

RTSolver::~RTSolver() = default;

RTMILSolver::RTMILSolver(const char* solverName)
    : name(solverName), solveFlag(1), sosProvider(nullptr) {}

RTMILSolver::~RTMILSolver() = default;

void RTMILSolver::destroy() { delete this; }
const char* RTMILSolver::inqName() { return name; }
int RTMILSolver::inqNumIntParam() const { return 0; }
int RTMILSolver::inqNumRealParam() const { return 0; }
int RTMILSolver::inqNumStringParam() const { return 0; }
RTSolver::parameterType RTMILSolver::validParam(const char*) const { return invalidParam; }

void RTMILSolver::inqIntParam(int, char* paramName, int& value) const {
  if (paramName != nullptr) paramName[0] = '\0';
  value = vexlin::kNoIntParam;
}
int RTMILSolver::inqIntParam(const char*) const { return 0; }
void RTMILSolver::setIntParam(const char*, int) {}

void RTMILSolver::inqRealParam(int, char* paramName, double& value) const {
  if (paramName != nullptr) paramName[0] = '\0';
  value = vexlin::kNoRealParam;
}
double RTMILSolver::inqRealParam(const char*) const { return vexlin::kNoRealParam; }
void RTMILSolver::setRealParam(const char*, double) {}

void RTMILSolver::inqStringParam(int, char* paramName, char* value) const {
  if (paramName != nullptr) paramName[0] = '\0';
  if (value != nullptr) value[0] = '\0';
}
const char* RTMILSolver::inqStringParam(const char*) const { return vexlin::kNoStringParam; }
void RTMILSolver::setStringParam(const char*, const char*) {}
const char* RTMILSolver::Description(const char*) const { return ""; }
void RTMILSolver::setConvergenceSummary(rt_cvgsum_t*) {}
void RTMILSolver::setSosProvider(SosProvider* provider) { sosProvider = provider; }
void RTMILSolver::preSolve() { setSolveFlag(1); }
void RTMILSolver::postSolve() {}
int RTMILSolver::writesIterationHistory() const { return 0; }
void RTMILSolver::setSolveFlag(int flag) { solveFlag = flag; }
int RTMILSolver::inqSolveFlag() { return solveFlag; }
