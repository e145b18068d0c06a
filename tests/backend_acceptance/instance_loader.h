// Test instances: their list with published optima, and loading one through CPXcopylpwnames.
#pragma once

#include <string>
#include <vector>

#include "optimizer/cpx.h"

namespace acceptance {

struct Instance {
  std::string set;   // "netlib" or "miplib3"
  std::string name;  // file stem
  double optimum = 0;
};

/// The instances of `set` listed in its optima.csv under `dataDir`; empty when absent.
std::vector<Instance> listInstances(const std::string& dataDir, const std::string& set);

/// Reads the MPS file with COIN's reader and loads it (with column types when it has integer
/// columns). Returns the first nonzero code of the loading calls, or -1 when the file cannot be
/// read; `integer` tells whether it has integer columns.
int loadInstance(cpx_env* env, cpx_lp* lp, const std::string& file, bool* integer);

}  // namespace acceptance
