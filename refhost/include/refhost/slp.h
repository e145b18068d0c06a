// The successive-linear-programming driver: it solves a nonlinear (or mixed-integer nonlinear)
// problem by major iterations, each handing the linearization at the current point, with
// elastic variables and a trust region, to the plug-in's solver through the host's providers.
// docs/slp.md describes the method and the choice of every rule and default.
#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "refhost/nonlinear_problem.h"

class RTMILSolver;

namespace refhost::slp {

struct Settings {
  int maxMajor = 300;            // major iterations of one start
  double feasibilityTol = 1e-6;  // largest absolute row violation of a solution
  double optimalityTol = 1e-6;   // largest scaled KKT residual of a locally optimal point
  double trustRegion = 1.0;      // initial radius, in each variable's scale max(1, |x_j|)
  int starts = 0;                // 0: automatic (several for a model that solves in seconds)
  std::uint64_t seed = 1;        // of the perturbed starts
  double timeLimit = std::numeric_limits<double>::infinity();  // seconds of the whole run
  bool elastic = true;   // elastic variables on the nonlinear rows
  bool endPhase = true;  // equality-constrained steps near a non-vertex optimum
  double penalty = 0.0;  // initial penalty weight; 0: from the objective's gradient
};

/// One setting as --help, vexlin_options and the result file show it.
struct SettingInfo {
  const char* name;          // command-line spelling without the dashes: "max-major"
  const char* valueName;     // "N", "TOL", ...
  const char* defaultValue;  // as --help prints it
  const char* help;
};
const std::vector<SettingInfo>& settingsTable();
/// Sets one setting by its name ("max-major"; '_' stands for '-', case does not matter).
/// False with a one-line reason for an unknown name or a value out of range; an unknown
/// name leaves `error` empty so that a caller can try the name elsewhere.
bool applySetting(Settings& settings, const std::string& name, const std::string& value,
                  std::string& error);
/// Every setting with its current value, in the table's order.
std::vector<std::pair<std::string, std::string>> settingValues(const Settings& settings);

/// kFeasible ends a model without an objective (none in the file, or none chosen: any point
/// within the rows and bounds is a solution) at the first point within the tolerance.
enum class Status {
  kLocallyOptimal,
  kInfeasible,
  kUnbounded,
  kLimit,
  kStopped,
  kFailed,
  kFeasible
};
/// "locally optimal", "infeasible", "unbounded", "limit", "stopped", "failed", "feasible".
const char* statusWord(Status status);

/// What one major iteration did. The point figures are those of the point the iteration
/// ended at (the new point when its step was accepted, the old one otherwise).
struct IterationRecord {
  int start = 1;
  int major = 0;
  double objective = 0.0;  // in the model's own sense
  double violation = 0.0;  // largest absolute row violation
  double kkt = 0.0;        // scaled stationarity residual; NaN before any multipliers
  double radius = 0.0;     // trust radius used by the iteration's subproblems
  double penalty = 0.0;    // penalty weight of its last subproblem
  bool accepted = false;
  std::string step;  // "lp", "eqp", "soc" (the kind of step tried or taken)
  int lps = 0;       // subproblems solved through the plug-in
  int lpIterations = 0;
  double seconds = 0.0;  // since the run began
};

struct StartRecord {
  int start = 1;
  std::string origin;  // "given", "given, radius 0.1", "perturbed"
  double radius = 0.0;
  Status status = Status::kFailed;
  std::string message;
  bool hasPoint = false;
  double objective = 0.0, violation = 0.0, kkt = 0.0;
  int majors = 0, lps = 0, lpIterations = 0;
  double seconds = 0.0;
};

struct Result {
  Status status = Status::kFailed;
  std::string reason;     // of a limit or failure: "iterations", "time", "trust region", ...
  std::string message;    // one line for people
  bool hasPoint = false;  // x below is a point the run evaluated
  std::vector<double> x;
  std::vector<double> rowValues;
  /// Row multipliers as the modelling tools report duals: the change of the objective per
  /// unit change of the row's bound, in the model's own sense.
  std::vector<double> multipliers;
  /// Bound multipliers per variable (the objective's gradient less the rows' part), same sense.
  std::vector<double> reducedCosts;
  double objective = 0.0, violation = 0.0, kkt = 0.0;
  int bestStart = 0;
  bool linearizationFailed = false;  // the plug-in found a subproblem infeasible or unbounded
  std::vector<StartRecord> starts;
  std::vector<IterationRecord> history;
  int majors = 0, lps = 0, lpIterations = 0;
  double seconds = 0.0;
  double lpSeconds = 0.0;  // of `seconds`, within the plug-in's major iterations
};

struct Hooks {
  std::function<bool()> stopRequested;                      // Ctrl-C or the like
  std::function<void(const IterationRecord&)> onIteration;  // after every major iteration
  std::function<void(const StartRecord&)> onStartBegin;
  std::function<void(const StartRecord&)> onStartEnd;
};

/// Solves `problem` through `solver` (the plug-in's, with its parameters already set). The
/// solver's convergence summary and set provider are set and cleared here.
Result solve(NonlinearProblem& problem, RTMILSolver& solver, const Settings& settings,
             const Hooks& hooks = {});

}  // namespace refhost::slp
