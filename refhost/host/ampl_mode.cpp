#include "ampl_mode.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <sstream>

#include "client_hooks.h"
#include "nonlinear_run.h"
#include "number_text.h"
#include "output_files.h"
#include "plugin_library.h"
#include "readers/nl_reader.h"
#include "run_result.h"
#include "signals.h"
#include "sol_file.h"
#include "solver/rt_solver.h"
#include "solver_parameters.h"
#include "time_limit.h"

#ifndef VEXLIN_HOST_VERSION
#define VEXLIN_HOST_VERSION "unknown"
#endif

namespace refhost {

namespace {

const char* const kName = "vexlin";

int fail(int code, const std::string& message) {
  std::fprintf(stderr, "%s: %s\n", kName, message.c_str());
  return code;
}

struct AmplSettings {
  std::string stub;  // without .nl
  slp::Settings driver;
  int outlev = 0;
  int objno = -1;  // from 1; 0: none (find a feasible point); -1: the file's first
  std::string logDir;
  std::vector<std::pair<std::string, std::string>> params;  // the plug-in's
};

std::string upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// One NAME=VALUE word: the driver's settings and the mode's own first, else a parameter of the
// plug-in (checked once the plug-in is loaded).
bool applyWord(const std::string& word, AmplSettings& s, std::string& error) {
  const std::size_t eq = word.find('=');
  if (eq == std::string::npos || eq == 0) {
    error = "option '" + word + "' is not NAME=VALUE";
    return false;
  }
  const std::string name = word.substr(0, eq), value = word.substr(eq + 1);
  const std::string key = upper(name);
  int number = 0;
  if (key == "OUTLEV") {
    if (!parseInt(value, number) || number < 0) {
      error = "outlev takes 0 or 1, not '" + value + "'";
      return false;
    }
    s.outlev = number;
  } else if (key == "OBJNO") {
    if (!parseInt(value, number) || number < 0) {
      error = "objno takes a whole number of at least 0, not '" + value + "'";
      return false;
    }
    s.objno = number;
  } else if (key == "LOGDIR") {
    s.logDir = value;
  } else if (key == "WANTSOL") {
    // The solution file is always written.
  } else if (!slp::applySetting(s.driver, name, value, error)) {
    if (!error.empty()) return false;
    s.params.emplace_back(key, value);
  }
  return true;
}

void listSettings() {
  std::printf("%s %s settings (vexlin_options, or NAME=VALUE after -AMPL):\n", kName,
              VEXLIN_HOST_VERSION);
  for (const slp::SettingInfo& s : slp::settingsTable()) {
    std::string name = s.name;
    for (char& c : name) c = c == '-' ? '_' : c;
    std::printf("  %-16s %s (default %s)\n", name.c_str(), s.help, s.defaultValue);
  }
  std::printf(
      "  %-16s 1: print a progress line per major iteration, and the plug-in's messages\n"
      "  %-16s (0: they go to messages.txt in the log folder) (default 0)\n",
      "outlev", "");
  std::printf(
      "  %-16s the objective to minimize or maximize, from 1; 0: none, find a point\n"
      "  %-16s within the rows and bounds (default 1)\n",
      "objno", "");
  std::printf(
      "  %-16s keep the plug-in's log, basis and report files in this folder (default:\n"
      "  %-16s a temporary folder, removed at the end)\n",
      "logdir", "");
  std::printf("  and every parameter of the plug-in by its name (vexlin-host --list-params).\n");
}

// The folder of the plug-in's files: the given one, or a fresh one removed at the end.
class LogFolder {
 public:
  bool prepare(const std::string& given, std::string& error) {
    if (!given.empty()) {
      path_ = given;
      return prepareLogFolder(path_, error);
    }
    std::string pattern = (std::filesystem::temp_directory_path() / "vexlin-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
      error = "cannot make a temporary folder for the plug-in's files: " +
              std::string(std::strerror(errno));
      return false;
    }
    path_ = pattern;
    temporary_ = true;
    return true;
  }
  ~LogFolder() {
    std::error_code ec;
    if (temporary_) std::filesystem::remove_all(path_, ec);
  }
  const std::string& path() const { return path_; }
  bool temporary() const { return temporary_; }

