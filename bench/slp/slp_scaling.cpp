// The driver on models of growing size: generated pooling models, sparse convex quadratics with
// linear rows, and networks with quadratic arc costs, from about 10^3 to 10^5 variables, one
// start each through the plug-in and the optimizer library. Prints per model the ending, major
// iterations, subproblems, simplex iterations, the total time and its split per major
// iteration: the model's evaluations (values and derivatives), the driver's own work (the
// subproblem's structure and values, the tests), the plug-in (extraction, scaling, loading,
// the return of the solution), its files (basis written and read, model file) and the
// optimizer's solves. Then the first subproblem of each model as the plug-in writes it (MPS),
// solved by the clp command, beside the optimizer library's time for the same subproblem.
//
//   slp_scaling [largest-variables [max-major [families [v]]]]   (default 120000 300 pqn)
//
// families: p pooling, q quadratic, n network; v prints every major iteration. The optimizer's and
// the files' times come from wrapping their calls at link time (see CMakeLists.txt).
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "optimizer/cpx.h"
#include "pooling_model.h"
#include "refhost/slp.h"
#include "solver/tzmcplex.h"

using Clock = std::chrono::steady_clock;

namespace {
double since(Clock::time_point begin) {
  return std::chrono::duration<double>(Clock::now() - begin).count();
}
double gOptimizerSeconds = 0.0, gFileSeconds = 0.0;
std::vector<double> gSolveSeconds;  // each solve of the optimizer, in order
}  // namespace

extern "C" {
int __real_CPXlpopt(cpx_env* env, cpx_lp* lp);
int __real_CPXmipopt(cpx_env* env, cpx_lp* lp);
int __real_CPXmbasewrite(cpx_env* env, cpx_lp* lp, const char* filename);
int __real_CPXreadcopybase(cpx_env* env, cpx_lp* lp, const char* filename);
int __real_CPXwriteprob(cpx_env* env, cpx_lp* lp, const char* filename, const char* type);

int __wrap_CPXlpopt(cpx_env* env, cpx_lp* lp) {
  const auto begin = Clock::now();
  const int status = __real_CPXlpopt(env, lp);
  gSolveSeconds.push_back(since(begin));
  gOptimizerSeconds += gSolveSeconds.back();
  return status;
}
int __wrap_CPXmipopt(cpx_env* env, cpx_lp* lp) {
  const auto begin = Clock::now();
  const int status = __real_CPXmipopt(env, lp);
  gSolveSeconds.push_back(since(begin));
  gOptimizerSeconds += gSolveSeconds.back();
  return status;
}
int __wrap_CPXmbasewrite(cpx_env* env, cpx_lp* lp, const char* filename) {
  const auto begin = Clock::now();
  const int status = __real_CPXmbasewrite(env, lp, filename);
  gFileSeconds += since(begin);
  return status;
}
int __wrap_CPXreadcopybase(cpx_env* env, cpx_lp* lp, const char* filename) {
  const auto begin = Clock::now();
  const int status = __real_CPXreadcopybase(env, lp, filename);
  gFileSeconds += since(begin);
  return status;
}
int __wrap_CPXwriteprob(cpx_env* env, cpx_lp* lp, const char* filename, const char* type) {
  const auto begin = Clock::now();
  const int status = __real_CPXwriteprob(env, lp, filename, type);
  gFileSeconds += since(begin);
  return status;
}
}

namespace {

using refhost::kInfinity;
using refhost::NlRow;
using refhost::NlVariable;

// The parts every generated model shares; a family fills them and evaluates.
class Generated : public refhost::NonlinearProblem {
 public:
  explicit Generated(std::string name) : name_(std::move(name)) {}
  const std::string& name() const override { return name_; }
  const std::vector<NlVariable>& variables() const override { return vars_; }
  const std::vector<NlRow>& rows() const override { return rows_; }
  const std::vector<refhost::OrderedSet>& sets() const override { return sets_; }
  const std::string& objectiveName() const override { return name_; }
  bool maximize() const override { return false; }
  const refhost::SparsePattern& jacobianPattern() const override { return pattern_; }
  const std::vector<int>& objectivePattern() const override { return objectiveColumns_; }

