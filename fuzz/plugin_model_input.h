// What the plug-in's fuzz targets share: a host model built from the fuzzer's bytes, its
// providers, the client callbacks and the parameters, the major iterations driven over it, and
// the promises every ending must keep.
//
// The model is as bad as a host can make it while the providers keep the one promise the
// plug-in cannot check, that an array holds as many entries as the count the provider reports:
// counts negative or changed between the calls of an iteration, row and column numbers outside
// the model, NaN, infinite and huge numbers, names with blanks, without terminator, empty or
// repeated, unknown relation and type codes, special ordered sets of any type and size with
// members anywhere, per-type set counts that disagree with the sets, any objective sense, any
// parameter value, LOGDIR of every length, a missing provider, a client that stops the run.
#pragma once

#include <fuzzer/FuzzedDataProvider.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "callbacks/client_callbacks.h"
#include "host/providers.h"
#include "refhost/convergence_summary.h"
#include "refhost/host_records.h"
#include "solver/tzmcplex.h"
#include "tzmcplex_inspector.h"

namespace fuzzing {

// A broken promise names its line on the descriptor the fuzzer reports on, then stops the run.
inline void promise(bool kept, const char* file = __builtin_FILE(), int line = __builtin_LINE()) {
  if (kept) return;
  dprintf(2, "fuzz: promise broken at %s:%d\n", file, line);
  __builtin_trap();
}

// Numbers a host or an optimizer may hand over, the troublesome ones often.
inline double number(FuzzedDataProvider& in) {
  static const double kValues[] = {0.0,
                                   1.0,
                                   -1.0,
                                   2.0,
                                   3.0,
                                   0.5,
                                   4.0,
                                   10.0,
                                   -7.0,
                                   250.0,
                                   1e3,
                                   1e6,
                                   -1e6,
                                   1e12,
                                   -1e12,
                                   1e19,
                                   1e20,
                                   -1e20,
                                   1e21,
                                   -1e21,
                                   1e25,
                                   1e30,
                                   -1e30,
                                   1e31,
                                   1e300,
                                   1e-7,
                                   1e-30,
                                   -0.0,
                                   5e-324,
                                   std::numeric_limits<double>::max(),
                                   std::numeric_limits<double>::quiet_NaN(),
                                   std::numeric_limits<double>::infinity(),
                                   -std::numeric_limits<double>::infinity()};
  const std::size_t n = sizeof kValues / sizeof kValues[0];
  const auto pick = in.ConsumeIntegralInRange<std::size_t>(0, n + 1);
  if (pick < n) return kValues[pick];
  if (pick == n) return in.ConsumeIntegralInRange<int>(-20, 20);
  return in.ConsumeFloatingPoint<double>();
}

// A count or code: small mostly, sometimes negative or extreme.
inline int smallInt(FuzzedDataProvider& in, int low, int high) {
  const auto pick = in.ConsumeIntegralInRange<int>(0, 15);
  if (pick == 13) return -1;
  if (pick == 14) return INT_MIN;
  if (pick == 15) return INT_MAX;
  return in.ConsumeIntegralInRange<int>(low, high);
}

// A row or column number counted from 1: in range mostly.
inline int index1(FuzzedDataProvider& in, int count) {
  const auto pick = in.ConsumeIntegralInRange<int>(0, 9);
  if (pick == 7) return 0;
  if (pick == 8) return count + 1;
  if (pick == 9) return smallInt(in, -3, count + 3);
  return in.ConsumeIntegralInRange<int>(1, std::max(1, count));
}

// How a provider writes a name into the plug-in's buffer.
struct Name {
  enum Kind { kPlain, kWithBlank, kNoTerminator, kEmpty, kRaw, kRepeated } kind = kPlain;
  std::string text;
};

inline Name name(FuzzedDataProvider& in, char prefix, int k) {
  Name n;
  n.kind = static_cast<Name::Kind>(in.ConsumeIntegralInRange<int>(0, 5));
  n.text = std::string(1, prefix) + std::to_string(k);
  if (n.kind == Name::kWithBlank) n.text += " tail";
  if (n.kind == Name::kRaw) n.text = in.ConsumeRandomLengthString(40);
  if (n.kind == Name::kRepeated) n.text = std::string(1, prefix) + "1";
  return n;
}

inline void writeName(const Name& n, int width, char* buffer) {
  if (width <= 0 || buffer == nullptr) return;
  const std::size_t w = static_cast<std::size_t>(width);
  if (n.kind == Name::kNoTerminator) {
    // The whole width, with no terminator: the plug-in must not read past it.
    for (std::size_t k = 0; k < w; ++k) buffer[k] = static_cast<char>('A' + k % 26);
    return;
  }
  const std::size_t len = std::min(n.text.size(), w - 1);
  std::memcpy(buffer, n.text.data(), len);
  buffer[len] = '\0';
}

// The model and what it reports in each of the three calls of an iteration.
struct Model {
  // Counts reported in each call (index 0..2); the arrays hold the largest of them.
  int varCount[3] = {0, 0, 0};
  int eqnCount[3] = {0, 0, 0};
  int nzCount = 0;
  int objCount = 0;
  int capacityVars = 0, capacityEqns = 0;

