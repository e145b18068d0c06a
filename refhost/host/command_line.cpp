#include "command_line.h"

#include <algorithm>

#include "number_text.h"
#include "readers/nl_reader.h"

namespace refhost {

namespace {

bool parseCount(const std::string& text, int& value) {
  int v = 0;
  if (!parseInt(text, v) || v < 1) return false;
  value = v;
  return true;
}

// The driver's settings, by their option names ("--max-major"); --time-limit is the run's own.
bool isDriverSetting(const std::string& name) {
  for (const slp::SettingInfo& s : slp::settingsTable()) {
    if (name == std::string("--") + s.name && name != "--time-limit") return true;
  }
  return false;
}

// Options that take a value accept "--name VALUE" and "--name=VALUE".
bool takesValue(const std::string& name) {
  return name == "--plugin" || name == "--logdir" || name == "--param" ||
         name == "--major-iterations" || name == "--time-limit" || name == "--result" ||
         name == "--solution" || name == "--objective" || name == "--plot" || isDriverSetting(name);
}

bool applyValue(const std::string& name, const std::string& value, Options& options,
                std::string& error) {
  if (name == "--plugin") {
    options.plugin = value;
  } else if (name == "--logdir") {
    options.logDir = value;
  } else if (name == "--result") {
    options.resultFile = value;
  } else if (name == "--solution") {
    options.solutionFile = value;
  } else if (name == "--objective") {
    int number = 0;
    if (!parseInt(value, number) || number < 0) {
      error = "--objective takes a whole number of at least 0, not '" + value + "'";
      return false;
    }
    options.objective = number > 0 ? number : kNoObjective;
  } else if (name == "--major-iterations") {
    if (!parseCount(value, options.majorIterations)) {
      error = "--major-iterations takes a whole number of at least 1, not '" + value + "'";
      return false;
    }
  } else if (name == "--plot") {
    options.plotFile = value;
  } else if (isDriverSetting(name)) {
    if (!slp::applySetting(options.driver, name.substr(2), value, error)) {
      error = "--" + error;
      return false;
    }
  } else if (name == "--time-limit") {
    if (!parseReal(value, options.timeLimit) || options.timeLimit <= 0.0) {
      error = "--time-limit takes a number of seconds above 0, not '" + value + "'";
      return false;
    }
  } else {  // --param
    const std::size_t eq = value.find('=');
    if (eq == std::string::npos || eq == 0) {
      error = "--param takes NAME=VALUE, not '" + value + "'";
      return false;
    }
    // LOGDIR is the folder the host prepares: the same setting as --logdir, the last one wins.
    if (value.substr(0, eq) == "LOGDIR") {
      options.logDir = value.substr(eq + 1);
    } else {
      options.params.emplace_back(value.substr(0, eq), value.substr(eq + 1));
    }
  }
  if (value.empty() && name != "--param") {
    error = name + " takes a non-empty value";
    return false;
  }
  return true;
}

bool applyFlag(const std::string& arg, Options& options) {
  if (arg == "-h" || arg == "--help") {
    options.help = true;
  } else if (arg == "-V" || arg == "--version") {
    options.version = true;
  } else if (arg == "--list-params") {
    options.listParams = true;
  } else if (arg == "-q" || arg == "--quiet") {
    options.quiet = true;
  } else if (arg == "-v" || arg == "--verbose") {
    options.verbose = true;
  } else {
    return false;
  }
  return true;
}

}  // namespace

bool parseCommandLine(int argc, const char* const* argv, Options& options, std::string& error) {
  bool onlyOperands = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (onlyOperands || arg == "-" || arg.empty() || arg[0] != '-') {
      if (!options.model.empty()) {
        error = "more than one model given ('" + options.model + "' and '" + arg + "')";
        return false;
      }
      options.model = arg;
      continue;
    }
    if (arg == "--") {
      onlyOperands = true;
      continue;
    }
    if (applyFlag(arg, options)) continue;
    const std::size_t eq = arg.find('=');
    const std::string name = arg.substr(0, eq);
    if (!takesValue(name)) {
      error = "unknown option '" + arg + "'";
      return false;
    }
    std::string value;
    if (eq != std::string::npos) {
      value = arg.substr(eq + 1);
    } else if (i + 1 < argc) {
      value = argv[++i];
    } else {
      error = name + " needs a value";
      return false;
    }
    if (!applyValue(name, value, options, error)) return false;
  }
  if (options.quiet && options.verbose) {
    error = "-q and -v exclude each other";
    return false;
  }
  if (!options.help && !options.version && !options.listParams && options.model.empty()) {
    error = "no model given";
    return false;
  }
  return true;
}

