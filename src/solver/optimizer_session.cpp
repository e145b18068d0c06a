// The optimizer side of one major iteration: a fresh environment and problem, the file names,
// the message routing to the log file and the client, the stop callback and the banner; after
// the load, the version line and the optional model dump. CleanUp closes all of it at the end of
// the same third call, so only the log file itself outlives the iteration (it is appended to).
#include <algorithm>
#include <cstdio>

#include "callbacks/client_callbacks.h"
#include "solver/file_names.h"
#include "solver/tzmcplex.h"

namespace {

constexpr int kErrorTextSize = 1024;
constexpr const char* kProblemName = "molv";
constexpr const char* kBanner = "\n ======= Starting Major Iteration ======= \n";

// The optimizer's text for a status on standard error; nothing when it has none.
void writeOptimizerText(cpx_env* env, int status) {
  char text[kErrorTextSize] = "";
  if (CPXgeterrorstring(env, status, text) != nullptr) std::fprintf(stderr, "%s", text);
}

std::string logDirectory(const vexlin::ParameterBlock& params) {
  // Held in a fixed block; never read past it, terminated or not.
  const char* end = std::find(params.logDir, params.logDir + sizeof params.logDir, '\0');
  return std::string(params.logDir, end);
}

}  // namespace

bool TZMCplex::openOptimizer() {
  int status = 0;
  env = CPXopenCPLEX(&status);
  if (env == nullptr) {
    std::fprintf(stderr, "Could not open CPLEX environment.\n");
    writeOptimizerText(nullptr, status);
    return false;
  }
  const int check = CPXsetintparam(env, CPX_PARAM_DATACHECK, 1);
  if (check != 0) std::fprintf(stderr, "Failure to turn on data checking, error %d.\n", check);
  lp = CPXcreateprob(env, &status, kProblemName);
  // Without a problem the later calls fail one by one and the status decides the outcome.
  if (lp == nullptr) std::fprintf(stderr, "Failed to create LP problem.\n");
  SetCurrentSolver(this);
  return true;
}

void TZMCplex::openLogging() {
  const vexlin::IterationFileNames names =
      vexlin::composeFileNames(logDirectory(params), intValue(vexlin::IntParam::RANKID));
  baseFileName = names.base;
  infFileName = names.inf;
  logFileName = names.log;
  basisFileName = names.basis;

  const int channels =
      CPXgetchannels(env, &resultsChannel, &warningChannel, &errorChannel, &logChannel);
  if (channels != 0) {
    std::fprintf(stderr, "Could not get standard channels.\n");
    writeOptimizerText(env, channels);
  }
  // A log file that cannot be opened (say, a missing directory) is not reported.
  logFile = CPXfopen(logFileName.c_str(), "a");
  CPXsetlogfile(env, logFile);
  CPXsetlpcallbackfunc(env, CplexLpCallback, nullptr);
  // Log, warning and error carry the function twice, so the client hears them twice.
  CPXaddfuncdest(env, logChannel, logFile, CplexMessageFunction);
  CPXaddfuncdest(env, warningChannel, logFile, CplexMessageFunction);
  CPXaddfuncdest(env, errorChannel, logFile, CplexMessageFunction);
  CPXaddfuncdest(env, logChannel, nullptr, CplexMessageFunction);
  CPXaddfuncdest(env, warningChannel, nullptr, CplexMessageFunction);
  CPXaddfuncdest(env, errorChannel, nullptr, CplexMessageFunction);
  CPXaddfuncdest(env, resultsChannel, nullptr, CplexMessageFunction);

  messageText = kBanner;
  CPXmsg(logChannel, "%s", messageText.c_str());
}

void TZMCplex::afterLoad() {
  const char* version = CPXversion(env);
  messageText = "CPLEX version ";
  messageText += version != nullptr ? version : "";
  messageText += "\n";
  CPXmsg(logChannel, "%s", messageText.c_str());

  ++solveCount;
  const int report = intValue(vexlin::IntParam::REPORT);
  if (report <= 0) return;
  mpsFileName = vexlin::composeMpsFileName(logDirectory(params), intValue(vexlin::IntParam::RANKID),
                                           solveCount);
  CPXwriteprob(env, lp, mpsFileName.c_str(), "MPS");
  // 1 asks for one dump; a larger value for one in every major iteration.
  if (report == 1) params.intValues[static_cast<int>(vexlin::IntParam::REPORT)] = 0;
}
