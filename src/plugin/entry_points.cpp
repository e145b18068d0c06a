#include "plugin/entry_points.h"

#include <cstring>
#include <new>

#include "host/wenkutils.h"
#include "solver/tzmcplex.h"

namespace {

struct InterfaceRow {
  const char* key;
  int major;
  int minor;
};

// Sorted by key in byte order: the version lookup halves over it.
constexpr InterfaceRow kInterfaces[] = {
    {"TZMDLL", 11, 0},
    {"TZMPIPE", 3, 0},
    {"TZMSOLVER", 11, 0},
};
constexpr int kNumInterfaces = sizeof kInterfaces / sizeof kInterfaces[0];

constexpr const char* kIdentity = "VEXLIN solver library version 11.0";
constexpr const char* kSolverName = "CPLEX";

int instanceCount = 0;

// The host's message function is host code: whatever it throws stays here.
void tell(void* messageHandle, const char* text) {
  if (messageHandle == nullptr) return;
  try {
    rtoprintf(messageHandle, text);
  } catch (...) {
  }
}

// The solver lives on zero-filled storage, so that every field starts at zero before its
// constructor runs; destroy() gives the storage back through the matching delete.
TZMCplex* newSolver() {
  void* storage = ::operator new(sizeof(TZMCplex), std::nothrow);
  if (storage == nullptr) return nullptr;
  std::memset(storage, 0, sizeof(TZMCplex));
  try {
    return new (storage) TZMCplex();
  } catch (...) {
    ::operator delete(storage);
    return nullptr;
  }
}

}  // namespace

namespace vexlin {
int instanceCount() { return ::instanceCount; }
}  // namespace vexlin

extern "C" {

const char* tzmdll_vexlin_identity() { return kIdentity; }

int tzmdll_vexlin_interface(int index, const char** key, int* major, int* minor) {
  if (index < 0 || index >= kNumInterfaces) return 1;
  const InterfaceRow& row = kInterfaces[index];
  if (key != nullptr) *key = row.key;
  if (major != nullptr) *major = row.major;
  if (minor != nullptr) *minor = row.minor;
  return 0;
}

int tzmdll_vexlin_version(const char* key, int* major, int* minor) {
  if (key == nullptr || major == nullptr || minor == nullptr) return 1;
  int lower = 0;
  int upper = kNumInterfaces - 1;
  while (lower <= upper) {
    const int middle = (lower + upper) / 2;
    // strcmp compares the bytes as unsigned values; a prefix sorts first.
    const int order = std::strcmp(key, kInterfaces[middle].key);
    if (order < 0) {
      upper = middle - 1;
    } else if (order > 0) {
      lower = middle + 1;
    } else {
      *major = kInterfaces[middle].major;
      *minor = kInterfaces[middle].minor;
      return 0;
    }
  }
  return 1;
}

int tzmdll_vexlin_init(void* messageHandle, void*, void*, void*, void*, SolverLibrary* library) {
  if (library == nullptr) {
    tell(messageHandle, "Can not add CPLEX solver: No solver library.\n");
    return 1;
  }
  TZMCplex* solver = newSolver();
  if (solver == nullptr) return 1;
  int added = 1;
  try {
    added = library->addSolver(solver);
  } catch (...) {
    // Whether the library kept the object is unknown: leaving it is safer than freeing
    // something the library may still hold.
    tell(messageHandle, "Duplicate Cplex solver or invalid solver name.\n");
    return 1;
  }
  if (added != 0) {
    // The library did not take the solver, so nothing else will ever destroy it.
    solver->destroy();
    tell(messageHandle, "Duplicate Cplex solver or invalid solver name.\n");
    return 1;
  }
  ++instanceCount;
  return 0;
}

int tzmdll_vexlin_unload(void* messageHandle, void*, void*, void*, void*, SolverLibrary* library) {
  if (library == nullptr) {
    tell(messageHandle, "Unable to remove CPLEX solver from library.\n");
    return -2;
  }
  try {
    if (RTSolver* solver = library->findSolver(kSolverName)) {
      library->removeSolver(solver);
      solver->destroy();
    }
  } catch (...) {
    // The host's library failed; the call is still counted, as every unload with a library is.
  }
  --instanceCount;
  return instanceCount > 0 ? 1 : 0;
}

}  // extern "C"

void _force_jit_vexlin() {}
