// What a host handle points at. The reference host keeps one record per variable and per
// equation; the handles it gives the plug-in are the records' addresses, and the wenkutils
// inquiries read them.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

/// Host type codes of a variable.
enum { RT_VAR_CONTINUOUS = 0, RT_VAR_INTEGER = 3, RT_VAR_BINARY = 5 };
/// Host relation codes of an equation.
enum {
  RT_EQN_EQ = 0,  /* "="  */
  RT_EQN_LT = 1,  /* "<"  */
  RT_EQN_LE = 2,  /* "<=" */
  RT_EQN_GT = 3,  /* ">"  */
  RT_EQN_GE = 4,  /* ">=" */
  RT_EQN_FREE = 5
};

typedef struct rt_var_record {
  int type;   /* type code */
  int fixed;  /* nonzero: fixed at its current value */
} rt_var_record;

typedef struct rt_eqn_record {
  int relation;  /* relation code */
  int included;  /* 0: not part of the model */
} rt_eqn_record;

/// Where rtoprintf sends a message: the message handle the host gives the entry points points
/// at one of these.
typedef struct rt_message_sink {
  void (*write)(void* context, const char* text);
  void* context;
} rt_message_sink;

#ifdef __cplusplus
}
#endif
