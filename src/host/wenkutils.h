// Functions of the host's utility library libwenkutils.so.
#pragma once

#include "host/providers.h"

#ifdef __cplusplus
extern "C" {
#endif

/// Host type code of a variable: 0 continuous, 3 integer, 5 binary (other codes exist).
int varInqType(rt_handle_t handle);
/// Nonzero when the variable is fixed.
int varIsFixed(rt_handle_t handle);
/// Relation code of an equation: 0 "=", 1 "<", 2 "<=", 3 ">", 4 ">=", 5 free.
int u3rgmt_c(rt_handle_t handle);
/// 0 when the equation is not included in the model.
int u3rinc_c(rt_handle_t handle);
/// A message for the host, through the message handle it gave the entry points.
void rtoprintf(void* messageHandle, const char* text);

#ifdef __cplusplus
}
#endif
