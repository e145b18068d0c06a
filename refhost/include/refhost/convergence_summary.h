// The host's side of its convergence summary: create it, hand it to a solver, read it back.
#pragma once

#include "host/wenkcore.h"

#ifdef __cplusplus
extern "C" {
#endif

rt_cvgsum_t* rtocvgsum_create(void);
void rtocvgsum_free(rt_cvgsum_t* summary);
/// Forgets every item.
void rtocvgsum_clear(rt_cvgsum_t* summary);
/// 1 and the value when the item was set, else 0.
int rtocvgsum_get_int_item(const rt_cvgsum_t* summary, const char* key, int* value);
int rtocvgsum_get_real_item(const rt_cvgsum_t* summary, const char* key, double* value);
/// How many times an item was set (a test can tell "written twice" from "written once").
int rtocvgsum_item_writes(const rt_cvgsum_t* summary, const char* key);

#ifdef __cplusplus
}
#endif
