// libcpxcoin.so: the optimizer's callable interface over COIN-OR CLP (LP) and CBC (MIP).
//
// What CLP and CBC do that this library works around:
// - Infinity: CLP's is COIN_DBL_MAX. Bounds and right-hand sides at or beyond 1e20 are mapped
//   to it on the way in; passed as 1e20 they would count as finite. A ranged row whose range
//   is 1e20 or more bounds nothing and is loaded as a free row.
// - Settings: at the interface's defaults CLP and CBC run as the clp and cbc commands run them
//   (parameters.cpp has the whole table). EPMRK and CLP's pivot tolerance mean the same, but
//   their defaults are 0.01 and 0.1: CLP gets ten times EPMRK (at most 0.99). Passed unchanged,
//   0.01 cost up to 11% more iterations on Netlib and accuracy on ill-conditioned models.
//   ClpSimplex's own perturbation default (100: only when stalling) is not the command's (50:
//   degenerate costs perturbed from the start of the dual): 50 is used, and PERIND 1 can ask
//   CLP for nothing more. EPOPT and EPRHS are CLP's dual and primal tolerances as they stand
//   (1e-6; the commands' 1e-7 changed no iteration count and no optimum on Netlib). With these,
//   every Netlib LP takes the clp command's iterations exactly.
// - Signals: ClpSimplex::initialSolve installs a SIGINT handler unless solve option 2 is 1;
//   every CLP run here sets it, CBC's LP solver included.
// - Presolve discards a starting basis: with a basis from a file (or the previous run) and
//   ADVIND 1 or 2 the run goes without presolve.
// - Status: status() 0 with secondary status 2, 3 or 4 means the unscaled solution is
//   infeasible (optimal with infeasibilities, 5); 1 with secondary 1 is the dual objective
//   limit; 3 with secondary 9 the time limit; 5 an event handler's stop.
// - Iteration counts: numberIterations() counts one solve, from 0 at each primal() or dual():
//   a model solved again carries the first solve's count on (primalUnscaled).
// - Verdicts: after the cleanup of a presolved model CLP has ended dual infeasible on an LP
//   whose columns are all bounded (entries 1e15 apart): such a verdict (an LP's, or a MIP's
//   without integer objects) is solved again unscaled and is never reported unbounded.
// - Duals: CLP's row duals and reduced costs are in the user's sense, dj = c - A'pi, for
//   minimization and maximization alike: passed through unchanged.
// - Stopping: CLP stops from a ClpEventHandler (endOfIteration returns 0), CBC from a
//   CbcEventHandler (node). Stopping CBC from its LP solver's handler leaves CBC with a wrong
//   status, so a stop asked during CBC's LP solves waits for the next node. CBC sends no node
//   event for a problem it closes at the root. Handlers are cloned: their state lives outside.
// - Output: CLP and CBC print through CoinMessageHandler; both handlers (CBC's and its LP
//   solver's, set after CbcModel is built) are replaced by ones that forward lines to the log
//   channel. CBC's log level stays at 1 or less (above, it prints node and strong-branching
//   lines to stdout itself), and CglClique's reports are off.
// - CLP's barrier is not used: it aborts the process once the norm of its primal or dual
//   iterates passes 1e40, as it does on infeasible and unbounded problems (a one-column problem
//   is enough), and after crossover it reports some unbounded problems optimal with values near
//   1e19. LPMETHOD 4 runs the dual simplex, with a note in the log.
// - The search is the cbc command's: its driver (CbcMain0/CbcMain1) runs on a CbcModel built
//   here, with the command's preprocessing, cuts, heuristics and strong branching, and the
//   settings mapped onto its options (parameters.cpp). Assembled by hand, the same classes
//   searched up to 18 times longer. The driver keeps global state (its command reader, its
//   printing switch, its heuristics' tuning): each run sets it afresh, under a lock that lets
//   one run at a time into the driver. Its SIGINT handler stays off and its parameter echo to
//   stdout is switched off; its lines go to the handlers here. CBC's preprocessing does not
//   carry special ordered sets, so it is off when there are sets.
// - libClpSolver (the clp command's driver) defines the cbc driver's parameter functions over a
//   class of another layout, and a process uses whichever it loaded first: nothing here links
//   it, and CPXmipopt refuses to run the driver in a process where it would be served by it.
// - CbcModel::setBreakEven(0.0) aborts the process, and an integrality tolerance of 0 leaves no
//   value integral: values are validated before they reach CBC.
// - Numbers: CLP asserts on objective coefficients from 1e25, refuses matrix entries beyond 1e20
//   without a message, counts bounds beyond 1e15 as infinite in some steps, and its dual simplex
//   misjudges objectives from about 5e15; data_limits.cpp refuses what lies beyond its table,
//   whatever DATACHECK says. A lower bound at +1e20 or an upper bound at -1e20 (a row's too)
//   crashes CLP: such a problem is infeasible without reaching it.
// - CLP's presolve asserts when a row bound it derives passes 1e20 and it substitutes an
//   implied free column on that row, as it can where a matrix entry times a bound of its column (given,
//   or implied by the rows: equalities chain columns far beyond their data) reaches 1e20.
//   integer_ranges.cpp finds such terms; there CLP's presolve substitutes no implied free
//   column (the step that asserted), in LP runs and in the search alike. Presolve off altogether
//   changed CLP's verdicts on such problems, both ways. The postsolve of that substitution ended
//   in a segmentation fault in a MIP's relaxation (the clp and cbc commands' too) where
//   equalities of two integer columns chain them through factors of 300 or 1000 per row: where
//   such chains span 1e9 or more, a MIP's presolve substitutes no implied free column either.
// - CBC's driver tightens the bounds of a problem it searches without preprocessing
//   (ClpSimplex::tightenPrimalBounds), which asserts once it raises a lower bound to 1e25: rows
//   that imply a lower bound of 1e24 or more (integer_ranges.cpp) are searched by CbcModel's
//   branch and bound alone, as an unbounded relaxation with sets is.
// - CBC on an unbounded relaxation: its strong branching aborts the process, and without it CBC
//   calls the problem infeasible. The relaxation is solved first, as the cbc command does; an
//   unbounded answer needs a proof (unbounded_proof.cpp), else it is infeasible or unbounded.
//   Special ordered sets can bound such a problem, so with sets CBC still searches it; the
//   driver would end at the unbounded relaxation, so CbcModel's branch and bound runs alone
//   there. CBC given the solved relaxation searches far longer: it gets the problem as loaded.
// - CBC's preprocessing can fix every column ("processed model has 0 rows, 0 columns"); CBC
//   then ends with neither a solution nor a proof, and the search runs again without it. The
//   driver keeps the solution of such a problem in the model without counting it: it counts
//   once it is checked against the bounds, rows and integrality.
// - CLP's scaling drops matrix entries of at most 1e-20 and, within CBC's search, copies what is
//   left: with nothing left (rows without entries) the copy asserts, and so does the next solve
//   when the entries lie more than about 1e12 apart (250 beside 1e15). Such a problem is
//   searched with scaling off; no Netlib or MIPLIB 3 matrix spans more than 7e8.
// - Without preprocessing (sets, a cutoff that can bind, huge integer values),
//   OsiClpSolverInterface's crunch of a node's problem asserts on small problems of many shapes
//   (free rows or rows without entries among others, rows the bounds already meet): there the
//   search solves each node's problem whole (the cbc command's MIP options less crunching; only
//   honest together with the solution check below), and the greedy heuristics, which never
//   ended on some such problems, are off. The same check fails on any problem of at most two
//   rows and two columns (for strong branching's hot starts too): such a problem is searched
//   without crunching and strong branching. Leaving free rows out of CBC's copy instead made CBC
//   end at wrong optima. A search whose only objects are sets that allow every point (empty, one
//   member of type 1, two of type 2) is no search: CLP solves such a problem.
// - CbcSOS asserts, in CBC's check of a new solution, that every member it fixes at zero can be
//   zero; a column of two sets meets the second with the bounds the first crossed to discard
//   the solution, and the process stopped. Branching, it asserts that the members on either
//   side of its separator sum to something nonzero (members of opposite signs sum to 0), and
//   its separator arithmetic fails on weights far apart or too close to tell apart. The sets
//   are CbcSOS with a check and a branch of their own (mip/branching_objects.h), and CBC gets
//   the ranks of the weights (1, 2, 3, ... in their order) in place of the weights.
// - CglZeroHalf asserts on a stored entry of at most 1e-15 in a row of integer columns with
//   whole coefficients: zero-half cuts are off where the matrix stores one.
// - CglFlowCover takes a continuous column whose lower bound lies at most 1e-6 below 0 for a
//   nonnegative one; where its upper bound is 0 and the LP's value lies below it, the generator
//   asserts on the zero flow bound: flow cover cuts are off where a column has such bounds.
// - CBC's search has ended optimal at points outside a column's bounds, off integrality or
//   beyond a row (badly scaled or huge numbers): its solution is checked against the problem as
//   loaded, and one that fails is no solution (the search failed, status 110). On huge values
//   the driver has also handed back a point whose objective is not the one the search ended
//   with: such a point is kept as a solution, not as an optimum (status 109).
// - CBC's strong branching aborts on a free integer column, and its probing, strong branching
//   and rounding heuristic abort or never end on integer values beyond about 1e9: they are off
//   where integer_ranges.cpp finds such columns, and so is the driver's mini branch and bound
//   (CLP's fathom), which ends in a segmentation fault or an assertion of its fast dual there.
// - CBC rounds a value to the nearest integer as floor(value + 0.5), which from 2^52 on rounds an
//   odd whole number to its even neighbour: it took such a value for fractional, branched on
//   the column until its bounds met and asserted. Where the search runs on huge integer values
//   its integer columns are objects of its own (mip/branching_objects.h) that take such a
//   value for whole. There the LP's point no longer meets the rows to CLP's tolerances, and
//   CBC drops the node of a solution it cannot confirm: after such values an infeasible search
//   has failed (status 110), and an optimum other than the relaxation's objective is a solution
//   only (109).
// - CBC's feasibility pump: CLP's primal simplex asserted within it on a relaxation whose point
//   lies near 3e14. The pump is off where the relaxation's point passes 1e9.
// - Without a solution getObjValue() is +-1e50: the solution (see above) decides. A problem without
//   integer columns or sets gets no solution from CBC at all, so CLP solves it.
// - A cutoff set before the search is in the problem's own sense (CBC turns it round with a
//   maximization's objective). With preprocessing, CBC loses solutions that lie just above a
//   cutoff and ends without any: preprocessing is off when CUTLO can bind, and a CUTLO below
//   every point within the bounds (as a host's "none", -1e15) is not given to CBC.
// - The fixed MILP is the LP with every integer column fixed at round(x*) (and the zero members
//   of special ordered sets at zero), re-solved by CLP.
// - unboundedRay() / infeasibilityRay() return arrays the caller deletes with delete[].
// - Files: COIN's basis reader silently ignores a file whose names do not match, and its MPS
//   writers emit no integer markers or OBJSENSE and write maximization problems wrongly, so
//   both formats have their own reader and writer here. COIN's MPS reader (and with it the clp
//   and cbc commands) notes OBJSENSE MAX and ignores it: those commands need -maximize.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "optimizer/cpx.h"
#include "optimizer/cpx_param_ranges.h"

