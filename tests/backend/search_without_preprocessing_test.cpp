// Searches that run without CBC's preprocessing (special ordered sets, a cutoff that can bind,
// huge integer values). There CBC's crunch of a node's problem once stopped the process (an
// assertion inside COIN) on small problems whose rows the bounds already meet and on any of two
// rows and two columns (two integer columns joined by an equality; the cbc command with
// -preprocess off stops the same way), and on huge integer values the driver's mini branch and
// bound ended in a segmentation fault within a node.
#include <cmath>
#include <string>

#include "backend_fixture.h"

namespace backendtest {
namespace {

using SearchWithoutPreprocessing = Backend;

struct WithoutPreprocessingCase {
  const char* name;
  bool emptySets;  // three empty sets of type 2 (sets keep preprocessing off)
  bool cutoff;     // a cutoff that can bind
  int objsense;
};

// min 1000 (x1 + x2) (or max -1000 (x1 + x2)), x1 >= 1 and x2 >= 0 integer, 250 x2 >= 0,
// -1000 (x1 + x2) <= 0.
TEST_F(SearchWithoutPreprocessing, SmallProblemsWhoseRowsTheBoundsMeetAreSolved) {
  const WithoutPreprocessingCase cases[] = {
      {"empty sets, maximized", true, false, -1},
      {"empty sets, minimized", true, false, 1},
      {"a cutoff that can bind", false, true, -1},
  };
  for (const WithoutPreprocessingCase& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(CPXsetdblparam(env_, CPX_PARAM_CUTLO, c.cutoff ? -1e15 : -1e75), 0);
    Problem p;
    p.objsense = c.objsense;
    p.obj = {1000.0 * c.objsense, 1000.0 * c.objsense};
    p.lb = {1, 0};
    p.ub = {1e20, 1e20};
    p.rows = {{0, 250}, {-1000, -1000}};
    p.sense = "GL";
    p.rhs = {0, 0};
    p.ctype = "II";
    cpx_lp* lp = newProblem();
    ASSERT_EQ(load(lp, p), 0);
    if (c.emptySets) {
      const char types[] = {'2', '2', '2'};
      const int beg[] = {0, 0, 0};
      ASSERT_EQ(CPXcopysos(env_, lp, 3, 0, types, beg, nullptr, nullptr, nullptr), 0);
    }
    ASSERT_EQ(CPXmipopt(env_, lp), 0);
    EXPECT_EQ(CPXgetstat(env_, lp), CPXMIP_OPTIMAL);
    double objective = 0;
    ASSERT_EQ(CPXgetobjval(env_, lp, &objective), 0);
    EXPECT_NEAR(objective, 1000.0 * c.objsense, 1e-9);
  }
}

struct NodeCase {
  const char* name;
  Problem problem;
  int stat;  // 0: any optimal status
  double objval;
  double x0;
};

TEST_F(SearchWithoutPreprocessing, SolvesNodesWithoutStoppingTheProcess) {
  const NodeCase cases[] = {
      // min x0/2: x0 - x1 = 60 with x1 in {0, 1} and -2.5 x0 >= -327.2 gives x0 = 60. The
      // upper bound of 1.1e9 alone makes the integer values possibly huge.
      {"equality between two integers",
       mip(1, {0.5, 0}, {0, 0}, {1.1e9, 1}, "II", {{-2.5, 0}, {1, -1}}, "GE",
           {-327.2087241729725, 60}),
       CPXMIP_OPTIMAL, 30, 60},
      {"the same at 1e13",
       mip(1, {0.5, 0}, {0, 0}, {1e15, 1e12}, "II", {{-2.5, 0}, {1, -1}}, "GE",
           {-327208724172972.5, 6e13}),
       CPXMIP_OPTIMAL, 3e13, 6e13},
      // A chain of rows down to 1e7 times a free integer column; it once ended in a
      // segmentation fault within a node.
      {"chain of huge values",
       ranged(mip(1, {-7, -1, 2.5, 8, 5.5, -2, 7.5, 7, 3.5},
                  {3, -1e20, -1e15, 2.9999999999, 2.9999999999, -1e20, 0, 0, 1},
                  {3, 1e20, -1e14, 3.0000000001, 3.0000000001, 1e20, 1e12, 1e12, 1e20}, "IICIIIIII",
                  {{0, 1, 0, 0, 0, 0, 0, 0, -1e7},
                   {9.5, 0, 7, -0.5, 0, 0, -5, 0, 0},
                   {0, 2, -5.5, -3, -8, -9, 0, 5, 2},
                   {0, 2, -5.5, -3, -8, -9, 0, 5, 2},
                   {0, 0, 1, 0, 0, -3, -7.5, 3, 5},
                   {0, 0, 0, 2, 0, 0, 4, 0, 5.5}},
                  "EGGGER", {0, -704321919160806, -7, 550000019999989, -1, 3457535328677}),
              5, 6),
       0, NAN, 3},
      // max x0, x0 = 10 x1 + 3 with x1 <= 477584030700000: x0 = 4775840307000003, an odd whole
      // number beyond 2^52, which CBC's rounding took for fractional.
      {"odd value beyond 2^52",
       mip(-1, {1, 0}, {0, 0}, {1e20, 477584030700000}, "II", {{1, -10}}, "E", {3}),
       CPXMIP_OPTIMAL, 4775840307000003, 4775840307000003},
  };
  for (const NodeCase& c : cases) {
    SCOPED_TRACE(c.name);
    cpx_lp* lp = newProblem();
    ASSERT_EQ(load(lp, c.problem), 0);
    ASSERT_EQ(CPXmipopt(env_, lp), 0);
    const int stat = CPXgetstat(env_, lp);
    if (c.stat != 0) {
      EXPECT_EQ(stat, c.stat);
    } else {
      EXPECT_TRUE(stat == CPXMIP_OPTIMAL || stat == CPXMIP_OPTIMAL_TOL) << stat;
    }
    std::vector<double> x(c.problem.obj.size());
    double objval = NAN;
    ASSERT_EQ(CPXsolution(env_, lp, nullptr, &objval, x.data(), nullptr, nullptr, nullptr), 0);
    if (!std::isnan(c.objval)) {
      EXPECT_NEAR(objval, c.objval, 1e-9 * std::fabs(c.objval));
    }
    EXPECT_EQ(x[0], c.x0);
  }
}

}  // namespace
}  // namespace backendtest
