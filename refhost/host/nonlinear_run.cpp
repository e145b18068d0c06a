#include "nonlinear_run.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <limits>

#include "convergence_plot.h"
#include "nonlinear_files.h"
#include "program_name.h"
#include "run_result.h"
#include "signals.h"
#include "solver/file_names.h"
#include "solver/rt_solver.h"
#include "solver_parameters.h"
#include "time_limit.h"

namespace refhost {

namespace {

std::string format(const char* pattern, double value) {
  char text[64];
  std::snprintf(text, sizeof text, pattern, value);
  return text;
}

std::string figure(double value) {
  return std::isnan(value) ? std::string("-") : format("%.1e", value);
}

std::string startOrigin(const slp::StartRecord& s) {
  return (s.origin == "given" ? std::string("the given point") : std::string("a perturbed point")) +
         ", radius " + format("%g", s.radius);
}

void warn(const std::string& message) {
  std::fprintf(stderr, "%s: warning: %s\n", programName(), message.c_str());
}

int exitCodeOf(const slp::Result& result) {
  if (result.status == slp::Status::kLocallyOptimal || result.status == slp::Status::kFeasible) {
    return kExitOptimal;
  }
  if (result.status == slp::Status::kFailed && result.reason == "plug-in") {
    return kExitPluginFailure;
  }
  return kExitNotOptimal;
}

std::string plotTitle(const NonlinearProblem& problem, const slp::Result& result) {
  return problem.name() + ": " + slp::statusWord(result.status) + ", start " +
         std::to_string(result.bestStart) + " of " + std::to_string(result.starts.size());
}

// The files asked for, after the run.
int writeFiles(const Options& options, const NonlinearProblem& problem,
               const slp::Settings& settings, const slp::Result& result,
               const NonlinearRunInfo& info) {
  std::string error;
  const auto failed = [&] {
    std::fprintf(stderr, "%s: error: %s\n", programName(), error.c_str());
    return kExitUsage;
  };
  if (!options.resultFile.empty() &&
      !writeNonlinearResultJson(options.resultFile, problem, settings, result, info, error)) {
    return failed();
  }
  if (!options.plotFile.empty() && !result.history.empty() &&
      !writeConvergencePlot(options.plotFile, result, plotTitle(problem, result), error)) {
    return failed();
  }
  if (!options.solutionFile.empty()) {
    // As for a linear model: only a solution is written, and no stale file is left to pass
    // for one.
    if (result.status == slp::Status::kLocallyOptimal || result.status == slp::Status::kFeasible) {
      if (!writeNonlinearSolutionCsv(options.solutionFile, problem, result, error)) {
        return failed();
      }
    } else {
      std::error_code ec;
      const bool removed = std::filesystem::is_regular_file(options.solutionFile, ec) &&
                           std::filesystem::remove(options.solutionFile, ec);
      warn(std::string("no solution to write (") + slp::statusWord(result.status) + "); " +
           options.solutionFile +
           (removed ? " removed, it held an earlier run's" : " not written"));
    }
  }
  return exitCodeOf(result);
}

}  // namespace

bool applyNonlinearDefaults(const std::vector<std::pair<std::string, std::string>>& given,
                            RTSolver& solver, std::string& error) {
  // WSTART 1: each subproblem starts from the basis of the one before. MAXNODE 1000: a MIP
  // subproblem serves a step, whose merit decides; a search of millions of nodes for the last
  // part of a gap would hold the run for minutes.
  static const std::pair<const char*, const char*> kDefaults[] = {{"WSTART", "1"},
                                                                  {"MAXNODE", "1000"}};
  for (const auto& [name, value] : kDefaults) {
    bool set = false;
    for (const auto& g : given) set = set || g.first == name;
    if (!set && !setParameter(solver, name, value, error)) return false;
  }
  return true;
}

std::string nonlinearModelLine(const NonlinearProblem& problem) {
  int nonlinearRows = 0, nonlinearVars = 0, integers = 0;
  for (const NlRow& r : problem.rows()) nonlinearRows += r.nonlinear ? 1 : 0;
  for (const NlVariable& v : problem.variables()) {
    nonlinearVars += v.nonlinear ? 1 : 0;
    integers += v.type == RT_VAR_INTEGER || v.type == RT_VAR_BINARY ? 1 : 0;
  }
  char text[256];
  std::snprintf(
      text, sizeof text, ": %zu rows (%d nonlinear), %zu variables (%d nonlinear, %d integer), %s",
      problem.rows().size(), nonlinearRows, problem.variables().size(), nonlinearVars, integers,
      problem.objectivePattern().empty() ? "no objective"
      : problem.maximize()               ? "maximize"
                                         : "minimize");
  return "Model " + problem.name() + text;
}

std::string progressHeading() {
  char text[160];
  std::snprintf(text, sizeof text, "%5s %5s %18s %9s %9s %8s %8s %-4s %-3s %6s %9s", "start",
                "major", "objective", "violation", "KKT", "radius", "penalty", "step", "ok",
                "LP it", "time");
  return text;
}

std::string progressLine(const slp::IterationRecord& r) {
  char text[200];
  std::snprintf(text, sizeof text, "%5d %5d %18.10g %9s %9s %8.1e %8.1e %-4s %-3s %6d %8.3fs",
                r.start, r.major, r.objective, figure(r.violation).c_str(), figure(r.kkt).c_str(),
                r.radius, r.penalty, r.step.c_str(), r.accepted ? "yes" : "no", r.lpIterations,
                r.seconds);
  return text;
}

std::string nonlinearResultLine(const slp::Result& result) {
  std::string line = std::string("Result: ") + slp::statusWord(result.status);
  if (!result.reason.empty() && result.status != slp::Status::kLocallyOptimal) {
    line += " (" + result.reason + ")";
  }
  if (result.hasPoint && result.status == slp::Status::kFeasible) {
    // A feasibility problem has no objective, and its multipliers are 0.
    line += ", largest violation " + figure(result.violation);
  } else if (result.hasPoint) {
    line += format(", objective %.12g", result.objective) + ", largest violation " +
            figure(result.violation) + ", KKT residual " + figure(result.kkt);
  }
  if (!result.message.empty()) line += "; " + result.message;
  // A model whose bounds admit no point ends before any start.
  if (result.starts.empty()) return line;
  char totals[200];
  std::snprintf(
      totals, sizeof totals, " (start %d of %zu; %d major iteration%s, %d LP iterations, %.3f s)",
      result.bestStart, result.starts.size(), result.majors, result.majors == 1 ? "" : "s",
      result.lpIterations, result.seconds);
  return line + totals;
}

int runNonlinear(const Options& options, NonlinearProblem& problem, RTMILSolver& solver,
                 StatusLine& status) {
  std::string error;
  if (!applyNonlinearDefaults(options.params, solver, error)) {
    std::fprintf(stderr, "%s: error: %s\n", programName(), error.c_str());
    return kExitUsage;
  }
  const bool quiet = options.quiet;
  if (!quiet) std::printf("%s\n", nonlinearModelLine(problem).c_str());
  slp::Settings settings = options.driver;
  settings.timeLimit =
      options.timeLimit > 0.0 ? options.timeLimit : std::numeric_limits<double>::infinity();

  slp::Hooks hooks;
  // The time limit is the driver's own between subproblems, and the stop object's within one.
  hooks.stopRequested = [] { return stopSignal() != 0; };
  hooks.onStartBegin = [&](const slp::StartRecord& s) {
    status.setStage("start " + std::to_string(s.start));
    if (quiet) return;
    status.printAbove([&] {
      std::printf("Start %d: %s\n%s\n", s.start, startOrigin(s).c_str(), progressHeading().c_str());
    });
  };
  hooks.onIteration = [&](const slp::IterationRecord& r) {
    status.setStage("start " + std::to_string(r.start) + ", major " + std::to_string(r.major));
    if (quiet) return;
    status.printAbove([&] {
      std::printf("%s\n", progressLine(r).c_str());
      std::fflush(stdout);
    });
  };
  hooks.onStartEnd = [&](const slp::StartRecord& s) {
    if (quiet) return;
    status.printAbove([&] {
      std::printf("Start %d: %s", s.start, slp::statusWord(s.status));
      if (s.hasPoint && s.status != slp::Status::kFeasible) {
        std::printf(", objective %.12g", s.objective);
      }
      if (!s.message.empty()) std::printf("; %s", s.message.c_str());
      std::printf(" (%d major iteration%s)\n", s.majors, s.majors == 1 ? "" : "s");
    });
  };

  startTimeLimit(options.timeLimit);
  status.start();
  const slp::Result result = slp::solve(problem, solver, settings, hooks);
  status.stop();

  NonlinearRunInfo info;
  info.modelPath = options.model;
  info.timeLimit = options.timeLimit;
  RunResult stop;
  stop.stopSignal = stopSignal();
  stop.timeLimit = options.timeLimit;
  stop.timeLimitReached = stop.stopSignal == 0 && timeLimitReached();
  info.interrupted = stop.stopSignal != 0;
  info.timeLimitReached = stop.timeLimitReached;
  info.stopNote = stopNote(stop);
  if (!quiet) {
    std::string line = nonlinearResultLine(result);
    if (!info.stopNote.empty()) line += "; " + info.stopNote;
    std::printf("%s\n", line.c_str());
  }
  if (result.linearizationFailed) {
    const auto names = vexlin::composeFileNames(options.logDir, solver.inqIntParam("RANKID"));
    std::fprintf(stderr, "%s: the plug-in's report on the subproblem: %s\n", programName(),
                 names.inf.c_str());
  }
  return writeFiles(options, problem, settings, result, info);
}

}  // namespace refhost
