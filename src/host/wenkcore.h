// Functions of the host's core library libwenkcore.so on its convergence summary.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

/// The host's convergence summary; opaque to the plug-in.
typedef struct rt_cvgsum rt_cvgsum_t;

/// Keys "STATUS" and "NUM_ITER". A null summary is ignored.
void rtocvgsum_set_int_item(rt_cvgsum_t* summary, const char* key, int value);
/// Key "FINAL_OBJ". A null summary is ignored.
void rtocvgsum_set_real_item(rt_cvgsum_t* summary, const char* key, double value);

#ifdef __cplusplus
}
#endif
