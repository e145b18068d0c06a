// Solves every Netlib and MIPLIB 3 instance through the callable interface and through the clp
// and cbc commands with matching settings (dual simplex with presolve; relative gap 1e-4,
// absolute gap 1e-6), and prints the wall-clock times and their ratio backend / command per
// instance and in total. Both sides read the same gzipped MPS file. Each run is repeated and
// the fastest kept.
//
// Usage: backend_vs_commands [data directory] [repetitions]
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "instance_loader.h"

extern char** environ;

namespace {

double seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// Runs the command with its output sent to /dev/null; returns its wall time or -1.
double runCommand(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", 0x1 /* O_WRONLY */, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", 0x1, 0);
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  return seconds(start);
}

// Reads, loads and optimizes through the callable interface; returns the wall time or -1.
double runBackend(const std::string& file, double* objective) {
  const auto start = std::chrono::steady_clock::now();
  int status = 0;
  cpx_env* env = CPXopenCPLEX(&status);
  cpx_lp* lp = CPXcreateprob(env, &status, "bench");
  CPXsetintparam(env, CPX_PARAM_SIMDISPLAY, 0);
  CPXsetintparam(env, CPX_PARAM_MIPDISPLAY, 0);
  CPXsetintparam(env, CPX_PARAM_LPMETHOD, 2);
  CPXsetdblparam(env, CPX_PARAM_EPGAP, 1e-4);
  CPXsetdblparam(env, CPX_PARAM_EPAGAP, 1e-6);
  bool integer = false;
  double t = -1;
  if (acceptance::loadInstance(env, lp, file, &integer) == 0 &&
      (integer ? CPXmipopt(env, lp) : CPXlpopt(env, lp)) == 0) {
    CPXgetobjval(env, lp, objective);
    t = seconds(start);
  }
  CPXfreeprob(env, &lp);
  CPXcloseCPLEX(&env);
  return t;
}

struct Totals {
  double backend = 0, command = 0;
};

void runSet(const std::string& dataDir, const std::string& set, int reps, Totals* totals) {
  const bool mip = set == "miplib3";
  std::printf("\n%-10s %12s %12s %8s %18s %18s\n", set.c_str(), "backend s", "command s",
              "ratio", "objective", "known");
  for (const acceptance::Instance& in : acceptance::listInstances(dataDir, set)) {
    const std::string file = dataDir + "/" + set + "/" + in.name + ".mps.gz";
    double best = 1e300, bestCommand = 1e300, objective = 0;
    for (int r = 0; r < reps; ++r) {
      best = std::min(best, runBackend(file, &objective));
      const std::vector<std::string> args =
          mip ? std::vector<std::string>{CBC_COMMAND, file, "-ratio", "1e-4", "-allow", "1e-6",
                                         "-solve", "-quit"}
              : std::vector<std::string>{CLP_COMMAND, file, "-dualsimplex", "-quit"};
      bestCommand = std::min(bestCommand, runCommand(args));
    }
    totals->backend += best;
    totals->command += bestCommand;
    std::printf("%-10s %12.4f %12.4f %8.3f %18.10g %18.10g\n", in.name.c_str(), best,
                bestCommand, best / bestCommand, objective, in.optimum);
    std::fflush(stdout);
  }
  std::printf("%-10s %12.4f %12.4f %8.3f\n", "total", totals->backend, totals->command,
              totals->backend / totals->command);
}

}  // namespace

int main(int argc, char** argv) {
  const std::string dataDir = argc > 1 ? argv[1] : VEXLIN_DATA_DIR;
  const int reps = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
  Totals lp, mip;
  runSet(dataDir, "netlib", reps, &lp);
  runSet(dataDir, "miplib3", std::max(1, reps / 3), &mip);
  std::printf("\nratio backend/command: Netlib %.3f (goal 1.10), MIPLIB %.3f (goal 1.25)\n",
              lp.backend / lp.command, mip.backend / mip.command);
  return 0;
}