 private:
  std::string path_;
  bool temporary_ = false;
};

// The plug-in reports every subproblem it cannot solve on standard error. The driver handles
// those endings itself (a retry with a smaller radius, a confined problem), so a solver that
// AMPL calls would show lines of failures on a run that ends well: unless outlev asks for
// them, they go to a file in the log folder while the model is solved.
class QuietStandardError {
 public:
  QuietStandardError(bool quiet, const std::string& folder) {
    if (!quiet) return;
    std::fflush(stderr);
    const std::string path = (std::filesystem::path(folder) / "messages.txt").string();
    const int file = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (file < 0) return;
    saved_ = ::dup(STDERR_FILENO);
    if (saved_ < 0 || ::dup2(file, STDERR_FILENO) < 0) {
      if (saved_ >= 0) ::close(saved_);
      saved_ = -1;
    }
    ::close(file);
  }
  ~QuietStandardError() {
    if (saved_ < 0) return;
    std::fflush(stderr);
    ::dup2(saved_, STDERR_FILENO);
    ::close(saved_);
  }
  QuietStandardError(const QuietStandardError&) = delete;
  QuietStandardError& operator=(const QuietStandardError&) = delete;

 private:
  int saved_ = -1;
};

bool setParameters(const AmplSettings& s, RTSolver& solver, const std::string& logDir,
                   std::string& error) {
  for (const auto& [name, value] : s.params) {
    if (solver.validParam(name.c_str()) == RTSolver::invalidParam) {
      error = "unknown option '" + name +
              "' (vexlin -= lists the settings; every parameter of "
              "the plug-in is one too)";
      return false;
    }
    if (!setParameter(solver, name, value, error)) return false;
  }
  return applyNonlinearDefaults(s.params, solver, error) &&
         setParameter(solver, "LOGDIR", logDir, error);
}

void registerStop(const PluginLibrary& plugin) {
  static ClientModule module;  // the plug-in keeps a pointer to its object until the end
  std::string error;
  if (module.load(error) && plugin.registerStop(module.stopObject())) installStopSignals();
}

std::string number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.10g", value);
  return text;
}

}  // namespace

bool isAmplInvocation(int argc, const char* const* argv) {
  if (argc == 2 && (std::strcmp(argv[1], "-=") == 0 || std::strcmp(argv[1], "-v") == 0)) {
    return true;
  }
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "-AMPL") == 0) return true;
  }
  return false;
}

std::vector<std::string> optionWords(const std::string& text) {
  std::vector<std::string> words;
  std::istringstream in(text);
  std::string word;
  while (in >> word) words.push_back(word);
  return words;
}

int solveResultNumber(const slp::Result& result, double feasibilityTol) {
  const bool feasible = result.hasPoint && result.violation <= feasibilityTol;
  switch (result.status) {
    case slp::Status::kLocallyOptimal:
    case slp::Status::kFeasible:
      return 0;
    case slp::Status::kInfeasible:
      return 200;
    case slp::Status::kUnbounded:
      return 300;
    case slp::Status::kStopped:
      return feasible ? 401 : 471;
    case slp::Status::kLimit:
      if (result.reason == "time") return feasible ? 402 : 472;
      if (result.reason == "iterations") return feasible ? 403 : 473;
      // A run off to infinity at feasible points while the objective levels off.
      if (result.reason == "run-off") return 410;
      return feasible ? 400 : 470;
    case slp::Status::kFailed:
      break;
  }
  return 500;
}

std::string amplMessage(const slp::Result& result) {
  std::string text =
      std::string(kName) + " " + VEXLIN_HOST_VERSION + ": " + slp::statusWord(result.status);
  if (!result.message.empty()) text += " (" + result.message + ")";
  // A feasibility problem has no objective to state.
  if (result.hasPoint && result.status == slp::Status::kFeasible) {
    text += ", largest violation " + number(result.violation);
  } else if (result.hasPoint) {
    text += ", objective " + number(result.objective);
    if (result.status != slp::Status::kLocallyOptimal) {
      text += ", largest violation " + number(result.violation);
    }
  }
  // A model whose bounds admit no point ends before any start.
  if (result.starts.empty()) return text;
  char totals[160];
  std::snprintf(totals, sizeof totals, "; start %d of %zu, %d major iteration%s, %d LP iterations",
                result.bestStart, result.starts.size(), result.majors,
                result.majors == 1 ? "" : "s", result.lpIterations);
  return text + totals;
}

