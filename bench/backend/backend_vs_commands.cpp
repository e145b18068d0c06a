// Solves every instance of the Netlib and MIPLIB sets through the callable interface and through
// the clp / cbc commands with matching settings (dual simplex with presolve; relative MIP gap
// 1e-4), and prints per instance and in total the time ratio library / command. Both times
// include reading the MPS file.
//
//   backend_vs_commands [--set netlib|miplib3] [--only NAME] [--repeat N]
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "mps_instance.h"
#include "optimizer/cpx.h"

namespace {

using Clock = std::chrono::steady_clock;

double seconds(Clock::time_point since) {
  return std::chrono::duration<double>(Clock::now() - since).count();
}

struct Run {
  double seconds = 0.0;
  double objective = NAN;
  bool ok = false;
};

Run solveWithLibrary(const std::string& path, bool mip) {
  Run run;
  const auto start = Clock::now();
  testdata::MpsInstance instance;
  std::string error;
  if (!testdata::readMps(path, &instance, &error)) return run;
  int status = 0;
  cpx_env* env = CPXopenCPLEX(&status);
  if (env == nullptr) return run;
  cpx_lp* lp = CPXcreateprob(env, &status, "bench");
  if (lp != nullptr && instance.load(env, lp) == 0) {
    if (mip) CPXsetdblparam(env, CPX_PARAM_EPGAP, 1e-4);
    const int rc = mip ? CPXmipopt(env, lp) : CPXlpopt(env, lp);
    run.ok = rc == 0 && CPXgetobjval(env, lp, &run.objective) == 0;
  }
  CPXfreeprob(env, &lp);
  CPXcloseCPLEX(&env);
  run.seconds = seconds(start);
  return run;
}

// Runs a command with its output captured, without a shell: the arguments are passed as they are.
Run solveWithCommand(const std::vector<std::string>& argv, const char* objectiveTag) {
  Run run;
  int pipefd[2];
  if (pipe(pipefd) != 0) return run;
  const auto start = Clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(pipefd[1], STDOUT_FILENO);
    dup2(pipefd[1], STDERR_FILENO);
    close(pipefd[0]);
    close(pipefd[1]);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
  }
  close(pipefd[1]);
  std::string output;
  char buffer[4096];
  ssize_t n;
  while ((n = read(pipefd[0], buffer, sizeof buffer)) > 0) output.append(buffer, n);
  close(pipefd[0]);
  int wstatus = 0;
  waitpid(pid, &wstatus, 0);
  run.seconds = seconds(start);
  run.ok = WIFEXITED(wstatus) && WEXITSTATUS(wstatus) == 0;
  const auto at = output.rfind(objectiveTag);
  if (at != std::string::npos) {
    const char* p = output.c_str() + at + std::strlen(objectiveTag);
    while (*p == ' ' || *p == ':') ++p;
    run.objective = std::strtod(p, nullptr);
  }
  return run;
}

Run best(int repeat, const std::function<Run()>& f) {
  Run fastest;
  for (int i = 0; i < repeat; ++i) {
    Run r = f();
    if (i == 0 || r.seconds < fastest.seconds) fastest = r;
  }
  return fastest;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> sets = {"netlib", "miplib3"};
  std::string only;
  int repeat = 1;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--set" && i + 1 < argc) {
      sets = {argv[++i]};
    } else if (a == "--only" && i + 1 < argc) {
      only = argv[++i];
    } else if (a == "--repeat" && i + 1 < argc) {
      repeat = std::max(1, std::atoi(argv[++i]));
    } else {
      std::fprintf(stderr, "usage: %s [--set netlib|miplib3] [--only NAME] [--repeat N]\n",
                   argv[0]);
      return 2;
    }
  }
  if (testdata::dataDir().empty() || testdata::readOptima("netlib").empty()) {
    std::fprintf(stderr, "test data not found under '%s'\n", testdata::dataDir().c_str());
    return 2;
  }
  for (const std::string& set : sets) {
    const bool mip = set == "miplib3";
    double totalLibrary = 0.0, totalCommand = 0.0;
    std::printf("\n%s (best of %d)\n", set.c_str(), repeat);
    std::printf("%-10s %12s %12s %7s %18s %18s %18s\n", "instance", "library s", "command s",
                "ratio", "library obj", "command obj", "optimum");
    for (const testdata::Optimum& o : testdata::readOptima(set)) {
      if (!only.empty() && o.instance != only) continue;
      const std::string path = testdata::dataDir() + "/" + set + "/" + o.instance + ".mps.gz";
      const Run lib = best(repeat, [&] { return solveWithLibrary(path, mip); });
      const Run cmd = best(repeat, [&] {
        return mip ? solveWithCommand({"cbc", path, "-ratioGap", "0.0001", "-solve", "-quit"},
                                      "Objective value")
                   : solveWithCommand({"clp", path, "-dualsimplex", "-quit"}, "Optimal objective");
      });
      totalLibrary += lib.seconds;
      totalCommand += cmd.seconds;
      std::printf("%-10s %12.3f %12.3f %7.2f %18.10g %18.10g %18.10g%s\n", o.instance.c_str(),
                  lib.seconds, cmd.seconds, cmd.seconds > 0 ? lib.seconds / cmd.seconds : NAN,
                  lib.objective, cmd.objective, o.objective, lib.ok ? "" : "  (library failed)");
      std::fflush(stdout);
    }
    std::printf("%-10s %12.3f %12.3f %7.2f\n", "total", totalLibrary, totalCommand,
                totalCommand > 0 ? totalLibrary / totalCommand : NAN);
  }
  return 0;
}
