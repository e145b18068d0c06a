// Runs one piece of work per seed, each in a child process of its own and a few at once, so
// that an abort, a crash or a run that never ends is counted rather than fatal (POSIX: fork,
// poll, process groups, signals).
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace stress {

struct ChildEnd {
  std::uint64_t seed = 0;
  std::string text;  // what the child wrote on standard output and error (the first MiB)
  double seconds = 0.0;
  bool hung = false;  // still running after the timeout: its process group was stopped
  int status = 0;     // as waitpid reports it
};

/// Runs `work(seed)` for the seeds from `first` on, `runs` of them, at most `jobs` at once. A
/// child's exit code is what `work` returns; it leads a process group of its own, which holds
/// whatever it starts. A child still running `timeout` seconds after it started is sent SIGQUIT
/// (a crash handler prints where it was) and killed with its group 5 seconds later. `done` gets
/// each child's end, in the order they end.
void runInChildren(std::uint64_t first, int runs, int jobs, double timeout,
                   const std::function<int(std::uint64_t)>& work,
                   const std::function<void(const ChildEnd&)>& done);

}  // namespace stress
