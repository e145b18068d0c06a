#include "generated_models.h"

#include <cstdint>
#include <cstdio>
#include <vector>

namespace e2e {

namespace {
class Sequence {
 public:
  int next(int lo, int hi) {
    state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
    return lo + static_cast<int>((state_ >> 33) % static_cast<std::uint64_t>(hi - lo + 1));
  }

 private:
  std::uint64_t state_ = 20261222;
};

// Fixed MPS fields: name in 5-12, name in 15-22, number in 25-36.
std::string entry(const char* a, const char* b, double v) {
  char line[128];
  std::snprintf(line, sizeof line, "    %-8s  %-8s  %12.6g\n", a, b, v);
  return line;
}
std::string row(const char* type, const char* name) {
  char line[32];
  std::snprintf(line, sizeof line, " %-2s %s\n", type, name);
  return line;
}
}  // namespace

std::string transportationMps(int sources, int sinks) {
  Sequence seq;
  std::vector<int> supply(sources), demand(sinks, 0);
  int total = 0;
  for (int& s : supply) total += (s = seq.next(50, 150));
  for (int k = 0; k < total; ++k) ++demand[k % sinks];
  std::string mps = "NAME          TRANSP\nROWS\n N  COST\n";
  char name[24], name2[24];
  for (int i = 0; i < sources; ++i) {
    std::snprintf(name, sizeof name, "S%03d", i);
    mps += row("L", name);
  }
  for (int j = 0; j < sinks; ++j) {
    std::snprintf(name, sizeof name, "D%03d", j);
    mps += row("G", name);
  }
  mps += "COLUMNS\n";
  for (int i = 0; i < sources; ++i) {
    for (int j = 0; j < sinks; ++j) {
      char var[24];
      std::snprintf(var, sizeof var, "T%03d%03d", i, j);
      mps += entry(var, "COST", seq.next(1, 99));
      std::snprintf(name, sizeof name, "S%03d", i);
      std::snprintf(name2, sizeof name2, "D%03d", j);
      mps += entry(var, name, 1.0);
      mps += entry(var, name2, 1.0);
    }
  }
  mps += "RHS\n";
  for (int i = 0; i < sources; ++i) {
    std::snprintf(name, sizeof name, "S%03d", i);
    mps += entry("RHS", name, supply[i]);
  }
  for (int j = 0; j < sinks; ++j) {
    std::snprintf(name, sizeof name, "D%03d", j);
    mps += entry("RHS", name, demand[j]);
  }
  return mps + "ENDATA\n";
}

std::string marketSplitMps(int rows, int columns) {
  Sequence seq;
  std::vector<std::vector<int>> a(rows, std::vector<int>(columns));
  std::string mps = "NAME          MSPLIT\nROWS\n N  DEV\n";
  char name[16], var[16];
  for (int i = 0; i < rows; ++i) {
    std::snprintf(name, sizeof name, "M%02d", i);
    mps += row("E", name);
  }
  mps += "COLUMNS\n    MARKER                 'MARKER'                 'INTORG'\n";
  for (int j = 0; j < columns; ++j) {
    std::snprintf(var, sizeof var, "Y%02d", j);
    for (int i = 0; i < rows; ++i) {
      a[i][j] = seq.next(0, 99);
      std::snprintf(name, sizeof name, "M%02d", i);
      mps += entry(var, name, a[i][j]);
    }
  }
  mps += "    MARKER                 'MARKER'                 'INTEND'\n";
  for (int i = 0; i < rows; ++i) {
    std::snprintf(name, sizeof name, "M%02d", i);
    std::snprintf(var, sizeof var, "UP%02d", i);
    mps += entry(var, "DEV", 1.0);
    mps += entry(var, name, 1.0);
    std::snprintf(var, sizeof var, "DN%02d", i);
    mps += entry(var, "DEV", 1.0);
    mps += entry(var, name, -1.0);
  }
  mps += "RHS\n";
  for (int i = 0; i < rows; ++i) {
    int sum = 0;
    for (int v : a[i]) sum += v;
    std::snprintf(name, sizeof name, "M%02d", i);
    mps += entry("RHS", name, sum / 2);
  }
  mps += "BOUNDS\n";
  for (int j = 0; j < columns; ++j) {
    std::snprintf(var, sizeof var, "Y%02d", j);
    mps += " UP BND       " + std::string(var) + std::string(8 - std::string(var).size(), ' ') +
           "             1\n";
  }
  return mps + "ENDATA\n";
}

}  // namespace e2e
