// The host's client objects for the plug-in's stop and message callbacks. They derive from the
// plug-in's client classes, whose constructors and type information live in the plug-in, so
// they are built as a module that vexlin-host loads after the plug-in: its references to the
// plug-in are bound then, and the host itself never links the plug-in.
#include "callbacks/client_callbacks.h"

namespace {

class HostStop : public ITZM_CplexControlCallBack {
 public:
  explicit HostStop(int (*stopRequested)()) : stopRequested_(stopRequested) {}
  bool ContinueSolving() override { return stopRequested_ == nullptr || stopRequested_() == 0; }

 private:
  int (*stopRequested_)();
};

class HostMessages : public ITZM_CplexControlMsgCallBack {
 public:
  explicit HostMessages(void (*show)(const char*)) : show_(show) {}
  int DisplayMessage(const char* text, int, int) override {
    if (show_ != nullptr && text != nullptr) show_(text);
    return 0;
  }

 private:
  void (*show_)(const char*);
};

}  // namespace

extern "C" {

/// The stop object (one per process, living to its end): asks `stopRequested` at every call.
__attribute__((visibility("default"))) void* vexlin_host_stop_object(int (*stopRequested)()) {
  static HostStop stop(stopRequested);
  return static_cast<ITZM_CplexControlCallBack*>(&stop);
}

/// The message object (one per process): hands every optimizer message to `show`.
__attribute__((visibility("default"))) void* vexlin_host_message_object(void (*show)(const char*)) {
  static HostMessages messages(show);
  return static_cast<ITZM_CplexControlMsgCallBack*>(&messages);
}

}  // extern "C"
