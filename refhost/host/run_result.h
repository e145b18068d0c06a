// What a run of vexlin-host ended with, and the files that report it.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "refhost/host_model.h"
#include "refhost/major_iteration.h"

namespace refhost {

/// Exit codes of vexlin-host.
enum ExitCode { kExitOptimal = 0, kExitNotOptimal = 1, kExitUsage = 2, kExitPluginFailure = 3 };

struct RunResult {
  std::string modelPath;
  int majorIterations = 0;        // major iterations run
  long long lpIterations = 0;     // summed over all of them
  bool lpIterationsKnown = true;  // every one reported its count
  IterationReport last;           // the last one's report
  /// Every report, in order, only when the run keeps them for the result file: a run without
  /// it holds the same memory after a million major iterations as after one.
  std::vector<IterationReport> history;
  int stopSignal = 0;      // the signal that asked the optimizer to stop, 0 for none
  double timeLimit = 0.0;  // seconds; 0 without a limit
  bool timeLimitReached = false;
  double seconds = 0.0;
};

/// Counts a finished major iteration into the run; keeps its report when `keep`.
void recordIteration(RunResult& result, const IterationReport& report, bool keep);

/// The word for an iteration's end: "optimal", "infeasible or unbounded", "limit", "stopped",
/// "no model", "failed", "refused by the optimizer" when the optimizer reported an error and no
/// status, or for the plug-in's other outcome the name of the optimizer's status ("unbounded"),
/// else "unknown status".
std::string statusWord(const IterationReport& report);
/// The iteration ended with the plug-in's other outcome and an optimizer status the host names.
bool namesOptimizerStatus(const IterationReport& report);
/// The iteration ended, not optimal, with no optimizer status and an optimizer error: the
/// optimizer refused the model (an input error) or failed on it.
bool refusedByOptimizer(const IterationReport& report);
/// What the optimizer did, for a refused iteration: "refused the model: Error 1105: ...".
std::string refusal(const IterationReport& report);
/// The exit code for an iteration's end.
int exitCodeFor(const IterationReport& report);
/// The host values hold a solution: only after an optimal end. At a limit they are the point
/// where the optimizer stopped (often infeasible, its objective past the optimum), after a stop
/// the point the iteration started from.
bool hasSolution(const IterationReport& report);
/// The LP iterations of all major iterations; none when one of them did not report its count.
std::optional<long long> totalLpIterations(const RunResult& result);
/// Why the host asked the optimizer to stop ("time limit of 5 s reached", "stopped by
/// SIGTERM"), or "".
std::string stopNote(const RunResult& result);

/// Writes the result as JSON, with one entry per kept report; false with a one-line reason.
bool writeResultJson(const std::string& path, const RunResult& result, const HostModel& model,
                     std::string& error);
/// Writes one row per variable and per equation as CSV; false with a one-line reason. Only for
/// a result with a solution (see writeSolutionOrSayWhyNot in the program).
bool writeSolutionCsv(const std::string& path, const HostModel& model, std::string& error);

/// Text escaped for a JSON string (without the quotes).
std::string jsonEscape(const std::string& text);
/// A number as JSON writes it, exactly (null for one that is not finite).
std::string jsonNumber(double value);
/// Writes `text` as the whole of the file at `path`; false with a one-line reason.
bool writeTextFile(const std::string& path, const std::string& text, std::string& error);
/// A CSV field, quoted when it holds a comma, a quote or a line break.
std::string csvField(std::string_view text);

}  // namespace refhost
