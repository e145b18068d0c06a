// Mixed-integer problems with a continuous column whose upper bound is 0 and whose lower bound
// lies just below it, as a linearization's trust region leaves a variable that sits at a bound
// of 0. CBC's flow cover cut generator took such a column for one that cannot go below 0, found
// its flow bound (coefficient times upper bound) 0 while the LP's value lay below it, and its
// assertion stopped the process as the search began.
#include <cmath>
#include <string>

#include "backend_fixture.h"

namespace backendtest {
namespace {

using FlowCover = Backend;

struct ZeroUpperCase {
  const char* name;
  double lower;        // of the column whose upper bound is 0
  bool bindingCutoff;  // an unbounded objective: the cutoff can bind, no preprocessing
  int flowCovers;      // FLOWCOVERS
};

TEST_F(FlowCover, AZeroUpperBoundAboveATinyLowerOneLeavesTheSearchRunning) {
  const ZeroUpperCase cases[] = {
      {"preprocessed", -5e-7, false, 0},
      {"preprocessed, cuts asked for at every node", -5e-7, false, 2},
      {"not preprocessed", -1e-8, true, 0},
      {"not preprocessed, lower bound at the generator's tolerance", -1e-6, true, 0},
  };
  for (const ZeroUpperCase& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(CPXsetintparam(env_, CPX_PARAM_FLOWCOVERS, c.flowCovers), 0);
    ASSERT_EQ(CPXsetdblparam(env_, CPX_PARAM_CUTLO, c.bindingCutoff ? -1e15 : -1e20), 0);
    // The knapsack (optimum 680) and x, which the objective sends to its lower bound, in the
    // first capacity row and in a row b - x <= 1.5 beside a column b in [0, 2]: the
    // continuous part's optimum is b - 2x = 1.5 - x. With a binding cutoff, a column f >= 0 of
    // that row costs what it gains, and leaves the objective unbounded below.
    Problem p = hardKnapsack();
    p.obj.insert(p.obj.end(), {-2.0, 1.0, c.bindingCutoff ? -1.0 : 0.0});
    p.lb.insert(p.lb.end(), {c.lower, 0.0, 0.0});
    p.ub.insert(p.ub.end(), {0.0, 2.0, 1e20});
    p.ctype += "CCC";
    p.rows[0].insert(p.rows[0].end(), {c.bindingCutoff ? 0.0 : -1.0, 0.0, 0.0});
    p.rows[1].insert(p.rows[1].end(), {0.0, 0.0, 0.0});
    std::vector<double> row(50, 0.0);
    row.insert(row.end(), {-1.0, 1.0, c.bindingCutoff ? -1.0 : 0.0});
    p.rows.push_back(row);
    p.sense += "L";
    p.rhs.push_back(1.5);
    cpx_lp* lp = newProblem();
    ASSERT_EQ(load(lp, p), 0);
    ASSERT_EQ(CPXmipopt(env_, lp), 0);
    EXPECT_EQ(CPXgetstat(env_, lp), CPXMIP_OPTIMAL);
    double objective = NAN;
    ASSERT_EQ(CPXgetobjval(env_, lp, &objective), 0);
    EXPECT_NEAR(objective, 681.5 - c.lower, 1e-9);
  }
}

}  // namespace
}  // namespace backendtest
