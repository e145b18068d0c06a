// Diagnosis of the last optimization: the diverging index of an unbounded LP, a conflict of
// an infeasible LP that is infeasible and irreducible, and the condition number of a basis.
#include <algorithm>
#include <cmath>

#include "backend_fixture.h"

namespace backendtest {
namespace {

using Diagnosis = Backend;

// max x + y, x - y <= 1, x >= 0, y >= 0: y (and x with it) grows without bound.
Problem unboundedLp() {
  Problem p;
  p.objsense = -1;
  p.obj = {1, 1};
  p.lb = {0, 0};
  p.ub = {CPX_INFBOUND, CPX_INFBOUND};
  p.rows = {{1, -1}};
  p.sense = "L";
  p.rhs = {1};
  return p;
}

TEST_F(Diagnosis, TheDivergingIndexOfAnUnboundedLpIsAColumnOrARow) {
  ASSERT_EQ(CPXsetintparam(env_, CPX_PARAM_PREIND, 0), 0);
  ASSERT_EQ(load(unboundedLp()), 0);
  ASSERT_EQ(CPXlpopt(env_, lp_), 0);
  ASSERT_EQ(CPXgetstat(env_, lp_), CPX_STAT_UNBOUNDED);
  int row = -2, col = -2;
  ASSERT_EQ(CPXgetijdiv(env_, lp_, &row, &col), 0);
  EXPECT_TRUE((row == -1 && (col == 0 || col == 1)) || (col == -1 && row == 0))
      << row << " " << col;
}

TEST_F(Diagnosis, NoDivergingIndexAfterAnOptimum) {
  solve(signLp(1));
  int row = 0, col = 0;
  EXPECT_NE(CPXgetijdiv(env_, lp_, &row, &col), 0);
}

// Rows 0, 2 and 3 conflict (x + y >= 4, x <= 1, y <= 1); row 1 and the bounds of z are free
// of blame.
Problem infeasibleLp() {
  Problem p;
  p.obj = {1, 1, 1};
  p.lb = {0, 0, 0};
  p.ub = {10, 10, 10};
  p.rows = {{1, 1, 0}, {0, 0, 1}, {1, 0, 0}, {0, 1, 0}};
  p.sense = "GLLL";
  p.rhs = {4, 5, 1, 1};
  return p;
}

TEST_F(Diagnosis, TheConflictIsInfeasibleAndIrreducible) {
  const Problem p = infeasibleLp();
  ASSERT_EQ(load(p), 0);
  ASSERT_EQ(CPXlpopt(env_, lp_), 0);
  ASSERT_EQ(CPXgetstat(env_, lp_), CPX_STAT_INFEASIBLE);
  int nrows = 0, ncols = 0;
  ASSERT_EQ(CPXrefineconflict(env_, lp_, &nrows, &ncols), 0);
  std::vector<int> rows(nrows), rowStat(nrows), cols(ncols), colStat(ncols);
  int confstat = 0;
  ASSERT_EQ(CPXgetconflict(env_, lp_, &confstat, rows.data(), rowStat.data(), &nrows, cols.data(),
                           colStat.data(), &ncols),
            0);
  EXPECT_EQ(confstat, 31);
  std::sort(rows.begin(), rows.end());
  EXPECT_EQ(rows, (std::vector<int>{0, 2, 3}));
  for (int s : rowStat) EXPECT_EQ(s, 3);
  // The column bounds in the conflict may only be the lower bounds of x and y (not needed).
  for (int c : cols) EXPECT_NE(c, 2);
}

TEST_F(Diagnosis, NoConflictForAFeasibleProblem) {
  solve(signLp(1));
  int nrows = 0, ncols = 0;
  EXPECT_NE(CPXrefineconflict(env_, lp_, &nrows, &ncols), 0);
  int confstat = 0;
  EXPECT_EQ(
      CPXgetconflict(env_, lp_, &confstat, nullptr, nullptr, &nrows, nullptr, nullptr, &ncols),
      CPXERR_NO_CONFLICT);
}

// At the minimum of the sign LP the basis is x, y, z and the slack of r4:
//   B = [1 1 0 0; 1 -1 0 0; 0 1 1 0; 1 0 1 1]   (columns x, y, z, slack of r4; r4's slack
// enters with coefficient 1 in CLP's row-activity form up to sign, which the 1-norm ignores).
// ||B||_1 = 3, ||B^-1||_1 = 2.5 (computed by hand below), so kappa = 7.5.
TEST_F(Diagnosis, TheConditionNumberMatchesADenseComputation) {
  solve(signLp(1));
  double kappa = 0;
  ASSERT_EQ(CPXgetdblquality(env_, lp_, &kappa, CPX_KAPPA), 0);
  // B^-1 = [0.5 0.5 0 0; 0.5 -0.5 0 0; -0.5 0.5 1 0; 0 -1 -1 1]: column sums 1.5, 2.5, 2, 1.
  // A basis this small is measured exactly, not estimated.
  EXPECT_NEAR(kappa, 7.5, 7.5 * 1e-9);
}

TEST_F(Diagnosis, OnlyTheConditionNumberIsAQualityMeasure) {
  solve(signLp(1));
  double q = 0;
  EXPECT_NE(CPXgetdblquality(env_, lp_, &q, 1), 0);
  cpx_lp* fresh = newProblem();
  EXPECT_NE(CPXgetdblquality(env_, fresh, &q, CPX_KAPPA), 0);
}

}  // namespace
}  // namespace backendtest
