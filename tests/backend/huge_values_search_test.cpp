// Searches over values far beyond what CLP's tolerances (1e-7) can keep apart: continuous
// columns near 1e14 and chains of integer columns that reach 1e17. CLP's primal simplex stopped
// the process (an assertion inside COIN) within CBC's feasibility pump, and a search that took
// integer values beyond 2^52 for whole called a feasible problem infeasible.
#include <cmath>

#include "backend_fixture.h"

namespace backendtest {
namespace {

using HugeValuesSearch = Backend;

struct HugeCase {
  const char* name;
  Problem problem;
  bool mayFail;  // the search may end without a verdict (status 110)
};

TEST_F(HugeValuesSearch, EndsWithAnHonestVerdict) {
  const HugeCase cases[] = {
      // The relaxation's point lies near 3e14; x0 in [0, 10] and x9 binary are the integers.
      {"a relaxation at 3e14, with the feasibility pump",
       ranged(mip(-1, {-6, 0, 8, -7, 8, -1, 0, 0, 8, 1},
                  {0, -1e20, -2.5, -1e15, -1e20, -1e15, 1, -2.5, 0, 0},
                  {10, 1e20, -0.5, -1e14, 1e20, -1e14, 1e20, -0.5, 1, 1}, "ICCCCCCCCB",
                  {{0, 0, 0, 0, 1, 0, -1e7, 0, 0, 0},
                   {0, 1, 0, 0, -1e7, 0, 0, 0, 0, 0},
                   {7.5, 0, 0, 7.5, 0, -7, 0, 6.5, -6, 0},
                   {0, 0, 9.5, 0, 0, 0, 2, 0, 0, 3.5},
                   {0, -9, -2, -7, 0, -4, 0, -1, 0, -9},
                   {0, 6, 0, 8, -1, 2, 0, 0, 0, 0},
                   {9, 3, 0, 6, 9, 0, 0, 0, -3, -3},
                   {-6, 0, -1, -2, 9.5, 0, 9, 0, 0, -2},
                   {0, 6, 6.5, -5, 0, 4, 0, 0, 0, 0}},
                  "EERLLGLEG",
                  {0, 0, 133658103998921.59, -5, -3, 747526226000317.75, 300000270000060,
                   200000284999985.5, 1e15}),
              2, 8),
       false},
      // x8 = 10 x3, x2 = 10 x8 and x7 = 10 x2 carry the free integers to 5e17 in the
      // relaxation; x = (5, -2, 1000, 10, 1, 1e15, 5, 10000, 100, -1e14) is feasible.
      {"integers at 5e17 in a feasible problem",
       mip(1, {0, -2, -3, 9, 9, -4, 0, -7, 0, 2.5},
           {-5, -2.5, -1e20, -1e20, 1, -1e15, 0, -1e20, -1e20, -1e15},
           {5, -0.5, 1e20, 1e20, 1e20, 1e15, 1e20, 1e20, 1e20, -1e14}, "CIIIICIIII",
           {{0, 0, 0, 1, -10, 0, 0, 0, 0, 0},
            {0, 0, 0, -10, 0, 0, 0, 0, 1, 0},
            {0, 0, 1, 0, 0, 0, 0, 0, -10, 0},
            {0, 0, -10, 0, 0, 0, 0, 1, 0, 0},
            {0, 9.5, 0, 0, 9, 3.5, 0, 0, 0, 6},
            {0, -8, -1, 0, -9, 11, 0, 0, 8, -2.5}},
           "EEEEGG", {0, 0, 0, 0, 1e15, 1e15}),
       true},
  };
  for (const HugeCase& c : cases) {
    SCOPED_TRACE(c.name);
    cpx_lp* lp = newProblem();
    ASSERT_EQ(load(lp, c.problem), 0);
    ASSERT_EQ(CPXmipopt(env_, lp), 0);
    const int stat = CPXgetstat(env_, lp);
    if (c.mayFail && stat == CPXMIP_FAIL_INFEAS) continue;
    EXPECT_TRUE(stat == CPXMIP_OPTIMAL || stat == CPXMIP_OPTIMAL_TOL || stat == CPXMIP_FAIL_FEAS)
        << stat;
  }
}

}  // namespace
}  // namespace backendtest
