// Problems on which CoinPresolve (CLP's presolve, and CBC's preprocessing through it) derives a
// row bound beyond 1e20 and asserts in its substitution of an implied free column, stopping the
// process: a column between -1e15 and -1e14 with a coefficient of 7e12, and equalities that chain
// a column fixed at 2e14 through factors of 1e5 to 2e24. Their presolve substitutes no implied
// free column; nor does it where equalities chain integer columns far apart, on which the
// postsolve of that substitution failed.
#include <string>

#include "backend_fixture.h"

namespace backendtest {
namespace {

using PresolveLimit = Backend;

struct PresolveCase {
  const char* name;
  Problem problem;
};

TEST_F(PresolveLimit, TermsBeyondItKeepPresolveFromImpliedFreeColumns) {
  const PresolveCase cases[] = {
      {"an LP, a coefficient of 7e12 on a column at 1e15",
       ranged(ranged(mip(-1, {-42.363365384973996, 0, 0, -4, 7e8, 0, 57.245542334330707, 2, 1e-8},
                         {0.2, -1e20, 0.2, -1e15, 0.2, 1e14, 0.2, 0.5, 0},
                         {0.8, 1e20, 0.8, -1e14, 0.8, 1e15, 0.8, 7.5, 1e20}, "",
                         {{0, 0, 0, 0, -4, -5.7403893621928574, 0, 1, 64.198450104787867},
                          {0, 0, 0, 0, -8, -11.480778724385715, 0, 2, 128.39690020957573},
                          {0, 0, 0, 0, 0, 0, 0, 0, 0},
                          {-5, 0, 0, 7e12, 91.638009556192799, 0, -1.5, -89.842045066256873, 8},
                          {0, 0, 0, -9, -1.4999999999992, 0, 0, -19.324150546638435, 0},
                          {0, 0, 0, -54.561229898691153, 0, -8, 0, 9e5, -9e7},
                          {0, 0, 0, 0, 0, 0, 0, 0, 0}},
                         "GGRRLLE", {-1e20, -1e20, 2e8, -4e-5, 1e20, 1e20, 0}),
                     2, -2e8),
              3, -7)},
      {"a MIP, equalities that chain a column to 2e24",
       mip(-1, {-4, 1, -5, -8, 0, 0, -4, 6, 9, -4},
           {-1e20, -1e20, 0, 1, -1e20, -1e20, 0, 0.2, -1e20, -1e20},
           {1e15, 1e20, 1e20, 1e20, 1e20, 1e20, 10, 0.8, 1e20, 1e20}, "CIIIIIICII",
           {{0, 1, 0, -1e5, 0, 0, 0, 0, 0, 0},
            {0, -1e5, 0, 0, 0, 1, 0, 0, 0, 0},
            {0, 0, 0, 0, 0, -1e5, 0, 0, 0, 1},
            {0, 0, 0, 0, 0, 0, 0, 0, 1, -1e5},
            {0, 0, -2, 0, -6, 0, -2, 5, -4.5, 5},
            {-5, 8, 0, -2, 8, 0, 2.5, 0, 0, -1.5},
            {0, -6, 5, 0, 0, 6.5, 6.5, 0, 0, -13.5},
            {0, 0, 0, 0, 0, 1, 0, 0, 0, 0}},
           "GEEEGLEE", {0, 0, 0, 0, -1e20, -1e15, -5.5, 2e14})},
  };
  for (const PresolveCase& c : cases) {
    SCOPED_TRACE(c.name);
    Collected logged;
    ASSERT_EQ(CPXaddfuncdest(env_, log_, &logged, Collected::receive), 0);
    cpx_lp* lp = newProblem();
    ASSERT_EQ(load(lp, c.problem), 0);
    const bool mip = !c.problem.ctype.empty();
    ASSERT_EQ(mip ? CPXmipopt(env_, lp) : CPXlpopt(env_, lp), 0);
    EXPECT_NE(CPXgetstat(env_, lp), 0);
    EXPECT_NE(logged.all().find("substitutes no implied free column"), std::string::npos)
        << logged.all();
    ASSERT_EQ(CPXdelfuncdest(env_, log_, &logged, Collected::receive), 0);
  }
}

// Equalities x0 = 1000 x4, x7 = 1000 x0, x5 = 1000 x7 and x1 = 1000 x5 chain integer columns
// to 1e12 times x4: the postsolve of presolve's substitution of implied free columns ended in a
// segmentation fault in the relaxation's solve, as it does in the clp and cbc commands. The
// point (1000, 1e12, 3.0892201910836241, 10, 1, 1e9, 3, 1e6, -1e14, 0) is feasible; nothing is
// minimized.
TEST_F(PresolveLimit, IntegerChainsKeepPresolveFromImpliedFreeColumns) {
  Collected logged;
  ASSERT_EQ(CPXaddfuncdest(env_, log_, &logged, Collected::receive), 0);
  cpx_lp* lp = newProblem();
  Problem chains = mip(
      1, std::vector<double>(10, 0.0),
      {-1e20, -1e20, 0, -1e20, 1, -1e20, 2.9999999999, -1e20, -1e15, 0},
      {1e20, 1e20, 10, 1e20, 1e20, 1e20, 3.0000000001, 1e20, -1e14, 1}, "IICIIIIIIB",
      {{1, 0, 0, 0, -1000, 0, 0, 0, 0, 0},
       {-1000, 0, 0, 0, 0, 0, 0, 1, 0, 0},
       {0, 0, 0, 0, 0, 1, 0, -1000, 0, 0},
       {0, 1, 0, 0, 0, -1000, 0, 0, 0, 0},
       {0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
       {1, 0, 0, 0, 0, 0, 0, 0, 0, 0},
       {0, 1, 0, 0, 0, -1000, 0, 0, 0, 0},
       {0, -0.5, 3.5, 0, 3, 0, 8, 0, 0, -7},
       {0, 9, -6, 0, 0.5, 0, -9, -9, 0, 0},
       {0, 0, 7.5, -9, 0, -3, 0, -7.5, 0, 0},
       {0, -0.5, 3.5, 0, 3, 0, 8, 0, 0, -7}},
      "EEEEEGLGERR",
      {0, 0, 0, 0, 0, 900, 9, -499999999962.18774, 8999990999954.9648, -2, -499999999962.18774});
  ASSERT_EQ(load(lp, ranged(ranged(chains, 9, -80000000000005), 10, 9e9)), 0);
  ASSERT_EQ(CPXmipopt(env_, lp), 0);
  const int stat = CPXgetstat(env_, lp);
  EXPECT_TRUE(stat == CPXMIP_OPTIMAL || stat == CPXMIP_OPTIMAL_TOL || stat == CPXMIP_FAIL_FEAS)
      << stat << logged.all();
  EXPECT_NE(logged.all().find("chain integer columns"), std::string::npos) << logged.all();
  ASSERT_EQ(CPXdelfuncdest(env_, log_, &logged, Collected::receive), 0);
}

}  // namespace
}  // namespace backendtest