 protected:
  // Linear rows: value and derivatives from the stored coefficients.
  void linearRows(const double* x, double* g, double* jac) const {
    for (int i = 0; i < static_cast<int>(rows_.size()); ++i) {
      double v = 0.0;
      for (int e = pattern_.start[i]; e < pattern_.start[i + 1]; ++e) {
        v += coefficients_[e] * x[pattern_.columns[e]];
      }
      g[i] = v;
    }
    if (jac != nullptr) std::copy(coefficients_.begin(), coefficients_.end(), jac);
  }
  void addRow(std::string rowName, double lower, double upper,
              const std::vector<std::pair<int, double>>& entries) {
    rows_.push_back({std::move(rowName), lower, upper, false});
    for (const auto& [column, a] : entries) {
      pattern_.columns.push_back(column);
      coefficients_.push_back(a);
    }
    pattern_.start.push_back(pattern_.entries());
  }

  std::string name_;
  std::vector<NlVariable> vars_;
  std::vector<NlRow> rows_;
  std::vector<refhost::OrderedSet> sets_;
  refhost::SparsePattern pattern_;
  std::vector<double> coefficients_;
  std::vector<int> objectiveColumns_;
};

// min Σ w_j (x_j - c_j)² + ½ Σ x_j x_{j+1} over -10 <= x <= 10, with n/4 rows Σ a x <= b of
// four random columns each: convex (the weights are at least 1), its optimum not a vertex.
class Quadratic : public Generated {
 public:
  explicit Quadratic(int n) : Generated("quadratic") {
    std::mt19937_64 engine(5);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    for (int j = 0; j < n; ++j) {
      vars_.push_back({"x" + std::to_string(j), -10.0, 10.0, RT_VAR_CONTINUOUS, 0.0, true});
      weight_.push_back(1.0 + 4.0 * u(engine));
      centre_.push_back(-5.0 + 10.0 * u(engine));
      objectiveColumns_.push_back(j);
    }
    std::uniform_int_distribution<int> column(0, n - 1);
    for (int i = 0; i < n / 4; ++i) {
      std::vector<std::pair<int, double>> entries;
      std::vector<int> cols;
      while (cols.size() < 4) {
        const int c = column(engine);
        if (std::find(cols.begin(), cols.end(), c) == cols.end()) cols.push_back(c);
      }
      std::sort(cols.begin(), cols.end());
      for (int c : cols)
        entries.push_back({c, (u(engine) < 0.5 ? -1.0 : 1.0) * (0.5 + 1.5 * u(engine))});
      addRow("r" + std::to_string(i), -kInfinity, -1.0 + 4.0 * u(engine), entries);
    }
  }

  bool evaluate(const double* x, double& f, double* g, std::string&) override {
    f = objective(x, nullptr);
    linearRows(x, g, nullptr);
    return true;
  }
  bool evaluateWithDerivatives(const double* x, double& f, double* g, double* df, double* jac,
                               std::string&) override {
    f = objective(x, df);
    linearRows(x, g, jac);
    return true;
  }

 private:
  double objective(const double* x, double* df) const {
    const int n = static_cast<int>(vars_.size());
    double f = 0.0;
    for (int j = 0; j < n; ++j) {
      const double d = x[j] - centre_[j];
      f += weight_[j] * d * d;
      if (df != nullptr) df[j] = 2.0 * weight_[j] * d;
    }
    for (int j = 0; j + 1 < n; ++j) {
      f += 0.5 * x[j] * x[j + 1];
      if (df != nullptr) {
        df[j] += 0.5 * x[j + 1];
        df[j + 1] += 0.5 * x[j];
      }
    }
    return f;
  }
  std::vector<double> weight_, centre_;
};

// A k by k grid with arcs both ways between neighbours, flows within capacities, a balance row
// per node (supplies at a few nodes, demands at others), and convex arc costs c x + d x².
class Network : public Generated {
 public:
  explicit Network(int k) : Generated("network") {
    std::mt19937_64 engine(7);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    const int nodes = k * k;
    std::vector<std::vector<std::pair<int, double>>> at(nodes);
    auto arc = [&](int from, int to) {
      const int a = static_cast<int>(vars_.size());
      vars_.push_back({"a" + std::to_string(from) + "_" + std::to_string(to), 0.0,
                       20.0 + 40.0 * u(engine), RT_VAR_CONTINUOUS, 0.0, true});
      linear_.push_back(1.0 + 9.0 * u(engine));
      quadratic_.push_back(0.05 + 0.5 * u(engine));
      objectiveColumns_.push_back(a);
      at[from].push_back({a, 1.0});
      at[to].push_back({a, -1.0});
    };
    for (int r = 0; r < k; ++r) {
      for (int c = 0; c < k; ++c) {
        const int v = r * k + c;
        if (c + 1 < k) arc(v, v + 1), arc(v + 1, v);
        if (r + 1 < k) arc(v, v + k), arc(v + k, v);
      }
    }
    // Every node has a demand of 1; every 37th supplies its share of the total.
    std::vector<double> supply(nodes, -1.0);
    std::vector<int> sources;
    for (int v = 0; v < nodes; v += 37) sources.push_back(v);
    for (int v : sources) supply[v] += static_cast<double>(nodes) / sources.size();
    for (int v = 0; v < nodes; ++v) {
      std::sort(at[v].begin(), at[v].end());
      addRow("n" + std::to_string(v), supply[v], supply[v], at[v]);
    }
  }

