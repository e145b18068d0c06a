// The warm start between major iterations: a generated pooling model with a few thousand
// variables, solved by the successive-linearization driver through the plug-in with WSTART 1
// (each subproblem starts from the basis the one before wrote) and with WSTART 0, one start
// each. Prints a table of the total LP iterations, subproblems and times of both.
//
//   pooling_warm_start [pools products sources]   (default 20 100 30)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "pooling_model.h"
#include "refhost/slp.h"
#include "solver/tzmcplex.h"

namespace {

using bench::Pooling;

struct Row {
  const char* warm;
  refhost::slp::Result result;
  double seconds = 0.0;
};

Row run(refhost::NonlinearProblem& problem, int warmStart) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                    ("vexlin-pooling-bench-" + std::to_string(warmStart));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  TZMCplex solver;
  solver.setStringParam("LOGDIR", dir.string().c_str());
  solver.setIntParam("WSTART", warmStart);
  refhost::slp::Settings settings;
  settings.starts = 1;
  settings.maxMajor = 100;
  const auto begin = std::chrono::steady_clock::now();
  Row row{warmStart == 1 ? "1" : "0", refhost::slp::solve(problem, solver, settings)};
  row.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
  std::filesystem::remove_all(dir);
  return row;
}

}  // namespace

int main(int argc, char** argv) {
  const int pools = argc > 1 ? std::atoi(argv[1]) : 20;
  const int products = argc > 2 ? std::atoi(argv[2]) : 100;
  const int sources = argc > 3 ? std::atoi(argv[3]) : 30;
  Pooling problem(pools, products, sources);
  std::printf(
      "pooling model: %d pools, %d products, %d sources: %zu variables, %zu rows, %d "
      "Jacobian entries\n",
      pools, products, sources, problem.variables().size(), problem.rows().size(),
      problem.jacobianPattern().entries());
  std::printf("%-7s %-16s %16s %8s %6s %9s %9s\n", "WSTART", "status", "objective", "majors", "LPs",
              "LP iter", "seconds");
  std::vector<Row> rows;
  for (int warm : {1, 0}) rows.push_back(run(problem, warm));
  for (const Row& r : rows) {
    std::printf("%-7s %-16s %16.8g %8d %6d %9d %9.3f\n", r.warm,
                refhost::slp::statusWord(r.result.status), r.result.objective, r.result.majors,
                r.result.lps, r.result.lpIterations, r.seconds);
  }
  if (rows[0].result.lpIterations > 0) {
    std::printf("LP iterations without the warm start / with it: %.2f\n",
                static_cast<double>(rows[1].result.lpIterations) / rows[0].result.lpIterations);
  }
  return 0;
}