std::string driverUsageText() {
  std::string text;
  for (const slp::SettingInfo& s : slp::settingsTable()) {
    if (std::string(s.name) == "time-limit") continue;
    std::string head = std::string("      --") + s.name + " " + s.valueName;
    head.resize(std::max<std::size_t>(head.size() + 1, 27), ' ');
    std::string help = std::string(s.help) + " (default " + s.defaultValue + ")";
    // Wrapped at 94 columns under the option's text.
    std::string line = head;
    std::size_t start = 0;
    while (start < help.size()) {
      const std::size_t room = 94 - line.size();
      std::size_t end = help.size() - start <= room ? help.size() : help.rfind(' ', start + room);
      if (end == std::string::npos || end <= start) end = std::min(help.size(), start + room);
      text += line + help.substr(start, end - start) + "\n";
      start = end + (end < help.size() && help[end] == ' ' ? 1 : 0);
      line = std::string(27, ' ');
    }
  }
  return text;
}

std::string usageText() {
  return R"(Usage: vexlin-host [options] MODEL
       vexlin STUB -AMPL [NAME=VALUE ...]
Solves a model through the vexlin solver plug-in: a linear or mixed-integer model in MPS format
(MODEL.mps) or LP format (MODEL.lp) in one major iteration, or a model in AMPL's .nl format
(MODEL.nl, text or binary, with the names of MODEL.row and MODEL.col when present): a linear one
in one major iteration, a nonlinear one by successive linear programming, one subproblem per
major iteration. Each file may be gzip-compressed (.gz). With -AMPL it acts as a solver for
AMPL and the tools that call solvers as AMPL does: it reads STUB.nl and writes STUB.sol, taking
its settings from the environment variable vexlin_options and the words after -AMPL.

Options:
  -h, --help               show this help and exit
  -V, --version            show the versions of this program and of the plug-in, and exit
      --plugin PATH        the plug-in library to load (default: libvexlin.so beside this
                           program, else in the library folder of its installation)
      --logdir DIR         folder of the plug-in's log, basis, report and model files
                           (default: the current folder; created when missing)
      --param NAME=VALUE   set a solver parameter; repeatable; see --list-params
      --list-params        list the solver parameters (name, kind, index, value) after any
                           --param, and exit unless a MODEL is given
      --major-iterations N solve the model N times on one solver object (default 1); with
                           --param WSTART=1 each later iteration starts from the last basis
      --time-limit SECONDS stop the optimizer after this long (the whole run, every major
                           iteration); the run ends as after Ctrl-C
      --objective N        the objective of a .nl model that has several (from 1); 0:
                           none, find a point within the rows and bounds
      --result FILE        write the result as JSON
      --solution FILE      write variables (name, value, reduced cost) and equations (name,
                           activity, multiplier) as CSV; only an optimal run writes it
  -q, --quiet              print nothing but errors and warnings (no progress, no status
                           line)
  -v, --verbose            also print the optimizer's messages

Nonlinear models (successive linear programming; WSTART is 1 and MAXNODE 1000 unless --param
sets them):
      --plot FILE.svg      write a convergence chart: objective, largest violation and KKT
                           residual against the major iteration
)" + driverUsageText() +
         R"(
Exit status: 0 optimal (for a nonlinear model: locally optimal), 1 infeasible, unbounded,
stopped or at a limit, 2 usage or input error, 3 plug-in failure. Ctrl-C or SIGTERM asks the
optimizer to stop and the run ends with what it has (exit status 1); a second one ends the
process at once (130 after Ctrl-C, 143 after SIGTERM).
)";
}

}  // namespace refhost
