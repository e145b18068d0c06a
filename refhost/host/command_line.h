// The command line of vexlin-host, parsed into options.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "refhost/slp.h"

namespace refhost {

struct Options {
  bool help = false;
  bool version = false;
  bool listParams = false;
  bool quiet = false;
  bool verbose = false;
  std::string plugin;        // empty: the default search
  std::string logDir = ".";  // --logdir or --param LOGDIR=, the last given
  // NAME, VALUE in command-line order, LOGDIR excepted.
  std::vector<std::pair<std::string, std::string>> params;
  int majorIterations = 1;
  double timeLimit = 0.0;  // seconds for the whole run; 0: none
  int objective = 0;       // --objective: of a .nl model with several, from 1; or kNoObjective
  std::string resultFile;
  std::string solutionFile;
  std::string model;
  // A nonlinear model's run: the driver's settings (--max-major, ..., --starts) and --plot.
  slp::Settings driver;
  std::string plotFile;
};

/// Parses argv. On a usage error returns false with a one-line reason in `error`.
bool parseCommandLine(int argc, const char* const* argv, Options& options, std::string& error);

/// The --help text.
std::string usageText();
/// The driver's part of it, one option per setting with its default.
std::string driverUsageText();

}  // namespace refhost
