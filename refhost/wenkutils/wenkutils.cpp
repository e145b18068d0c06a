#include "host/wenkutils.h"

#include "refhost/host_records.h"

extern "C" {

int varInqType(rt_handle_t handle) {
  return handle == nullptr ? RT_VAR_CONTINUOUS : static_cast<rt_var_record*>(handle)->type;
}

int varIsFixed(rt_handle_t handle) {
  return handle == nullptr ? 0 : static_cast<rt_var_record*>(handle)->fixed;
}

int u3rgmt_c(rt_handle_t handle) {
  return handle == nullptr ? RT_EQN_EQ : static_cast<rt_eqn_record*>(handle)->relation;
}

int u3rinc_c(rt_handle_t handle) {
  return handle == nullptr ? 1 : static_cast<rt_eqn_record*>(handle)->included;
}

void rtoprintf(void* messageHandle, const char* text) {
  if (messageHandle == nullptr || text == nullptr) return;
  auto* sink = static_cast<rt_message_sink*>(messageHandle);
  if (sink->write != nullptr) sink->write(sink->context, text);
}

}  // extern "C"
