// The functions the host calls first, by name, after loading the library: identity and
// interface versions, then adding the "CPLEX" solver to its solver library and taking it out
// again. Everything else goes through the solver interface.
#pragma once

#include "host/solver_library.h"
#include "solver/export.h"

extern "C" {
/// The library's identity text.
VEXLIN_EXPORT const char* tzmdll_vexlin_identity();
/// Row `index` (0 to 2) of the interface table; a null output is skipped. 1 for any other row.
VEXLIN_EXPORT int tzmdll_vexlin_interface(int index, const char** key, int* major, int* minor);
/// Versions of the interface `key`; 1 when a pointer is null or the key is unknown.
VEXLIN_EXPORT int tzmdll_vexlin_version(const char* key, int* major, int* minor);
/// Adds a new solver to `library`: 0 when added, 1 otherwise. Only the first and the sixth
/// argument are read; the four between only take up their places.
VEXLIN_EXPORT int tzmdll_vexlin_init(void* messageHandle, void* unused2, void* unused3,
                                     void* unused4, void* unused5, SolverLibrary* library);
/// Takes the solver out of `library` and destroys it: -2 without a library, 1 while solvers
/// added by init remain counted, else 0.
VEXLIN_EXPORT int tzmdll_vexlin_unload(void* messageHandle, void* unused2, void* unused3,
                                       void* unused4, void* unused5, SolverLibrary* library);
}

/// Does nothing; the host calls it by name.
VEXLIN_EXPORT void _force_jit_vexlin();

namespace vexlin {
/// Solvers added by init and not yet counted off by unload, process-wide (for tests).
int instanceCount();
}  // namespace vexlin
