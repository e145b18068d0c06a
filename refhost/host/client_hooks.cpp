#include "client_hooks.h"

#include <signal.h>
#include <unistd.h>

#include <cstdio>

namespace refhost {

namespace {
volatile sig_atomic_t interrupted = 0;

void onInterrupt(int) {
  if (interrupted != 0) {
    // A second Ctrl-C: the person does not want to wait for a clean end.
    signal(SIGINT, SIG_DFL);
    raise(SIGINT);
    return;
  }
  interrupted = 1;
  const char text[] =
      "\nvexlin-host: interrupted, stopping the optimizer (Ctrl-C again to abort)\n";
  ssize_t ignored = write(STDERR_FILENO, text, sizeof text - 1);
  (void)ignored;
}
}  // namespace

bool ClientStop::ContinueSolving() { return interrupted == 0; }

int ClientMessages::DisplayMessage(const char* text, int, int) {
  if (text != nullptr) std::fputs(text, stdout);
  return 0;
}

void installInterruptHandler() {
  struct sigaction action {};
  action.sa_handler = onInterrupt;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGINT, &action, nullptr);
}

bool stopRequested() { return interrupted != 0; }

}  // namespace refhost
