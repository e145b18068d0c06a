// libcpxcoin.so: the optimizer's callable interface over COIN-OR CLP (LP) and CBC (MIP).
//
// What CLP and CBC do that this library works around:
// - CLP's infinity is COIN_DBL_MAX. Bounds and right-hand sides at or beyond 1e20 are mapped
//   to it on the way in and back to 1e20 on the way out; passed as 1e20 they count as finite.
// - A ranged row with a range of 1e20 or more bounds nothing: it becomes a free row.
// - ClpSimplex::initialSolve installs a SIGINT handler unless special option 2 is set to 1;
//   every model sets it, since a library must leave the process's signals alone.
// - Presolve discards a starting basis, so a read basis (ADVIND 1 or 2) solves without
//   presolve.
// - status() 0 with secondary status 2, 3 or 4 means the unscaled solution has primal or dual
//   infeasibilities: reported as optimal with infeasibilities (5).
// - Stopping: CLP is stopped from a ClpEventHandler (endOfIteration), CBC from a
//   CbcEventHandler (node). Stopping CBC from its LP solver's handler leaves CBC with a wrong
//   status. Event handlers are cloned, so their state lives in the problem object.
// - Output: CLP and CBC print through CoinMessageHandler; both handlers are replaced by ones
//   that forward lines to the log channel. CBC's log levels stay at 1 or less (higher levels
//   print node and strong-branching lines to stdout directly), and CglClique's own reports are
//   switched off.
// - CbcMain0/1 keep global state and print to stdout: CbcModel is driven directly instead.
// - CbcModel::setBreakEven(0.0) aborts the process; values are validated before they reach CBC.
// - Without a solution CbcModel::getObjValue() is +-1e50: the solution count decides.
// - The fixed MILP is an LP with every integer column fixed at round(x*) and marked continuous.
// - unboundedRay() / infeasibilityRay() return arrays the caller deletes with delete[].
// - COIN's basis reader silently ignores a file whose names do not match, and its MPS writers
//   emit no integer markers, no OBJSENSE and wrong maximization problems: both file formats
//   have their own reader and writer here.
// - Duals: CLP's row duals and reduced costs are in the user's objective sense, dj = c - A'pi,
//   for minimization and maximization alike.
#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "optimizer/cpx.h"
#include "optimizer/cpx_param_ranges.h"

class ClpSimplex;

namespace cpxcoin {
struct Conflict;
class LogChannelHandler;
}

struct cpx_channel {
  cpx_env* env = nullptr;
  struct Destination {
    void* handle;
    cpx_msgfunc function;
  };
  std::vector<Destination> destinations;
};

struct cpx_file {
  FILE* stream = nullptr;
  // Environments writing to this file; closing it detaches them rather than leave them
  // pointing at a closed file.
  std::vector<cpx_env*> users;
};

struct cpx_env {
  cpx_env();
  ~cpx_env();
  cpx_channel channels[4];  // results, warning, error, log
  cpx_file* logFile = nullptr;
  double params[cpxparams::kNumRanges];
  cpx_lpcallback callback = nullptr;
  void* callbackHandle = nullptr;
};

namespace cpxcoin {

enum Channel { kResults = 0, kWarning = 1, kError = 2, kLog = 3 };

/// The problem as it was loaded, in the interface's own conventions (infinity 1e20, senses).
struct ProblemData {
  int ncols = 0;
  int nrows = 0;
  int objsense = 1;  // 1 minimize, -1 maximize
  std::vector<double> obj, lb, ub;
  std::vector<double> rowLower, rowUpper;  // the row activity's bounds, +-1e20 for none
  std::vector<char> sense;
  std::vector<double> rhs, rngval;
  std::vector<int> start, index;  // column-major, start has ncols + 1 entries
  std::vector<double> value;
  std::vector<std::string> colNames, rowNames;
  std::vector<char> ctype;  // empty: continuous problem
  struct Sos {
    int type = 1;
    std::vector<int> members;
    std::vector<double> weights;
  };
  std::vector<Sos> sos;
};

/// Starting basis read from a file: CLP's status codes per column and per row.
struct Basis {
  std::vector<unsigned char> colStatus, rowStatus;
};

/// What the last optimization produced.
struct Result {
  int stat = 0;
  int itcnt = 0;
  bool hasSolution = false;
  double objval = 0.0;
  std::vector<double> x, pi, slack, dj;
};

}  // namespace cpxcoin

