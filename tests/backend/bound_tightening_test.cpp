// A problem whose rows drive a column's lower bound to 1.7e25: CLP's bound tightening, which
// CBC's driver runs on a problem it searches without preprocessing, asserts once a lower bound
// passes 1e25 and stopped the process. x1 = 1e12 (integer), and 6e13 x1 - 3.5 x0 = 7e11 puts
// x0 at 1.7e25.
#include <cmath>

#include "backend_fixture.h"

namespace backendtest {
namespace {

using BoundTightening = Backend;

TEST_F(BoundTightening, ALowerBoundBeyondItsLimitIsSearchedWithoutTheDriver) {
  Collected logged;
  ASSERT_EQ(CPXaddfuncdest(env_, log_, &logged, Collected::receive), 0);
  cpx_lp* lp = newProblem();
  ASSERT_EQ(
      load(lp, mip(-1, {0, 0, -7.1520091336901999, 7}, {0, 0, 0, 0}, {1e20, 1e12, 1, 1e20}, "CIBI",
                   {{0, 82.988248464218202, -92.48911110422965, 3e-5},
                    {0, 0, 0, -4e-9},
                    {-3.5, 6e13, 8.4286910893000169, 0}},
                   "EEE", {82988248464125.719, -2.4e-8, 7e11})),
      0);
  ASSERT_EQ(CPXmipopt(env_, lp), 0);
  // x3 = 6 is held by a row whose coefficient is -4e-9, so steps of x3 by 1 stay within the
  // feasibility tolerance for about 250 steps: the check that moves each column alone may find
  // such a point better than CBC's optimum and end 109 with it. Either ending has a solution at
  // least as good as the optimum worked out by hand.
  const int stat = CPXgetstat(env_, lp);
  ASSERT_TRUE(stat == CPXMIP_OPTIMAL || stat == CPXMIP_OPTIMAL_TOL || stat == CPXMIP_FAIL_FEAS)
      << stat << logged.all();
  double objective = 0.0;
  std::vector<double> x(4);
  ASSERT_EQ(CPXsolution(env_, lp, nullptr, &objective, x.data(), nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(x[1], 1e12);
  EXPECT_EQ(x[2], 1);
  if (stat == CPXMIP_FAIL_FEAS) {
    EXPECT_GT(objective, 7 * 6 - 7.1520091336901999);
    EXPECT_LE(std::fabs(-4e-9 * x[3] + 2.4e-8), 1e-6);
  } else {
    EXPECT_NEAR(objective, 7 * 6 - 7.1520091336901999, 1e-6);
    EXPECT_EQ(x[3], 6);
    EXPECT_NEAR(x[0], (6e25 + 8.4286910893000169 - 7e11) / 3.5, 1e12);
  }
  EXPECT_NE(logged.all().find("without the cbc command's driver"), std::string::npos)
      << logged.all();
  ASSERT_EQ(CPXdelfuncdest(env_, log_, &logged, Collected::receive), 0);
}

}  // namespace
}  // namespace backendtest