class ClpSimplex;

namespace cpxcoin {
struct Conflict;
class LogChannelHandler;
}  // namespace cpxcoin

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

// What the branch and bound module (libcpxcoin_mip, mip_module.h) uses of this library: the few
// functions and classes so marked. Everything else stays inside.
#define CPXCOIN_SHARED __attribute__((visibility("default")))

namespace cpxcoin {

enum Channel { kResults = 0, kWarning = 1, kError = 2, kLog = 3 };

struct FileNameIndex;

/// Names of rows or columns, each text after the other with its terminator: a name costs its
/// length and a 32-bit offset, where a string object of its own costs 32 bytes at least (at 10^5
/// rows and columns, 6 MB held for the whole life of the problem).
class NameTable {
 public:
  void reserve(std::size_t names, std::size_t characters) {
    start_.reserve(names);
    text_.reserve(characters);
  }
  /// Throws std::bad_alloc once the texts pass 4 GB in all (their offsets take 32 bits).
  void add(const char* name, std::size_t length) {
    if (text_.size() > kMaxOffset || length > kMaxOffset - text_.size()) throw std::bad_alloc();
    start_.push_back(static_cast<std::uint32_t>(text_.size()));
    text_.insert(text_.end(), name, name + length);
    text_.push_back('\0');
    fileIndex.reset();
  }
  void add(const std::string& name) { add(name.data(), name.size()); }
  /// Name `i`, terminated.
  const char* operator[](std::size_t i) const { return text_.data() + start_[i]; }
  std::size_t size() const { return start_.size(); }
  /// The length of name `i`.
  std::size_t length(std::size_t i) const {
    const std::size_t end = i + 1 < start_.size() ? start_[i + 1] : text_.size();
    return end - start_[i] - 1;
  }
  /// The characters of all names with their terminators.
  std::size_t characters() const { return text_.size(); }

