// Special ordered sets in CBC's check of a new solution (CbcModel::checkSolution): it fixes the
// integer columns at their values, then lets each set fix its members outside the solution's
// nonzero window at 0, or cross the bounds of all its members when the solution breaks the set.
// CbcSOS asserted there that each member it fixed could be zero, and the process stopped, on a
// column of two sets whose bounds the first set had crossed.
#include <vector>

#include "backend_fixture.h"

namespace backendtest {
namespace {

using SetsInTheSolutionCheck = Backend;

struct SetCase {
  const char* name;
  Problem problem;
  std::vector<char> types;
  std::vector<int> beg, ind;
  std::vector<double> weights;
  int stat;
  double objval;
};

TEST_F(SetsInTheSolutionCheck, SolutionsAreCheckedWithoutStoppingTheProcess) {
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
    EXPECT_EQ(CPXgetstat(env_, lp), c.stat);
    if (c.stat != CPXMIP_OPTIMAL) continue;
    double objval = 0;
    ASSERT_EQ(CPXgetobjval(env_, lp, &objval), 0);
    EXPECT_NEAR(objval, c.objval, 1e-9);
  }
}

}  // namespace
}  // namespace backendtest