int runAmpl(int argc, const char* const* argv) {
  if (argc == 2 && std::strcmp(argv[1], "-v") == 0) {
    std::printf("%s %s\n", kName, VEXLIN_HOST_VERSION);
    return 0;
  }
  if (argc == 2 && std::strcmp(argv[1], "-=") == 0) {
    listSettings();
    return 0;
  }
  AmplSettings settings;
  std::string error;
  std::vector<std::string> words;
  if (const char* env = std::getenv("vexlin_options")) words = optionWords(env);
  bool afterAmpl = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "-AMPL") {
      afterAmpl = true;
    } else if (afterAmpl || (!settings.stub.empty() && arg.find('=') != std::string::npos)) {
      words.push_back(arg);
    } else if (settings.stub.empty() && !arg.empty() && arg[0] != '-') {
      settings.stub = arg;
    } else {
      return fail(kExitUsage, "unexpected argument '" + arg + "' (usage: vexlin STUB -AMPL)");
    }
  }
  if (settings.stub.empty()) return fail(kExitUsage, "no STUB given (usage: vexlin STUB -AMPL)");
  for (const std::string& word : words) {
    if (!applyWord(word, settings, error)) return fail(kExitUsage, error);
  }
  std::string stub = settings.stub;
  if (stub.size() > 3 && stub.compare(stub.size() - 3, 3, ".nl") == 0) {
    stub.resize(stub.size() - 3);
  }
  const std::string nlPath = stub + ".nl", solPath = stub + ".sol";

  NlSolHeader header;
  if (!readNlSolHeader(nlPath, header, error)) return fail(kExitUsage, error);
  if (!checkOutputFile("the solution file", solPath, error)) return fail(kExitUsage, error);
  LogFolder logs;
  if (!logs.prepare(settings.logDir, error)) return fail(kExitUsage, error);
  PluginLibrary plugin;
  if (!plugin.load(defaultPluginPath(), error) || !plugin.init(error)) {
    return fail(kExitPluginFailure, error);
  }
  if (!setParameters(settings, *plugin.solver(), logs.path(), error)) {
    return fail(kExitUsage, error);
  }
  NlOptions nlOptions;
  nlOptions.objective = settings.objno > 0    ? settings.objno
                        : settings.objno == 0 ? kNoObjective
                        : header.numObjs > 1  ? 1
                                              : 0;
  std::unique_ptr<NlModel> model = readNl(nlPath, error, nlOptions);
  if (model == nullptr) return fail(kExitUsage, error);
  if (static_cast<int>(model->variables().size()) != header.numVars ||
      static_cast<int>(model->rows().size()) != header.numCons) {
    return fail(kExitUsage, nlPath + ": the model's sizes differ from its header's");
  }

  registerStop(plugin);
  slp::Hooks hooks;
  hooks.stopRequested = [] { return stopSignal() != 0; };
  if (settings.outlev > 0) {
    std::printf("%s\n", nonlinearModelLine(*model).c_str());
    hooks.onStartBegin = [](const slp::StartRecord& s) {
      std::printf("Start %d\n%s\n", s.start, progressHeading().c_str());
    };
    hooks.onIteration = [](const slp::IterationRecord& r) {
      std::printf("%s\n", progressLine(r).c_str());
      std::fflush(stdout);
    };
  }
  startTimeLimit(std::isfinite(settings.driver.timeLimit) ? settings.driver.timeLimit : 0.0);
  slp::Result result;
  {
    const QuietStandardError quiet(settings.outlev == 0, logs.path());
    result = slp::solve(*model, *plugin.solver(), settings.driver, hooks);
  }

  SolContent content;
  content.message = amplMessage(result);
  // The report file the message names goes with the temporary folder.
  if (result.linearizationFailed && logs.temporary()) {
    content.message += " (logdir=DIR keeps the plug-in's files)";
  }
  // The objective used, from 0; -1 for none.
  content.objno = nlOptions.objective > 0               ? nlOptions.objective - 1
                  : nlOptions.objective == kNoObjective ? -1
                                                        : 0;
  content.solveResult = solveResultNumber(result, settings.driver.feasibilityTol);
  if (result.hasPoint) {
    content.primals = result.x;
    content.duals = result.multipliers;
  }
  if (!writeSolFile(solPath, header, content, error)) return fail(kExitUsage, error);
  std::printf("%s\n", content.message.c_str());
  return 0;
}

}  // namespace refhost