  bool evaluate(const double* x, double& f, double* g, std::string&) override {
    f = objective(x, nullptr);
    linearRows(x, g, nullptr);
    return true;
  }
  bool evaluateWithDerivatives(const double* x, double& f, double* g, double* df, double* jac,
                               std::string&) override {
    f = objective(x, df);
    linearRows(x, g, jac);
    return true;
  }

 private:
  double objective(const double* x, double* df) const {
    double f = 0.0;
    for (std::size_t a = 0; a < linear_.size(); ++a) {
      f += (linear_[a] + quadratic_[a] * x[a]) * x[a];
      if (df != nullptr) df[a] = linear_[a] + 2.0 * quadratic_[a] * x[a];
    }
    return f;
  }
  std::vector<double> linear_, quadratic_;
};

// Counts the time of the model's own evaluations.
class Timed : public refhost::NonlinearProblem {
 public:
  explicit Timed(refhost::NonlinearProblem& inner) : p_(inner) {}
  const std::string& name() const override { return p_.name(); }
  const std::vector<NlVariable>& variables() const override { return p_.variables(); }
  const std::vector<NlRow>& rows() const override { return p_.rows(); }
  const std::vector<refhost::OrderedSet>& sets() const override { return p_.sets(); }
  const std::string& objectiveName() const override { return p_.objectiveName(); }
  bool maximize() const override { return p_.maximize(); }
  const refhost::SparsePattern& jacobianPattern() const override { return p_.jacobianPattern(); }
  const std::vector<int>& objectivePattern() const override { return p_.objectivePattern(); }
  bool evaluate(const double* x, double& f, double* g, std::string& error) override {
    const auto begin = Clock::now();
    const bool ok = p_.evaluate(x, f, g, error);
    seconds += since(begin);
    ++evaluations;
    return ok;
  }
  bool evaluateWithDerivatives(const double* x, double& f, double* g, double* df, double* jac,
                               std::string& error) override {
    const auto begin = Clock::now();
    const bool ok = p_.evaluateWithDerivatives(x, f, g, df, jac, error);
    seconds += since(begin);
    ++evaluations;
    return ok;
  }
  double seconds = 0.0;
  int evaluations = 0;

 private:
  refhost::NonlinearProblem& p_;
};

struct Case {
  std::string family;
  std::unique_ptr<refhost::NonlinearProblem> problem;
};

std::vector<Case> cases(int largest, const std::string& families) {
  std::vector<Case> out;
  // Pooling: pools, products, sources; about pools * products variables.
  const std::array<std::array<int, 3>, 3> pooling{{{10, 80, 30}, {40, 230, 60}, {100, 950, 120}}};
  const std::array<int, 3> quadratic{1000, 10000, 100000};
  const std::array<int, 3> grid{16, 50, 158};
  for (int s = 0; s < 3; ++s) {
    if (families.find('p') != std::string::npos) {
      const auto& [pools, products, sources] = pooling[s];
      out.push_back({"pooling", std::make_unique<bench::Pooling>(pools, products, sources)});
    }
    if (families.find('q') != std::string::npos) {
      out.push_back({"quadratic", std::make_unique<Quadratic>(quadratic[s])});
    }
    if (families.find('n') != std::string::npos) {
      out.push_back({"network", std::make_unique<Network>(grid[s])});
    }
  }
  std::vector<Case> kept;
  for (Case& c : out) {
    if (static_cast<int>(c.problem->variables().size()) <= largest) kept.push_back(std::move(c));
  }
  return kept;
}

// The optimizer time printed by the clp command for the MPS file, or -1.
double clpSeconds(const std::filesystem::path& mps, double& wall) {
  const std::filesystem::path out = mps.string() + ".clp";
  const std::string command = "clp " + mps.string() + " -solve > " + out.string() + " 2>&1";
  const auto begin = Clock::now();
  const int rc = std::system(command.c_str());
  wall = since(begin);
  if (rc != 0) return -1.0;
  std::FILE* file = std::fopen(out.string().c_str(), "r");
  if (file == nullptr) return -1.0;
  double seconds = -1.0;
  char line[512];
  while (std::fgets(line, sizeof line, file) != nullptr) {
    // "Optimal objective ... - 1234 iterations time 0.122"
    const char* at = std::strstr(line, "iterations time ");
    if (at != nullptr) seconds = std::atof(at + std::strlen("iterations time "));
  }
  std::fclose(file);
  return seconds;
}

}  // namespace

