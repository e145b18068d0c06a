// Problems with a feasible point that CLP or CBC called infeasible, or solved to an optimum worse
// than that point, or bounded ones called unbounded, each as the random stress runs found it.
// The verdict must be true, or say that the optimizer could not decide (6 for an LP, 110 for a
// MIP); it may never be "infeasible" or "unbounded". And the checks must leave true
// infeasibility standing.
#include <cmath>

#include "backend_fixture.h"

namespace backendtest {
namespace {

using WrongVerdicts = Backend;

constexpr double kNone = 1e20;

// min 5 x0 + 4 x2 - 5 x3 + 8 x4 + 4 x5 with x4 in [-1e15, -1e14]: the first row's terms reach
// 9.5e14, beyond what CLP's scaled simplex meets to its absolute tolerance. Feasible at
// (3.3422742340414713, 0.65876517260651968, 0, -6, -1e14, 2.9999999999671796).
Problem lpNear1e15() {
  return mip(1, {5, 0, 4, -5, 8, 4}, {0.5, 0, 0, -kNone, -1e15, 2.9999999999},
             {7.5, 10, 0, kNone, -1e14, 3.0000000001}, "",
             {{-8, 6, -4.5, 0, 9.5, 5},
              {9, 0, 0, 3, 0, 0},
              {2, 0, -5.5, 8, 2, 0},
              {3.5, 0, 0, 3, 0, 13.5},
              {5, -2, 2, 0, 0, -8}},
             "EEGLE",
             {-950000000000007.75, 12.080468106373242, -200000000000041.31, 34.197959818702074,
              -8.6061591747431194});
}

// A chain x3 = 10 x2, x4 = 10 x3, x5 = 10 x4, x1 = 10 x5, x6 = 10 x1 from x2 >= 1, all
// integer, and x7 in no row with cost -3: the relaxation is unbounded, and CLP's dual simplex
// called it infeasible. Feasible at (3, 20000, 2, 20, 200, 2000, 200000, 0, 1, 5).
Problem unboundedChain() {
  Problem p = mip(1, {-9, -3, -4, -6, 4, 4, -1, -3, 0, -1},
                  {0, -kNone, 1, -kNone, -kNone, -kNone, -kNone, 0, 0, 0.5},
                  {10, kNone, kNone, kNone, kNone, kNone, kNone, kNone, 1, 7.5}, "IIIIIIIIII",
                  {{0, 0, -10, 1, 0, 0, 0, 0, 0, 0},
                   {0, 0, 0, -10, 1, 0, 0, 0, 0, 0},
                   {0, 0, 0, 0, -10, 1, 0, 0, 0, 0},
                   {0, 1, 0, 0, 0, -10, 0, 0, 0, 0},
                   {0, -10, 0, 0, 0, 0, 1, 0, 0, 0},
                   {0, 0, 0, -9, 0, 0, -6.5, 0, 0, -2},
                   {-1, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
                  "EEEEELG", {0, 0, 0, 0, 0, -1300182, -3});
  return p;
}

// max -7 x0 - 9 x1 - 3 x2 over integers with x2 = 2 x0, x1 = 2 x2 and
// -200000 x1 + 8 x2 <= -3999919.9991, so x0 >= 4.999999998875: the optimum is x0 = 5, -245.
// Beside the entry -4e14, the driver's bound tightening called the problem infeasible.
Problem tightenedAway() {
  return mip(-1, {-7, -9, -3}, {1, -kNone, -kNone}, {kNone, kNone, kNone}, "III",
             {{-2, 0, 1}, {0, 1, -2}, {0, 0, -4e14}, {0, -200000, 8}, {-4, 0, 2}}, "EELLE",
             {0, 0, 3, -3999919.9991000001, 0});
}

// Entries from 4e-10 to 1e9 beside a chain: CBC finds no integer point, though
// (0, 3, 3, 30, 300, 1) is one. No search over such numbers proves anything.
Problem entriesFarApart() {
  return mip(1, {0, 6, 3.5, -6, 0, -400}, {0, 1, 2.9999999999, -kNone, -kNone, 0},
             {1, kNone, 3.0000000001, kNone, kNone, kNone}, "BCICCB",
             {{0, -10, 0, 1, 0, 0},
              {0, 0, 0, -10, 1, 0},
              {-1e9, -2.5, 0, 0, 4, 0},
              {0, -6, 0, 0, 0, -55.875456163031636},
              {8, 0, 0, -7.5, 0, 0},
              {-7.0000000000000005e-08, -4.0000000000000001e-10, 0, 0, 1.5, 0},
              {0, 0, 0, 0, 0, 0}},
             "EGEELGE",
             {0, 0, 1192.5, -73.875456163031629, 4.9999999999999998e-08, 449.99999999879998, 0});
}

// max x0 - 38.68 x1 - 6 x4 with every column bounded (to 1e15): CLP's cleanup after presolve
// ended "dual infeasible", and the problem was called unbounded. The optimum is 3.8676e16 at
// (1.67, -1e15, 9.998e14, -5, 0).
Problem boundedColumns() {
  return mip(-1, {1, -38.676181744037173, 0, 0, -6}, {-5, -1e15, -1e15, -5, 0},
             {5, 1e15, 1e15, 5, 1e12}, "",
             {{-6e14, 0, 0, 0, -9e12},
              {-51.990610356189478, -300000, 0, 0, 0},
              {1, -100000, 0, 0, 3.5},
              {0, 2, 5, 0, 4},
              {0, 1, 2, -63.783911482922392, -9}},
             "EGLGG", {-1e15, 1e15, kNone, 1e15, 999551666780835.75});
}

Problem continuousMip(Problem p) {
  p.ctype.assign(p.obj.size(), 'C');
  return p;
}

struct Case {
  const char* name;
  Problem problem;
  int stat;            // what the optimizer must say
  double objval = NAN;  // with the optimum's objective value
};

TEST_F(WrongVerdicts, FeasibleProblemsAreNeverCalledInfeasible) {
  const Case cases[] = {
      {"LP with terms near 1e15: undecided", lpNear1e15(), CPX_STAT_NUM_BEST},
      {"unbounded relaxation of a chain", unboundedChain(), CPXMIP_INForUNBD},
      {"bound tightening beside an entry of 4e14", tightenedAway(), CPXMIP_OPTIMAL, -245},
      {"entries from 4e-10 to 1e9: undecided", entriesFarApart(), CPXMIP_FAIL_INFEAS},
      // x fixed at 1000 and x <= 1000 - 5e-4, or its mirror -x >= -1000 + 5e-4: met to 5e-7
      // of the bound, within the tolerance, so neither is proven infeasible.
      {"fixed column within the tolerance", mip(1, {1}, {1e3}, {1e3}, "", {{1}}, "L", {1e3 - 5e-4}),
       CPX_STAT_NUM_BEST},
      {"its mirror", mip(1, {1}, {1e3}, {1e3}, "", {{-1}}, "G", {-1e3 + 5e-4}), CPX_STAT_NUM_BEST},
      {"every column bounded: no unbounded verdict", boundedColumns(), CPX_STAT_OPTIMAL,
       3.8676181744037173e16},
      {"the same, continuous columns only, as a MIP", continuousMip(boundedColumns()),
       CPXMIP_OPTIMAL, 3.8676181744037173e16},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    cpx_lp* lp = newProblem();
    ASSERT_EQ(load(lp, c.problem), 0);
    ASSERT_EQ(c.problem.ctype.empty() ? CPXlpopt(env_, lp) : CPXmipopt(env_, lp), 0);
    EXPECT_EQ(CPXgetstat(env_, lp), c.stat);
    double objval = 0.0;
    if (std::isnan(c.objval)) {
      EXPECT_NE(CPXgetobjval(env_, lp, &objval), 0) << "an undecided problem has no solution";
    } else {
      ASSERT_EQ(CPXgetobjval(env_, lp, &objval), 0);
      EXPECT_NEAR(objval, c.objval, 1e-6 * std::fabs(c.objval));
    }
  }
}

// True infeasibility keeps its verdict: the checks find a proof, in small numbers and with free
// columns whose terms cancel in the proof.
TEST_F(WrongVerdicts, InfeasibleProblemsStayInfeasible) {
  const Case cases[] = {
      // x0 + x1 >= 2 and x0 + x1 <= 1 with both free.
      {"LP, free columns", mip(1, {1, 1}, {-kNone, -kNone}, {kNone, kNone}, "", {{1, 1}, {1, 1}},
                               "GL", {2, 1}),
       CPX_STAT_INFEASIBLE},
      // x0 - 1e6 x1 >= 11.5 with x0 in [0, 10] and x1 in [0, 1e-6]: at most 10.
      {"LP, bounds", mip(1, {1, 0}, {0, 0}, {10, 1e-6}, "", {{1, -1e6}}, "G", {11.5}),
       CPX_STAT_INFEASIBLE},
      // The same rows, integer: the relaxation proves it.
      {"MIP, relaxation", mip(1, {1, 1}, {-kNone, -kNone}, {kNone, kNone}, "II", {{1, 1}, {1, 1}},
                              "GL", {2, 1}),
       CPXMIP_INFEASIBLE},
      // 2 x0 + 2 x1 = 3 over integers: only the search proves it.
      {"MIP, integrality", mip(1, {1, 1}, {0, 0}, {10, 10}, "II", {{2, 2}}, "E", {3}),
       CPXMIP_INFEASIBLE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    cpx_lp* lp = newProblem();
    ASSERT_EQ(load(lp, c.problem), 0);
    ASSERT_EQ(c.problem.ctype.empty() ? CPXlpopt(env_, lp) : CPXmipopt(env_, lp), 0);
    EXPECT_EQ(CPXgetstat(env_, lp), c.stat);
  }
}

}  // namespace
}  // namespace backendtest