struct cpx_lp {
  cpx_lp();
  ~cpx_lp();
  cpx_env* env = nullptr;
  std::string name;
  int probType = CPXPROB_LP;
  cpxcoin::ProblemData data;
  std::unique_ptr<cpxcoin::Basis> startBasis;
  cpxcoin::Result result;
  // Declared before the model: CLP keeps a pointer to it for as long as the model lives.
  std::unique_ptr<cpxcoin::LogChannelHandler> handler;
  std::vector<double> incumbent;  // integer solution of the last MIP optimization
  // The CLP model of the last LP optimization (for a MIP, the fixed LP), kept with its final
  // factorization for the diagnosis.
  std::unique_ptr<ClpSimplex> model;
  std::unique_ptr<cpxcoin::Conflict> conflict;
};

namespace cpxcoin {

constexpr double kInf = CPX_INFBOUND;

/// Error codes beyond the ones the interface header names.
constexpr int kErrNotForMip = 1017;
constexpr int kErrArrayTooLong = 1207;
constexpr int kErrBadSense = 1102;
constexpr int kErrBadType = 3006;
constexpr int kErrColIndexRange = 1201;
constexpr int kErrRowIndexRange = 1203;
constexpr int kErrBadNumber = 1104;
constexpr int kErrBoundsOrder = 1105;
constexpr int kErrFailOpenRead = 1423;
constexpr int kErrFailOpenWrite = 1422;
constexpr int kErrBadFileType = 1424;
constexpr int kErrBasisMismatch = 1550;
constexpr int kErrNotMip = 3003;
constexpr int kErrNoIncumbent = 3014;
constexpr int kErrBadSos = 3015;
constexpr int kErrOptimizer = 1300;
constexpr int kErrNoQuality = 1262;

/// The text of `code`, or null for a code the library does not know.
const char* errorText(int code);

/// Sends `text` to the environment's log file and to the channel's destinations.
void send(cpx_env* env, Channel channel, const std::string& text);
/// Formats like printf, at most 1023 characters.
std::string format(const char* fmt, ...) CPX_PRINTF_LIKE(1, 2);
/// Stops the environment writing to its log file.
void detachLogFile(cpx_env* env);
/// Reports an error on the error channel and returns its code.
int fail(cpx_env* env, int code, const std::string& detail);

/// Parameter value by id (the default when the id is unknown).
double param(const cpx_env* env, int id);
inline int intParam(const cpx_env* env, int id) { return static_cast<int>(param(env, id)); }

/// The CLP model of `data` (infinities mapped to COIN_DBL_MAX), with its names.
std::unique_ptr<ClpSimplex> buildClpModel(const ProblemData& data);

/// Writes on the log channel which settings differing from their defaults have no effect in
/// this library for a `mip` or an LP optimization.
void noteIneffectiveParams(cpx_env* env, bool mip);

/// The summary line of an optimization on the results channel.
void reportSummary(cpx_env* env, const char* kind, const cpx_lp* lp, double seconds,
                   bool startBasis);

/// Runs an optimization, turning every exception into an error code on the error channel.
int guarded(cpx_env* env, int (*body)(cpx_env*, cpx_lp*), cpx_lp* lp);

bool validHandles(const cpx_env* env, const cpx_lp* lp);

/// Forgets the last optimization's results, model and conflict.
void resetResults(cpx_lp* lp);

}  // namespace cpxcoin
