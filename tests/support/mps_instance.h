// A test-set instance read from an MPS file (plain or gzip) and laid out as the callable
// interface loads it: column-major matrix, row senses with ranges, bounds, names, types.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "optimizer/cpx.h"

namespace testdata {

struct MpsInstance {
  std::string name;
  int ncols = 0;
  int nrows = 0;
  std::vector<double> obj, rhs, rngval, lb, ub, matval;
  std::string sense;
  std::vector<int> matbeg, matcnt, matind;
  std::vector<std::string> colnames, rownames;
  std::string ctype;             // empty for an LP; 'C', 'I' or 'B' per column for a MIP
  double objectiveOffset = 0.0;  // objective = c·x + offset

  bool isMip() const { return !ctype.empty(); }
  /// Loads the instance into a problem: CPXcopylpwnames, then CPXcopyctype for a MIP.
  int load(cpx_env* env, cpx_lp* lp) const;
};

/// Reads `path`; false with a message in *error when it cannot.
bool readMps(const std::string& path, MpsInstance* instance, std::string* error);

struct Optimum {
  std::string instance;
  double objective;
};

/// The folder of the test sets (the build's data directory), and the optima of one set
/// ("netlib", "miplib3"); empty when the folder is absent.
std::string dataDir();
std::vector<Optimum> readOptima(const std::string& set);

/// One instance of a test set with its published optimum, as a parameter of a test. When the
/// set's folder is absent the list holds one case that reports itself absent, so the test can
/// skip with a message.
struct SetCase {
  std::string set;
  std::string instance;
  double optimum = 0.0;

  bool absent() const { return instance == "absent"; }
  std::string path() const { return dataDir() + "/" + set + "/" + instance + ".mps.gz"; }
};
std::vector<SetCase> setCases(const std::string& set);
inline void PrintTo(const SetCase& c, std::ostream* os) { *os << c.set << "/" << c.instance; }

}  // namespace testdata
