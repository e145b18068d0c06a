// The diverging index after unbounded and infeasible results.
#include <gtest/gtest.h>

#include <ClpEventHandler.hpp>
#include <tuple>

#include "diagnosis/diagnosis.h"
#include "lp_fixture.h"

namespace diagtest {
namespace {

// min -x0 + y  s.t.  x0 - x1 >= -2,  x1 + y <= 4,  x >= 0, 0 <= y <= 3: only x0 grows without
// end (x1 is held by the second row), so the index is column 0 whatever the method.
DenseLp unboundedInColumn0() {
  return {{{1, -1, 0}, {0, 1, 1}}, {-2, -kInf}, {kInf, 4}, {0, 0, 0}, {kInf, kInf, 3}, {-1, 0, 1}};
}

// min -x - y  s.t.  r0: x - y <= 1,  r1: x + y - s = 0, s free,  x, y >= 0.
// The objective falls along x = y, so more than one index may be named; each must be one
// that the objective diverges along: x, y or the activity of r1.
DenseLp unboundedAlongAnyOf() {
  return {{{1, -1, 0}, {1, 1, -1}}, {-kInf, 0}, {1, 0}, {0, 0, -kInf},
          {kInf, kInf, kInf},       {-1, -1, 0}};
}

// x0 + x1 >= 3 with x0, x1 <= 1.
DenseLp infeasible() { return {{{1, 1}}, {3}, {kInf}, {0, 0}, {1, 1}, {1, 1}}; }

class Unbounded : public ::testing::TestWithParam<std::tuple<Method, bool>> {};

TEST_P(Unbounded, NamesTheDivergingColumn) {
  auto model = makeModel(unboundedInColumn0());
  ASSERT_EQ(solve(*model, std::get<0>(GetParam()), std::get<1>(GetParam())), 2);
  int row = -7, col = -7;
  ASSERT_TRUE(cpxcoin::divergingIndex(*model, &row, &col));
  EXPECT_EQ(col, 0);
  EXPECT_EQ(row, -1);
}

TEST_P(Unbounded, NamesAVariableOfTheRay) {
  auto model = makeModel(unboundedAlongAnyOf());
  ASSERT_EQ(solve(*model, std::get<0>(GetParam()), std::get<1>(GetParam())), 2);
  int row = -7, col = -7;
  ASSERT_TRUE(cpxcoin::divergingIndex(*model, &row, &col));
  EXPECT_TRUE((row == -1 && (col == 0 || col == 1 || col == 2)) || (col == -1 && row == 1))
      << "row " << row << " col " << col;
}

INSTANTIATE_TEST_SUITE_P(Solves, Unbounded,
                         ::testing::Combine(::testing::Values(Method::kDual, Method::kPrimal),
                                            ::testing::Bool()));

// CLP names a slack by an index at or past the column count; the caller gets it as a row. An
// entering variable that is basic cannot be one that diverges, and the index is then found
// afresh.
TEST(UnboundedAfterPrimal, SlackIsReportedAsRow) {
  auto model = makeModel(unboundedAlongAnyOf());
  ASSERT_EQ(solve(*model, Method::kPrimal, false), 2);
  ASSERT_NE(model->getRowStatus(1), ClpSimplex::basic);  // the equality row
  model->setSequenceIn(model->numberColumns() + 1);
  int row = -7, col = -7;
  ASSERT_TRUE(cpxcoin::divergingIndex(*model, &row, &col));
  EXPECT_EQ(row, 1);
  EXPECT_EQ(col, -1);
}

TEST(UnboundedAfterPrimal, BasicEnteringVariableIsNotTrusted) {
  auto model = makeModel(unboundedInColumn0());
  ASSERT_EQ(solve(*model, Method::kPrimal, false), 2);
  ASSERT_EQ(model->getRowStatus(1), ClpSimplex::basic);
  model->setSequenceIn(model->numberColumns() + 1);
  int row = -7, col = -7;
  ASSERT_TRUE(cpxcoin::divergingIndex(*model, &row, &col));
  EXPECT_EQ(col, 0);
  EXPECT_EQ(row, -1);
}

class StopAtOnce : public ClpEventHandler {
 public:
  int event(Event which) override { return which == endOfIteration ? 0 : -1; }
  ClpEventHandler* clone() const override { return new StopAtOnce(*this); }
};

// After a dual simplex the index comes from a solve of a copy, which the caller's stop
// callback and iteration limit must not reach.
TEST(UnboundedAfterDual, CopyIgnoresCallerStopAndLimits) {
  auto model = makeModel(unboundedInColumn0());
  ASSERT_EQ(solve(*model, Method::kDual, false), 2);
  const StopAtOnce stop;
  model->passInEventHandler(&stop);
  model->setMaximumIterations(0);
  int row = -7, col = -7;
  ASSERT_TRUE(cpxcoin::divergingIndex(*model, &row, &col));
  EXPECT_EQ(col, 0);
}

TEST(Infeasible, DualNamesAVariableItCouldNotRepair) {
  auto model = makeModel(infeasible());
  model->dual();
  ASSERT_EQ(model->status(), 1);
  int row = -7, col = -7;
  ASSERT_TRUE(cpxcoin::divergingIndex(*model, &row, &col));
  // Every member of the only conflict (the row and both columns) is a fair answer.
  EXPECT_TRUE((row == -1 && (col == 0 || col == 1)) || (row == 0 && col == -1))
      << "row " << row << " col " << col;
}

TEST(Infeasible, PrimalNamesNone) {
  auto model = makeModel(infeasible());
  model->primal();
  ASSERT_EQ(model->status(), 1);
  int row = -7, col = -7;
  EXPECT_FALSE(cpxcoin::divergingIndex(*model, &row, &col));
}

TEST(Infeasible, StaleIndexOfAnEarlierSolveIsNotReported) {
  auto model = makeModel(infeasible());
  model->dual();
  ASSERT_EQ(model->status(), 1);
  // The LP is changed into a feasible one, and the status is then forced back to infeasible
  // as a caller's stale record would: the dual's leaving variable no longer fits.
  model->setRowLower(0, 1.0);
  model->primal();
  ASSERT_EQ(model->status(), 0);
  model->setProblemStatus(1);
  int row = -7, col = -7;
  EXPECT_FALSE(cpxcoin::divergingIndex(*model, &row, &col));
}

TEST(Optimal, NamesNone) {
  auto model = makeModel({{{1, 1}}, {1}, {kInf}, {0, 0}, {1, 1}, {1, 1}});
  model->dual();
  int row = -7, col = -7;
  EXPECT_FALSE(cpxcoin::divergingIndex(*model, &row, &col));
  EXPECT_FALSE(cpxcoin::divergingIndex(*model, nullptr, &col));
}

}  // namespace
}  // namespace diagtest