int main(int argc, char** argv) {
  const int largest = argc > 1 ? std::atoi(argv[1]) : 120000;
  const int maxMajor = argc > 2 ? std::atoi(argv[2]) : 300;
  const std::string families = argc > 3 ? argv[3] : "pqn";
  const bool verbose = argc > 4 && std::string(argv[4]) == "v";  // every major iteration too
  std::printf("%-9s %7s %7s %-16s %15s %6s %5s %8s %8s | per major, ms: %7s %7s %7s %7s %7s\n",
              "model", "vars", "rows", "status", "objective", "majors", "LPs", "LP iter", "seconds",
              "eval", "driver", "plug-in", "files", "optim");
  struct ClpRow {
    std::string model;
    double ours, clp, clpWall;
  };
  std::vector<ClpRow> clpRows;
  for (Case& c : cases(largest, families)) {
    Timed problem(*c.problem);
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("vexlin-slp-scaling-" + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    TZMCplex solver;
    solver.setStringParam("LOGDIR", dir.string().c_str());
    solver.setIntParam("REPORT", 1);  // the first subproblem as an MPS file
    // As vexlin-host runs a nonlinear model: each subproblem from the basis of the one before.
    solver.setIntParam("WSTART", 1);
    solver.setIntParam("MAXNODE", 1000);
    refhost::slp::Settings settings;
    settings.starts = 1;
    settings.maxMajor = maxMajor;
    gOptimizerSeconds = gFileSeconds = 0.0;
    gSolveSeconds.clear();
    const auto begin = Clock::now();
    const refhost::slp::Result r = refhost::slp::solve(problem, solver, settings);
    const double seconds = since(begin);
    const double majors = std::max(1, r.majors);
    const double plugin = r.lpSeconds - gOptimizerSeconds - gFileSeconds;
    const double driver = seconds - r.lpSeconds - problem.seconds;
    std::printf("%-9s %7zu %7zu %-16s %15.8g %6d %5d %8d %8.2f | %22.2f %7.2f %7.2f %7.2f %7.2f\n",
                c.family.c_str(), problem.variables().size(), problem.rows().size(),
                (std::string(refhost::slp::statusWord(r.status)) +
                 (r.reason.empty() ? "" : " (" + r.reason + ")"))
                    .c_str(),
                r.objective, r.majors, r.lps, r.lpIterations, seconds,
                1e3 * problem.seconds / majors, 1e3 * driver / majors, 1e3 * plugin / majors,
                1e3 * gFileSeconds / majors, 1e3 * gOptimizerSeconds / majors);
    if (verbose) {
      for (const refhost::slp::IterationRecord& h : r.history) {
        std::printf("  major %3d %-4s %s lps %d iterations %6d radius %.3g penalty %.3g\n", h.major,
                    h.step.c_str(), h.accepted ? "taken" : "     ", h.lps, h.lpIterations, h.radius,
                    h.penalty);
      }
    }
    std::fflush(stdout);
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
      if (entry.path().extension() == ".mps" && !gSolveSeconds.empty()) {
        double wall = 0.0;
        const double clp = clpSeconds(entry.path(), wall);
        clpRows.push_back({c.family + " " + std::to_string(problem.variables().size()),
                           gSolveSeconds.front(), clp, wall});
      }
    }
    std::filesystem::remove_all(dir);
  }
  std::printf("\nfirst subproblem: %-18s %12s %12s %12s\n", "model", "optimizer s", "clp s",
              "clp wall s");
  for (const ClpRow& row : clpRows) {
    std::printf("                  %-18s %12.3f %12.3f %12.3f\n", row.model.c_str(), row.ours,
                row.clp, row.clpWall);
  }
  return 0;
}