  std::vector<double> values, lower, upper, reducedCosts;
  std::vector<rt_var_record> varRecords;
  std::vector<rt_handle_t> varHandles;
  std::vector<Name> varNames;

  std::vector<double> residuals, scales, multipliers;
  std::vector<rt_eqn_record> eqnRecords;
  std::vector<rt_handle_t> eqnHandles;
  std::vector<Name> eqnNames;

  std::vector<int> jacRows, jacCols;
  std::vector<double> jacVals;

  std::vector<int> objCols;
  std::vector<double> objGrad, objSecond;
  int objSense = 1;

  struct Set {
    int type = 1;
    std::vector<int> members;  // from 1
  };
  std::vector<Set> sets;
  int typeCount[3] = {-1, -1, -1};  // >= 0: what inqNumSetsOfType reports for 1 and 2
  bool hasSets = false;

  int missingIn = -1;  // the call (0..2) whose VarProvider, EqnProvider or ObjProvider is null
  int missingWhich = 0;

  int call = 0;  // the call being made, for the counts

  /// Every number of the model in the range a solver can work with, every index inside it, and
  /// no code the plug-in refuses: an optimum must then satisfy the model.
  bool sane = true;
  /// Every number of the model finite: the values an optimum returns must then be finite too.
  bool finite = true;
};

inline bool ordinary(double v) { return std::isfinite(v) && std::fabs(v) <= 1e6; }

inline void buildModel(FuzzedDataProvider& in, Model& m) {
  const int n = in.ConsumeIntegralInRange<int>(0, 8);
  const int eqs = in.ConsumeIntegralInRange<int>(0, 8);
  for (int c = 0; c < 3; ++c) {
    m.varCount[c] = n;
    m.eqnCount[c] = eqs;
  }
  // Now and then a count that changes or is negative.
  if (in.ConsumeIntegralInRange<int>(0, 7) == 0) {
    const int c = in.ConsumeIntegralInRange<int>(0, 2);
    m.varCount[c] = in.ConsumeIntegralInRange<int>(-2, 10);
  }
  if (in.ConsumeIntegralInRange<int>(0, 7) == 0) {
    const int c = in.ConsumeIntegralInRange<int>(0, 2);
    m.eqnCount[c] = in.ConsumeIntegralInRange<int>(-2, 10);
  }
  for (int c = 0; c < 3; ++c) {
    m.capacityVars = std::max(m.capacityVars, m.varCount[c]);
    m.capacityEqns = std::max(m.capacityEqns, m.eqnCount[c]);
    if (m.varCount[c] != n || m.eqnCount[c] != eqs) m.sane = false;
  }
  const int cv = std::max(m.capacityVars, 1);
  const int ce = std::max(m.capacityEqns, 1);

  m.values.assign(cv, 0.0);
  m.lower.assign(cv, 0.0);
  m.upper.assign(cv, 1e20);
  m.reducedCosts.assign(cv, 0.0);
  m.varRecords.assign(cv, rt_var_record{RT_VAR_CONTINUOUS, 0});
  m.varNames.resize(cv);
  for (int j = 0; j < cv; ++j) {
    m.values[j] = number(in);
    m.lower[j] = in.ConsumeBool() ? 0.0 : number(in);
    m.upper[j] = in.ConsumeBool() ? 1e20 : number(in);
    const int type = in.ConsumeIntegralInRange<int>(0, 9);
    m.varRecords[j].type = type < 6   ? RT_VAR_CONTINUOUS
                           : type < 8 ? RT_VAR_INTEGER
                           : type < 9 ? RT_VAR_BINARY
                                      : smallInt(in, -2, 9);
    m.varRecords[j].fixed = in.ConsumeIntegralInRange<int>(0, 7) == 0 ? 1 : 0;
    m.varNames[j] = name(in, 'x', j + 1);
    if (!std::isfinite(m.values[j]) || std::isnan(m.lower[j]) || std::isnan(m.upper[j])) {
      m.finite = false;
    }
    if (!ordinary(m.values[j]) || !(ordinary(m.lower[j]) || m.lower[j] <= -1e20) ||
        !(ordinary(m.upper[j]) || m.upper[j] >= 1e20)) {
      m.sane = false;
    }
  }

  m.residuals.assign(ce, 0.0);
  m.scales.assign(ce, 1.0);
  m.multipliers.assign(ce, 0.0);
  m.eqnRecords.assign(ce, rt_eqn_record{RT_EQN_LE, 1});
  m.eqnNames.resize(ce);
  for (int i = 0; i < ce; ++i) {
    m.residuals[i] = number(in);
    m.scales[i] = in.ConsumeBool() ? 1.0 : number(in);
    const int relation = in.ConsumeIntegralInRange<int>(0, 7);
    m.eqnRecords[i].relation = relation <= 5 ? relation : smallInt(in, -3, 8);
    m.eqnRecords[i].included = in.ConsumeIntegralInRange<int>(0, 7) == 0 ? 0 : 1;
    m.eqnNames[i] = name(in, 'e', i + 1);
    if (!std::isfinite(m.residuals[i]) || !std::isfinite(m.scales[i])) m.finite = false;
    if (!ordinary(m.residuals[i]) || !ordinary(m.scales[i]) || m.scales[i] < 0.1 ||
        m.scales[i] > 10 || m.eqnRecords[i].relation < 0 || m.eqnRecords[i].relation > 5) {
      m.sane = false;
    }
  }

  m.nzCount = in.ConsumeIntegralInRange<int>(0, 3 * (n + eqs) + 1);
  for (int e = 0; e < m.nzCount; ++e) {
    m.jacRows.push_back(index1(in, eqs));
    m.jacCols.push_back(index1(in, n));
    m.jacVals.push_back(number(in));
    if (!std::isfinite(m.jacVals.back())) m.finite = false;
    if (m.jacRows.back() < 1 || m.jacRows.back() > eqs || m.jacCols.back() < 1 ||
        m.jacCols.back() > n || !ordinary(m.jacVals.back())) {
      m.sane = false;
    }
  }
  // Sometimes the count reported differs from the triplets: never more than the arrays hold.
  const int reportedNz = in.ConsumeIntegralInRange<int>(0, 9) == 0
                             ? in.ConsumeIntegralInRange<int>(-2, m.nzCount)
                             : m.nzCount;
  if (reportedNz != m.nzCount) m.sane = false;
  m.nzCount = reportedNz;
  if (m.jacRows.empty()) {
    m.jacRows.push_back(1);
    m.jacCols.push_back(1);
    m.jacVals.push_back(0.0);
  }

  m.objCount = in.ConsumeIntegralInRange<int>(0, n + 1);
  int column = 0;
  for (int k = 0; k < m.objCount; ++k) {
    // Ascending as promised, or not.
    column =
        in.ConsumeIntegralInRange<int>(0, 5) == 0 || column == INT_MAX ? index1(in, n) : column + 1;
    m.objCols.push_back(column);
    m.objGrad.push_back(number(in));
    m.objSecond.push_back(number(in));
    if (!std::isfinite(m.objGrad.back())) m.finite = false;
    if (column < 1 || column > n || !ordinary(m.objGrad.back())) m.sane = false;
  }
  if (in.ConsumeIntegralInRange<int>(0, 9) == 0) {
    m.objCount = in.ConsumeIntegralInRange<int>(-2, m.objCount);
    m.sane = false;
  }
  m.objCols.resize(std::max<std::size_t>(m.objCols.size(), 1), 1);
  m.objGrad.resize(m.objCols.size(), 0.0);
  m.objSecond.resize(m.objCols.size(), 0.0);
  const int sense = in.ConsumeIntegralInRange<int>(0, 5);
  m.objSense = sense < 2 ? 1 : sense < 4 ? -1 : smallInt(in, -3, 3);
  if (m.objSense != 1 && m.objSense != -1) m.sane = false;

  m.hasSets = in.ConsumeBool();
  if (m.hasSets) {
    const int count = in.ConsumeIntegralInRange<int>(0, 3);
    for (int s = 0; s < count; ++s) {
      Model::Set set;
      const int type = in.ConsumeIntegralInRange<int>(0, 5);
      set.type = type < 2 ? 1 : type < 4 ? 2 : smallInt(in, -1, 4);
      const int size = in.ConsumeIntegralInRange<int>(0, 4);
      for (int k = 0; k < size; ++k) set.members.push_back(index1(in, n));
      if ((set.type != 1 && set.type != 2) || set.members.empty()) m.sane = false;
      for (int v : set.members) {
        if (v < 1 || v > n) m.sane = false;
        if (std::count(set.members.begin(), set.members.end(), v) > 1) m.sane = false;
      }
      m.sets.push_back(set);
    }
    if (in.ConsumeIntegralInRange<int>(0, 7) == 0) {
      m.typeCount[in.ConsumeIntegralInRange<int>(1, 2)] = in.ConsumeIntegralInRange<int>(0, 5);
      m.sane = false;
    }
  }

  if (in.ConsumeIntegralInRange<int>(0, 15) == 0) {
    m.missingIn = in.ConsumeIntegralInRange<int>(0, 2);
    m.missingWhich = in.ConsumeIntegralInRange<int>(0, 3);
    m.sane = false;
  }
  for (int j = 0; j < cv; ++j) m.varHandles.push_back(&m.varRecords[j]);
  for (int i = 0; i < ce; ++i) m.eqnHandles.push_back(&m.eqnRecords[i]);
}

class Vars : public VarProvider {
 public:
  explicit Vars(Model& m) : m_(m) {}
  int inqNumVars() override { return m_.varCount[m_.call]; }
  double* values() override { return m_.values.data(); }
  const double* lowerBounds() override { return m_.lower.data(); }
  const double* upperBounds() override { return m_.upper.data(); }
  double* reducedCosts() override { return m_.reducedCosts.data(); }
  rt_handle_t* handles() override { return m_.varHandles.data(); }
  void names(int first, int, int width, char* buffer) override {
    promise(first >= 1 && first <= m_.capacityVars);
    writeName(m_.varNames[first - 1], width, buffer);
  }

