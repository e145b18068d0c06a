// The thirteen parameter operations of the solver interface. Names match byte for byte (no
// case folding, no trimming, no prefixes), each kind only its own names; a name or index that
// matches nothing gives a fixed answer and a set with it is ignored.
#include <cstring>

#include "solver/tzmcplex.h"

using vexlin::kIntParams;
using vexlin::kRealParams;

int TZMCplex::inqNumIntParam() const { return params.numIntParams; }
int TZMCplex::inqNumRealParam() const { return params.numRealParams; }
int TZMCplex::inqNumStringParam() const { return params.numStringParams; }

RTSolver::parameterType TZMCplex::validParam(const char* name) const {
  if (name == nullptr) return invalidParam;
  if (vexlin::intSlotByName(name) >= 0) return intParam;
  if (vexlin::realSlotByName(name) >= 0) return realParam;
  if (std::strcmp(name, vexlin::kLogDirName) == 0) return stringParam;
  return invalidParam;
}

// The caller provides at least 14 bytes for an integer name and 7 for a real one; every name
// of the table fits, so copying it whole never writes past them.
void TZMCplex::inqIntParam(int index, char* name, int& value) const {
  if (name != nullptr) name[0] = '\0';
  value = vexlin::kNoIntParam;
  if (index < 1 || index > params.numIntParams) return;
  const int slot = vexlin::intSlotByIndex(index);
  if (slot < 0) return;
  if (name != nullptr) std::strcpy(name, kIntParams[slot].name);
  value = params.intValues[slot];
}

int TZMCplex::inqIntParam(const char* name) const {
  const int slot = vexlin::intSlotByName(name);
  return slot < 0 ? 0 : params.intValues[slot];
}

void TZMCplex::setIntParam(const char* name, int value) {
  const int slot = vexlin::intSlotByName(name);
  if (slot >= 0) params.intValues[slot] = value;
}

void TZMCplex::inqRealParam(int index, char* name, double& value) const {
  if (name != nullptr) name[0] = '\0';
  value = vexlin::kNoRealParam;
  if (index < 1 || index > params.numRealParams) return;
  const int slot = vexlin::realSlotByIndex(index);
  if (slot < 0) return;
  if (name != nullptr) std::strcpy(name, kRealParams[slot].name);
  value = params.realValues[slot];
}

double TZMCplex::inqRealParam(const char* name) const {
  const int slot = vexlin::realSlotByName(name);
  return slot < 0 ? vexlin::kNoRealParam : params.realValues[slot];
}

void TZMCplex::setRealParam(const char* name, double value) {
  const int slot = vexlin::realSlotByName(name);
  if (slot >= 0) params.realValues[slot] = value;
}

void TZMCplex::inqStringParam(int index, char* name, char* value) const {
  if (name != nullptr) name[0] = '\0';
  if (value != nullptr) value[0] = '\0';
  if (index < 1 || index > params.numStringParams) return;
  if (name != nullptr) std::strcpy(name, vexlin::kLogDirName);
  if (value != nullptr) std::strcpy(value, params.logDir);  // at most 255 characters + NUL
}

const char* TZMCplex::inqStringParam(const char* name) const {
  if (name != nullptr && std::strcmp(name, vexlin::kLogDirName) == 0) return params.logDir;
  return vexlin::kNoStringParam;
}

void TZMCplex::setStringParam(const char* name, const char* value) {
  if (name == nullptr || std::strcmp(name, vexlin::kLogDirName) != 0) return;
  // A text longer than 255 characters, or none at all, leaves "LOGDIR" empty. The text is
  // measured before anything is written, and moved rather than copied, because the host may hand
  // back the pointer inqStringParam gave it.
  if (value == nullptr) {
    params.logDir[0] = '\0';
    return;
  }
  const std::size_t length = strnlen(value, vexlin::kLogDirCapacity);
  if (length >= static_cast<std::size_t>(vexlin::kLogDirCapacity)) {
    params.logDir[0] = '\0';
    return;
  }
  std::memmove(params.logDir, value, length + 1);
}