  /// What the basis and MPS files derive from the names (see file_names.h): built at their
  /// first use and kept until a name is added, so that files written and read at every major
  /// iteration cost what their text costs.
  mutable std::shared_ptr<const FileNameIndex> fileIndex;
  /// Takes over `earlier`'s `fileIndex` when both hold the same names.
  void keepFileIndexOf(const NameTable& earlier) {
    if (fileIndex == nullptr && earlier.start_ == start_ && earlier.text_ == text_) {
      fileIndex = earlier.fileIndex;
    }
  }

 private:
  static constexpr std::size_t kMaxOffset = 0xffffffffu;
  std::vector<char> text_;
  std::vector<std::uint32_t> start_;
};

/// The problem as it was loaded, in the interface's own conventions (infinity 1e20, senses).
struct ProblemData {
  int ncols = 0;
  int nrows = 0;
  int objsense = 1;  // 1 minimize, -1 maximize
  std::vector<double> obj, lb, ub;
  std::vector<double> rowLower, rowUpper;  // the row activity's bounds, +-1e20 for none
  std::vector<double> rhs;                 // as loaded: the slacks are rhs - activity
  std::vector<int> start, index;           // column-major, start has ncols + 1 entries
  std::vector<double> value;
  NameTable colNames, rowNames;
  std::vector<char> ctype;  // empty: continuous problem
  struct Sos {
    int type = 1;
    std::vector<int> members;
    std::vector<double> weights;
    /// A set of type 1 with at most one member, or of type 2 with at most two, allows every
    /// point.
    bool restricts() const { return members.size() > static_cast<std::size_t>(type); }
  };
  std::vector<Sos> sos;
  /// The first bound no value satisfies: a column's lower bound at +infinity or upper bound at
  /// -infinity, or a row's activity bounded so. Such a problem is infeasible and never reaches
  /// CLP or CBC, which crash on it.
  struct Unsatisfiable {
    bool row = false;    // a row (else a column)
    int index = -1;      // -1: every bound can be met
    bool lower = false;  // its lower bound (else its upper bound)
    double value = 0.0;  // as given
  };
  Unsatisfiable unsatisfiable;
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
  // The last CPXcopylpwnames refused its data: the problem holds none, and nothing can be
  // optimized or changed until a load succeeds.
  bool loadRefused = false;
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
constexpr int kErrTooLarge = 1106;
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
CPXCOIN_SHARED void send(cpx_env* env, Channel channel, const std::string& text);
/// Formats like printf, at most 1023 characters.
CPXCOIN_SHARED std::string format(const char* fmt, ...) CPX_PRINTF_LIKE(1, 2);
/// Stops the environment writing to its log file.
void detachLogFile(cpx_env* env);
/// Reports an error on the error channel and returns its code; never throws. The message is one
/// sentence: the code's text, then the detail after a colon ("..., 'x.bss', line 3: ...").
int fail(cpx_env* env, int code, const std::string& detail);
/// The same with what the library was doing when it failed ("while reading the basis") after
/// the text.
int failWhile(cpx_env* env, int code, const std::string& activity);

/// Runs `body`, the work of an entry point returning its code, so that no exception leaves the
/// entry point: a failed allocation is reported as CPXERR_NO_MEMORY `what`.
template <class Body>
int withoutThrowing(cpx_env* env, const char* what, Body&& body) {
  try {
    return body();
  } catch (const std::bad_alloc&) {
    return failWhile(env, CPXERR_NO_MEMORY, what);
  }
}

/// Parameter value by id (the default when the id is unknown).
CPXCOIN_SHARED double param(const cpx_env* env, int id);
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
/// 0 when the problem holds data; after a refused load, CPXERR_NO_PROBLEM on the error channel,
/// saying that `what` needs a problem.
int requireData(cpx_env* env, const cpx_lp* lp, const char* what);

/// Ends an optimization of a problem with an unsatisfiable bound without calling CLP or CBC:
/// infeasible (`stat`), no solution, and a line on the results channel naming the bound.
void reportUnsatisfiable(cpx_env* env, cpx_lp* lp, int stat, const char* kind);

/// Forgets the last optimization's results, model and conflict.
CPXCOIN_SHARED void resetResults(cpx_lp* lp);

}  // namespace cpxcoin