 private:
  Model& m_;
};

class Eqns : public EqnProvider {
 public:
  explicit Eqns(Model& m) : m_(m) {}
  int inqNumEqns() override { return m_.eqnCount[m_.call]; }
  const double* residuals() override { return m_.residuals.data(); }
  const double* scales() override { return m_.scales.data(); }
  rt_handle_t* handles() override { return m_.eqnHandles.data(); }
  double* multipliers() override { return m_.multipliers.data(); }
  void names(int first, int, int width, char* buffer) override {
    promise(first >= 1 && first <= m_.capacityEqns);
    writeName(m_.eqnNames[first - 1], width, buffer);
  }

 private:
  Model& m_;
};

class Derivs : public DerivProvider {
 public:
  explicit Derivs(Model& m) : m_(m) {}
  int inqNumNonzeros() override { return m_.nzCount; }
  const int* rowIndices() override { return m_.jacRows.data(); }
  const int* columnIndices() override { return m_.jacCols.data(); }
  const double* values() override { return m_.jacVals.data(); }

 private:
  Model& m_;
};

class Obj : public ObjProvider {
 public:
  explicit Obj(Model& m) : m_(m) {}
  int prepare(int*) override { return 0; }
  int inqNumEntries() override { return m_.objCount; }
  void indices(int* columns) override {
    std::copy(m_.objCols.begin(), m_.objCols.begin() + std::max(m_.objCount, 0), columns);
  }
  int sense() override { return m_.objSense; }
  void coefficients(double* gradient, double* second, int*) override {
    const int k = std::max(m_.objCount, 0);
    std::copy(m_.objGrad.begin(), m_.objGrad.begin() + k, gradient);
    std::copy(m_.objSecond.begin(), m_.objSecond.begin() + k, second);
  }

