// Special ordered sets in CBC's check of a new solution (CbcModel::checkSolution): it fixes the
// integer columns at their values, then lets each set fix its members outside the solution's
// nonzero window at 0, or cross the bounds of all its members when the solution breaks the set.
// CbcSOS asserted there that each member it fixed could be zero, and the process stopped, on a
// column of two sets whose bounds the first set had crossed. When CbcSOS branches, it asserts
// that the members on either side of its separator sum to something nonzero.
#include <algorithm>
#include <cmath>
#include <vector>

#include "backend_fixture.h"

namespace backendtest {
namespace {

using SetsInTheSearch = Backend;

struct SetCase {
  const char* name;
  Problem problem;
  std::vector<char> types;
  std::vector<int> beg, ind;
  std::vector<double> weights;
  int stat;
  double objval;
};

TEST_F(SetsInTheSearch, SearchesWithoutStoppingTheProcess) {
  const SetCase cases[] = {
      // max 2 x0 + x1 + 7 x2 over binaries with 5 x1 = 0, at most one of x2, x1, x0 nonzero
      // and at most one of x1, x2: x2 = 1 is optimal.
      {"integer members of two sets", mip(-1, {2, 1, 7}, {0, 0, 0}, {1, 1, 1}, "BBB", {{0, 5, 0}},
                                          "E", {0}),
       {'2', '1', '1'}, {0, 1, 4}, {2, 2, 1, 0, 1, 2}, {-0.08, 1, 2, 3, 1, 2}, CPXMIP_OPTIMAL, 7},
      // x3 >= 1 with x1 >= 2 x3 and x0 = 2 x1, where at most one of x0, x1 may be nonzero: no
      // integer point; the sets share x0, x1 and x3.
      {"integer members of three sets, infeasible",
       mip(1, {-1, -5.5, 9, -7.5}, {-1e20, -1e20, -1e20, 1}, {1e20, 1e20, 1e20, 1e20}, "IIII",
           {{0, 1, 0, -2}, {1, -2, 0, 0}, {-2, 0, 1, 0}, {0, 0, 7, 0.5}, {4.5, -2, 5, 6}},
           "GEGGL", {0, 0, 0, -1.5, 40002}),
       {'2', '1', '2'}, {0, 3, 5}, {1, 3, 0, 0, 1, 2, 3}, {1, 2, 3, 1, 2, 1, 2},
       CPXMIP_INFEASIBLE, 0},
      // min -6e14 x5 - 75.8 x6 - 26.9 x7: x5 = 1 and every other member of the sets 0. Two
      // members weigh -4e12 alike, and weights of -4e12 beside -5000 made CBC's separator leave
      // one side empty.
      {"weights far apart and alike",
       mip(1, {0, 0, 0, 0, 0, -6e14, -75.787200244622767, -26.936149957295399, 0},
           {0, 0, -1e15, 0, 0, 0, -1e20, -5, 0}, {1e15, 1, 1e15, 1, 1, 1, 0, 5, 1}, "CBIBBIIIB",
           {{76.146055213991673, 0, 0, 0, 0, 0, -63.346444133823852, -30.92176259132971, 0}}, "G",
           {0}),
       {'2', '2', '1'}, {0, 5, 10}, {1, 0, 7, 5, 2, 3, 7, 8, 2, 5, 8, 2, 5, 3, 7},
       {-5000, -2e7, -4e12, -4e12, -5e6, 1, 2, 3, 4, 5, 1, 2, 3, 4, 5}, CPXMIP_OPTIMAL, -6e14},
      // max -0.5 x0 - 3 x6 + ...: x0 = -1e15 and x6 = -17495, the only nonzero member of the
      // sets, give 5e14 + 52488.5. The members of opposite signs on one side of CBC's separator
      // summed to 0, and CbcSOS asserted.
      {"members of opposite signs",
       ranged(mip(-1, {-0.5, 3, 0, 5, 3.5, -1.5, -3}, {-1e15, 0, 0, 0, 0, 0, -1e20},
                  {1e15, 1, 1e20, 10, 1, 1e15, 1e15}, "IBIIBCI",
                  {{1.5, 0, -1, 2, 0, 2, 0},
                   {0, 0, -4, 0, 0, -0.5, 0},
                   {0, 1, 5.5, 2, 0, 0, 4},
                   {0, 0, 0, 0, 0, 0, 0},
                   {6, 6, -7, 0, -9, 0, -1},
                   {0, 0, -3, 0, 0, -6, 7},
                   {6.5, 0, -7.5, 0, 6, 0, 2}},
                  "LLRELEL", {-607875492781364.5, 8e10, -69980, 0, -1e15, -9, -8}),
              2, 70007),
       {'2', '2', '1'}, {0, 1, 5}, {0, 2, 6, 1, 3, 2, 1, 6, 5, 3},
       {1, 1, 2, 3, 4, 1, 2, 3, 4, 5}, CPXMIP_OPTIMAL, 5e14 + 52488.5},
  };
  for (const SetCase& c : cases) {
    SCOPED_TRACE(c.name);
    cpx_lp* lp = newProblem();
    ASSERT_EQ(load(lp, c.problem), 0);
    ASSERT_EQ(CPXcopysos(env_, lp, static_cast<int>(c.types.size()),
                         static_cast<int>(c.ind.size()), c.types.data(), c.beg.data(),
                         c.ind.data(), c.weights.data(), nullptr),
              0);
    ASSERT_EQ(CPXmipopt(env_, lp), 0);
    const int stat = CPXgetstat(env_, lp);
    if (c.stat != CPXMIP_OPTIMAL) {
      EXPECT_EQ(stat, c.stat);
      continue;
    }
    // Optimal within the default relative gap of 1e-4.
    EXPECT_TRUE(stat == CPXMIP_OPTIMAL || stat == CPXMIP_OPTIMAL_TOL) << stat;
    double objval = 0;
    ASSERT_EQ(CPXgetobjval(env_, lp, &objval), 0);
    EXPECT_NEAR(objval, c.objval, std::max(1e-9, 1e-4 * std::fabs(c.objval)));
  }
}

}  // namespace
}  // namespace backendtest
