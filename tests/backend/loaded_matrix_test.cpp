// While CLP solves, its model holds the only copy of the matrix's values; the library reads them
// back afterwards. The problem written after an optimization must be the one written before it,
// entries CLP drops (zeros, magnitudes down to 1e-20 and below) and columns whose rows come in
// no order included, and a second optimization must find what the first found.
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "backend_fixture.h"

namespace backendtest {
namespace {

std::string readAll(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

using LoadedMatrix = Backend;

// min x + y + z, rows r1: x + y >= 1, r2: y + z >= 1, r3: x + z >= 1, with entries CLP drops
// and a column listing its rows backwards. Optimum 1.5 at (0.5, 0.5, 0.5).
int loadWithSmallEntries(cpx_env* env, cpx_lp* lp, const std::vector<int>& ind,
                         const std::vector<double>& val, const std::vector<int>& beg,
                         const std::vector<int>& cnt) {
  const double obj[] = {1, 1, 1};
  const double rhs[] = {1, 1, 1};
  const double lb[] = {0, 0, 0};
  const double ub[] = {1e20, 1e20, 1e20};
  const double rng[] = {0, 0, 0};
  char sense[] = "GGG";
  char x[] = "x", y[] = "y", z[] = "z", r1[] = "r1", r2[] = "r2", r3[] = "r3";
  char* cols[] = {x, y, z};
  char* rows[] = {r1, r2, r3};
  return CPXcopylpwnames(env, lp, 3, 3, 1, obj, rhs, sense, beg.data(), cnt.data(), ind.data(),
                         val.data(), lb, ub, rng, cols, rows);
}

TEST_F(LoadedMatrix, SurvivesTheOptimizationAsLoaded) {
  struct Case {
    const char* name;
    int preind;  // presolve on or off: CLP runs on the model itself or on a presolved copy
  };
  // x: r3, r2 (0.0), r1; y: r1, r2, r3 (1e-21); z: r2, r3, r1 (-1e-30).
  const std::vector<int> ind = {2, 1, 0, 0, 1, 2, 1, 2, 0};
  const std::vector<double> val = {1.0, 0.0, 1.0, 1.0, 1.0, 1e-21, 1.0, 1.0, -1e-30};
  const std::vector<int> beg = {0, 3, 6};
  const std::vector<int> cnt = {3, 3, 3};
  for (const Case& c : {Case{"presolve", 1}, Case{"no presolve", 0}}) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(CPXsetintparam(env_, CPX_PARAM_PREIND, c.preind), 0);
    cpx_lp* lp = newProblem();
    ASSERT_EQ(loadWithSmallEntries(env_, lp, ind, val, beg, cnt), 0);
    const std::string before = ::testing::TempDir() + "loaded-before.mps";
    const std::string after = ::testing::TempDir() + "loaded-after.mps";
    ASSERT_EQ(CPXwriteprob(env_, lp, before.c_str(), "MPS"), 0);
    for (int run = 0; run < 2; ++run) {
      ASSERT_EQ(CPXlpopt(env_, lp), 0);
      EXPECT_EQ(CPXgetstat(env_, lp), CPX_STAT_OPTIMAL);
      double objval = 0;
      ASSERT_EQ(CPXgetobjval(env_, lp, &objval), 0);
      EXPECT_NEAR(objval, 1.5, 1e-9);
    }
    ASSERT_EQ(CPXwriteprob(env_, lp, after.c_str(), "MPS"), 0);
    const std::string written = readAll(before);
    EXPECT_NE(written.find("9.9999999999999991e-22"), std::string::npos) << written;
    EXPECT_EQ(readAll(after), written);
  }
}

// The objective and the bounds live in CLP's model alone during the run as well, in CLP's
// infinity: they come back as loaded, infinite bounds (given beyond 1e20 too), ranges of either
// sign and the sense of a maximization included.
// max x + 2y - z, r1: x + y <= 4, r2: 1 <= x - y + z <= 3 (range -2 on rhs 3), r3: y + z = 2;
// x free, y in [-3, 1e25], z in [0, 1]. Optimum 16/3 at (7/3, 5/3, 1/3).
TEST_F(LoadedMatrix, BoundsAndObjectiveSurviveTheOptimizationAsLoaded) {
  const double obj[] = {1, 2, -1};
  const double rhs[] = {4, 3, 2};
  const double lb[] = {-1e20, -3, 0};
  const double ub[] = {1e20, 1e25, 1};
  const double rng[] = {0, -2, 0};
  char sense[] = "LRE";
  const int beg[] = {0, 2, 5};
  const int cnt[] = {2, 3, 2};
  const int ind[] = {0, 1, 0, 1, 2, 1, 2};
  const double val[] = {1, 1, 1, -1, 1, 1, 1};
  char x[] = "x", y[] = "y", z[] = "z", r1[] = "r1", r2[] = "r2", r3[] = "r3";
  char* cols[] = {x, y, z};
  char* rows[] = {r1, r2, r3};
  for (const int preind : {1, 0}) {
    SCOPED_TRACE(preind == 1 ? "presolve" : "no presolve");
    ASSERT_EQ(CPXsetintparam(env_, CPX_PARAM_PREIND, preind), 0);
    cpx_lp* lp = newProblem();
    ASSERT_EQ(CPXcopylpwnames(env_, lp, 3, 3, -1, obj, rhs, sense, beg, cnt, ind, val, lb, ub, rng,
                              cols, rows),
              0);
    const std::string before = ::testing::TempDir() + "bounds-before.mps";
    const std::string after = ::testing::TempDir() + "bounds-after.mps";
    ASSERT_EQ(CPXwriteprob(env_, lp, before.c_str(), "MPS"), 0);
    std::vector<double> first(3), second(3);
    for (std::vector<double>* x : {&first, &second}) {
      ASSERT_EQ(CPXlpopt(env_, lp), 0);
      ASSERT_EQ(CPXgetstat(env_, lp), CPX_STAT_OPTIMAL);
      double objval = 0;
      ASSERT_EQ(CPXsolution(env_, lp, nullptr, &objval, x->data(), nullptr, nullptr, nullptr), 0);
      EXPECT_NEAR(objval, 16.0 / 3, 1e-9);
    }
    EXPECT_EQ(first, second);
    ASSERT_EQ(CPXwriteprob(env_, lp, after.c_str(), "MPS"), 0);
    EXPECT_EQ(readAll(after), readAll(before));
  }
}

}  // namespace
}  // namespace backendtest