 private:
  Model& m_;
};

class Sets : public SosProvider {
 public:
  explicit Sets(Model& m) : m_(m) {}
  int inqNumSets() override { return static_cast<int>(m_.sets.size()); }
  int inqNumSetsOfType(int type) override {
    if ((type == 1 || type == 2) && m_.typeCount[type] >= 0) return m_.typeCount[type];
    return static_cast<int>(std::count_if(m_.sets.begin(), m_.sets.end(),
                                          [&](const Model::Set& s) { return s.type == type; }));
  }
  int setType(int set) override { return at(set).type; }
  int setSize(int set) override { return static_cast<int>(at(set).members.size()); }
  void setMembers(int set, int* members) override {
    std::copy(at(set).members.begin(), at(set).members.end(), members);
  }

 private:
  const Model::Set& at(int set) const {
    promise(set >= 0 && set < static_cast<int>(m_.sets.size()));
    return m_.sets[set];
  }
  Model& m_;
};

// A client that lets the optimizer go on for a number of calls, then asks it to stop.
class StopAfter : public ITZM_CplexControlCallBack {
 public:
  bool ContinueSolving() override { return calls_++ < limit_; }
  void arm(int limit) {
    limit_ = limit;
    calls_ = 0;
  }

 private:
  int limit_ = INT_MAX;
  int calls_ = 0;
};

class CountMessages : public ITZM_CplexControlMsgCallBack {
 public:
  int DisplayMessage(const char* text, int, int) override {
    promise(text != nullptr);
    total_ += std::strlen(text);
    return 0;
  }

