/*
 * Forks one child per seed, collects what it writes through a pipe and hands its end to a
 * callback. A single loop in the parent does the rest: it tops up the running children, polls
 * their pipes, reads, checks ages and reaps. A child passes its result back only as text in the
 * pipe and as its exit code, since what it changes in memory stays in its own process.
 */
#include "child_pool.h"

#include <execinfo.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace stress {

namespace {

using Clock = std::chrono::steady_clock;

// Prints where the process is to standard error (to the parent's pipe), then dies of `sig`.
void printStack(int sig) {
  void* frames[64];
  const int n = backtrace(frames, 64);
  const char* head = sig == SIGQUIT ? "hung in:\n" : "stopped in:\n";
  (void)!write(2, head, std::strlen(head));
  backtrace_symbols_fd(frames, n, 2);
  // With the default action back in place, the raised signal ends the process, and waitpid reports
  // that signal as the cause.
  signal(sig, SIG_DFL);
  raise(sig);
}

struct Child {
  ChildEnd end;
  pid_t pid = -1;
  int out = -1;  // the child's standard output and error
  Clock::time_point started;
};

Child start(std::uint64_t seed, const std::function<int(std::uint64_t)>& work) {
  int fds[2];
  if (pipe(fds) != 0) std::perror("pipe"), std::exit(2);
  Child c;
  c.end.seed = seed;
  c.started = Clock::now();
  c.pid = fork();
  if (c.pid < 0) std::perror("fork"), std::exit(2);
  if (c.pid == 0) {
    setpgid(0, 0);
    close(fds[0]);
    dup2(fds[1], 1);
    dup2(fds[1], 2);
    // backtrace() loads its unwinder at its first call, which allocates: not in a handler
    // reached from a corrupted heap.
    void* frame[1];
    backtrace(frame, 1);
    for (int sig : {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL, SIGQUIT}) signal(sig, printStack);
    const int code = work(seed);
    std::fflush(stdout);
    std::fflush(stderr);
    // _exit runs no exit handlers or static destructors inherited from the parent and flushes no
    // streams, hence the two flushes before it.
    _exit(code);
  }
  setpgid(c.pid, c.pid);  // also here, so that the group exists before any signal to it
  // While the parent held a write end, its reads would never reach end of file.
  close(fds[1]);
  c.out = fds[0];
  return c;
}

}  // namespace

void runInChildren(std::uint64_t first, int runs, int jobs, double timeout,
                   const std::function<int(std::uint64_t)>& work,
                   const std::function<void(const ChildEnd&)>& done) {
  std::vector<Child> children;
  std::uint64_t next = first;
  const std::uint64_t end = first + static_cast<std::uint64_t>(runs);
  while (next < end || !children.empty()) {
    while (next < end && static_cast<int>(children.size()) < jobs) {
      children.push_back(start(next++, work));
    }
    std::vector<pollfd> fds;
    for (const Child& c : children) fds.push_back({c.out, POLLIN, 0});
    // The wait ends after 100 ms, so ages and exits are checked even when no child writes.
    poll(fds.data(), fds.size(), 100);
    // children and fds are erased together, so that k names the same child in both; k advances
    // only past a child that stays.
    for (std::size_t k = 0; k < children.size();) {
      Child& c = children[k];
      char buffer[4096];
      if (fds[k].revents & (POLLIN | POLLHUP)) {
        const ssize_t n = read(c.out, buffer, sizeof buffer);
        // Beyond the limit the bytes are still read and dropped, since a full pipe would block the
        // child.
        if (n > 0 && c.end.text.size() < (1u << 20)) {
          c.end.text.append(buffer, static_cast<std::size_t>(n));
        }
      }
      const double age = std::chrono::duration<double>(Clock::now() - c.started).count();
      if (!c.end.hung && age > timeout) {
        c.end.hung = true;
        kill(c.pid, SIGQUIT);
      } else if (c.end.hung && age > timeout + 5) {
        kill(-c.pid, SIGKILL);
      }
      int status = 0;
      if (waitpid(c.pid, &status, WNOHANG) == c.pid) {
        kill(-c.pid, SIGKILL);  // whatever it started and left running
        ssize_t n;
        // These reads block until the last write end is closed, which is why the group is killed
        // first.
        while ((n = read(c.out, buffer, sizeof buffer)) > 0) {
          if (c.end.text.size() < (1u << 20)) c.end.text.append(buffer, std::size_t(n));
        }
        c.end.status = status;
        c.end.seconds = std::chrono::duration<double>(Clock::now() - c.started).count();
        close(c.out);
        done(c.end);
        children.erase(children.begin() + static_cast<long>(k));
        fds.erase(fds.begin() + static_cast<long>(k));
        continue;
      }
      ++k;
    }
  }
}

}  // namespace stress