 private:
  std::size_t total_ = 0;
};

// The client callbacks are process-wide: one pair for the whole run, armed anew for each input.
inline void armClient(FuzzedDataProvider& in) {
  static StopAfter stop;
  static CountMessages messages;
  static bool registered = false;
  if (!registered) {
    promise(TZMCplexRegisterClientCallBack(&stop));
    promise(TZMCplexRegisterClientMsgCallBack(&messages));
    registered = true;
  }
  const int choice = in.ConsumeIntegralInRange<int>(0, 7);
  stop.arm(choice == 0 ? 0 : choice == 1 ? in.ConsumeIntegralInRange<int>(1, 20) : INT_MAX);
  if (in.ConsumeIntegralInRange<int>(0, 3) == 0) {
    TZMCplexRegisterNullClientCallBack();
  } else {
    TZMCplexUnRegisterNullClientCallBack();
  }
}

// The folder every file of the plug-in goes to, emptied for each input; LOGDIR names it or a
// folder inside it, never anything outside.
inline const std::string& sandbox() {
  static const std::string dir = [] {
    std::string d =
        (std::filesystem::temp_directory_path() / ("vexlin-fuzz-" + std::to_string(getpid())))
            .string();
    return d;
  }();
  return dir;
}

inline void clearSandbox() {
  std::error_code ignored;
  std::filesystem::remove_all(sandbox(), ignored);
  std::filesystem::create_directories(sandbox(), ignored);
}

// Parameters by index and by name, any value; LOGDIR of every length up to past its limit.
inline void setParameters(FuzzedDataProvider& in, TZMCplex& solver, bool keepItShort) {
  const int count = in.ConsumeIntegralInRange<int>(0, 6);
  char nameBuffer[32];
  for (int k = 0; k < count; ++k) {
    const int kind = in.ConsumeIntegralInRange<int>(0, 3);
    if (kind == 0) {
      int ignored = 0;
      solver.inqIntParam(in.ConsumeIntegralInRange<int>(0, 34), nameBuffer, ignored);
      solver.setIntParam(nameBuffer, smallInt(in, -2, 12));
    } else if (kind == 1) {
      double ignored = 0.0;
      solver.inqRealParam(in.ConsumeIntegralInRange<int>(0, 13), nameBuffer, ignored);
      solver.setRealParam(nameBuffer, number(in));
    } else if (kind == 2) {
      const std::string anyName = in.ConsumeRandomLengthString(16);
      solver.setIntParam(anyName.c_str(), smallInt(in, -2, 12));
    } else {
      solver.setStringParam("LOGDIR", nullptr);
    }
  }
  // The files of the iteration: in the sandbox, in a folder that does not exist in it, or under
  // a name near or past the limit of 255 characters.
  std::string dir = sandbox();
  const int length = in.ConsumeIntegralInRange<int>(0, 3) == 0
                         ? in.ConsumeIntegralInRange<int>(0, 300 - static_cast<int>(dir.size()))
                         : 0;
  if (length > 0) {
    dir += '/';
    for (int k = 1; k < length; ++k) dir += (k % 20 == 0) ? '/' : static_cast<char>('a' + k % 26);
  }
  solver.setStringParam("LOGDIR", dir.c_str());
  if (dir.size() > 255) {
    // Refused as a whole, which leaves LOGDIR empty: the current folder, which is not the
    // sandbox, so the sandbox takes its place.
    promise(solver.inqStringParam("LOGDIR")[0] == '\0');
    solver.setStringParam("LOGDIR", sandbox().c_str());
  } else {
    promise(dir == solver.inqStringParam("LOGDIR"));
  }
  if (keepItShort) {
    // A real optimizer on a random MIP: bounded work per input. Under the sanitizers a node of
    // CBC's search can cost a tenth of a second (CLP's large blocks are mapped and unmapped
    // for each of its solves).
    if (solver.inqIntParam("MAXNODE") > 50 || solver.inqIntParam("MAXNODE") < 0) {
      solver.setIntParam("MAXNODE", 50);
    }
    if (solver.inqIntParam("ITLIM") > 5000 || solver.inqIntParam("ITLIM") < 0) {
      solver.setIntParam("ITLIM", 5000);
    }
    // Strong branching (also to found pseudo costs) copies CLP's factorization for every
    // candidate, which costs most under the sanitizers: the full strong branching of VARSEL 3
    // (20 candidates at every node) is left out, CBC's default of 5 candidates stays in.
    if (solver.inqIntParam("VARSEL") == 3) solver.setIntParam("VARSEL", 0);
  }
}

// The model as text, for reproducing a finding (VEXLIN_FUZZ_VERBOSE).
inline void describe(const Model& m, TZMCplex& solver) {
  if (std::getenv("VEXLIN_FUZZ_VERBOSE") == nullptr) return;
  std::printf("vars %d/%d/%d eqns %d/%d/%d nz %d obj %d sense %d missing %d:%d\n", m.varCount[0],
              m.varCount[1], m.varCount[2], m.eqnCount[0], m.eqnCount[1], m.eqnCount[2], m.nzCount,
              m.objCount, m.objSense, m.missingIn, m.missingWhich);
  for (int j = 0; j < m.capacityVars; ++j) {
    std::printf("  x%d value %.17g bounds [%.17g, %.17g] type %d fixed %d name %d:%s\n", j + 1,
                m.values[j], m.lower[j], m.upper[j], m.varRecords[j].type, m.varRecords[j].fixed,
                m.varNames[j].kind, m.varNames[j].text.c_str());
  }
  for (int i = 0; i < m.capacityEqns; ++i) {
    std::printf("  e%d residual %.17g scale %.17g relation %d included %d\n", i + 1, m.residuals[i],
                m.scales[i], m.eqnRecords[i].relation, m.eqnRecords[i].included);
  }
  for (int e = 0; e < m.nzCount; ++e) {
    std::printf("  J(%d, %d) = %.17g\n", m.jacRows[e], m.jacCols[e], m.jacVals[e]);
  }
  for (int k = 0; k < m.objCount; ++k) {
    std::printf("  c(%d) = %.17g\n", m.objCols[k], m.objGrad[k]);
  }
  for (const Model::Set& s : m.sets) {
    std::printf("  set type %d:", s.type);
    for (int v : s.members) std::printf(" %d", v);
    std::printf("\n");
  }
  char name[32];
  for (int k = 1; k <= solver.inqNumIntParam(); ++k) {
    int value = 0;
    solver.inqIntParam(k, name, value);
    std::printf(" %s=%d", name, value);
  }
  for (int k = 1; k <= solver.inqNumRealParam(); ++k) {
    double value = 0;
    solver.inqRealParam(k, name, value);
    std::printf(" %s=%g", name, value);
  }
  std::printf("\n LOGDIR=%s\n", solver.inqStringParam("LOGDIR"));
  std::fflush(stdout);
}

// The plug-in's failure lines would fill the log of a long run: they go nowhere unless
// VEXLIN_FUZZ_VERBOSE is set (to see them while reproducing a finding). The sanitizers and
// libFuzzer write to the descriptor itself, not through this stream.
inline void quietPlugin() {
  if (std::getenv("VEXLIN_FUZZ_VERBOSE") != nullptr) return;
  if (FILE* nowhere = std::fopen("/dev/null", "w")) stderr = nowhere;
}

// The three calls of a major iteration with the host's turns, as far as the plug-in goes; the
// out-parameters are reused from one iteration to the next, as a host does.
struct Out {
  int request = -100, completed = -100, outcome = -100;
  bool third = false;  // the call that answered 7 came in state 3
  int status = 0;      // the ending's "STATUS", 0 where it was not written
};

inline Out iterate(Model& m, TZMCplex& solver, Out out) {
  Vars vars(m);
  Eqns eqns(m);
  Derivs derivs(m);
  Obj obj(m);
  out.third = false;
  // A refused call leaves the state where it stood, so the calls start wherever the last
  // iteration left the solver, as a host that repeats the refused call would find it.
  for (int k = 0; k < 3; ++k) {
    const int state = TZMCplexInspector::state(solver);
    promise(state >= 1 && state <= 3);
    m.call = state - 1;
    VarProvider* v = &vars;
    EqnProvider* e = &eqns;
    ObjProvider* o = &obj;
    DerivProvider* d = &derivs;
    bool refused = false;
    if (m.missingIn == m.call) {
      refused = m.missingWhich <= 2;
      if (m.missingWhich == 0) v = nullptr;
      if (m.missingWhich == 1) e = nullptr;
      if (m.missingWhich == 2) o = nullptr;
      if (m.missingWhich == 3) d = nullptr;
    }
    solver.iterate(v, e, d, o, &out.request, &out.completed, &out.outcome);
    if (out.request == 7) {
      out.third = state == 3 && !refused;
      if (refused) promise(TZMCplexInspector::state(solver) == state);
      return out;
    }
    promise(out.request == (state == 1 ? 1 : 9));
  }
  promise(false);  // three calls from the first always end with 7
  return out;
}

// What every ending must keep, whatever the input.
inline void checkEnding(const Out& out, const rt_cvgsum_t* summary, const Model& m) {
  int status = 0;
  const bool hasStatus = rtocvgsum_get_int_item(summary, "STATUS", &status) != 0;
  if (out.third) {
    promise(out.completed == 0 || out.completed == 1);
    // A client's stop leaves outcome as it stood, as specified; "STATUS" 8 says what happened.
    if (hasStatus && status == 8) {
      promise(out.completed == 1);
      return;
    }
    if (hasStatus && status == 1) promise(out.completed == 1 && out.outcome == 0);
    if (out.completed == 1 && out.outcome == 0) {
      // An optimum comes with its "STATUS", and, from a model of finite numbers, with finite
      // values for the host.
      promise(hasStatus && status == 1);
      if (!m.finite) return;
      const int n = m.varCount[2];
      for (int j = 0; j < n; ++j) promise(std::isfinite(m.values[j]));
      for (int j = 0; j < n; ++j) promise(std::isfinite(m.reducedCosts[j]));
      for (int i = 0; i < m.eqnCount[2]; ++i) promise(std::isfinite(m.multipliers[i]));
    }
  }
}

// One input: a model, the client and the parameters, then up to three major iterations of one
// solver; `before` runs ahead of each iteration, `after` once it has ended and the promises of
// its ending hold.
template <typename Before, typename After>
void runInput(FuzzedDataProvider& in, bool keepItShort, Before before, After after) {
  clearSandbox();
  Model model;
  buildModel(in, model);
  Sets sets(model);
  rt_cvgsum_t* summary = rtocvgsum_create();
  {
    TZMCplex solver;
    solver.setConvergenceSummary(summary);
    if (model.hasSets) solver.setSosProvider(&sets);
    armClient(in);
    setParameters(in, solver, keepItShort);
    Out out;
    const int iterations = in.ConsumeIntegralInRange<int>(1, 3);
    for (int k = 0; k < iterations; ++k) {
      before(model);
      rtocvgsum_clear(summary);
      describe(model, solver);
      out = iterate(model, solver, out);
      checkEnding(out, summary, model);
      out.status = 0;
      rtocvgsum_get_int_item(summary, "STATUS", &out.status);
      after(model, solver, out);
    }
  }
  rtocvgsum_free(summary);
}

}  // namespace fuzzing
