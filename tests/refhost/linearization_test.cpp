// The linearization of a small nonlinear problem, read back through the host model the way the
// plug-in's providers present it: relations, right-hand sides, coefficients, the objective and
// its constant, and the residuals at points other than the linearization point.
#include "refhost/linearization.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using refhost::kInfinity;

// min x0^2 + x1
// s.t. prod:  x0·x1       >= 1
//      sum:   1 <= x0 + x1 <= 4       (a range: a slack carries the bounds)
//      logx:  log(x0)      free       (fails outside x0 > 0)
//      cap:   x0 - x1     <= 2        (linear)
class SmallProblem : public refhost::NonlinearProblem {
 public:
  SmallProblem() {
    variables_ = {{"x0", 0.0, 10.0, RT_VAR_CONTINUOUS, 1.0, true},
                  {"x1", -5.0, kInfinity, RT_VAR_INTEGER, 1.0, true}};
    rows_ = {{"prod", 1.0, kInfinity, true},
             {"sum", 1.0, 4.0, false},
             {"logx", -kInfinity, kInfinity, true},
             {"cap", -kInfinity, 2.0, false}};
    pattern_.start = {0, 2, 4, 5, 7};
    pattern_.columns = {0, 1, 0, 1, 0, 0, 1};
    objectivePattern_ = {0, 1};
  }
  const std::string& name() const override { return name_; }
  const std::vector<refhost::NlVariable>& variables() const override { return variables_; }
  const std::vector<refhost::NlRow>& rows() const override { return rows_; }
  const std::vector<refhost::OrderedSet>& sets() const override { return sets_; }
  const std::string& objectiveName() const override { return objectiveName_; }
  bool maximize() const override { return false; }
  const refhost::SparsePattern& jacobianPattern() const override { return pattern_; }
  const std::vector<int>& objectivePattern() const override { return objectivePattern_; }

  bool evaluate(const double* x, double& f, double* g, std::string& error) override {
    if (!(x[0] > 0.0)) {
      error = "log of a number that is not positive in row logx";
      return false;
    }
    f = x[0] * x[0] + x[1];
    g[0] = x[0] * x[1];
    g[1] = x[0] + x[1];
    g[2] = std::log(x[0]);
    g[3] = x[0] - x[1];
    return true;
  }
  bool evaluateWithDerivatives(const double* x, double& f, double* g, double* df, double* jac,
                               std::string& error) override {
    if (!evaluate(x, f, g, error)) return false;
    df[0] = 2.0 * x[0];
    df[1] = 1.0;
    const double j[] = {x[1], x[0], 1.0, 1.0, 1.0 / x[0], 1.0, -1.0};
    std::copy(std::begin(j), std::end(j), jac);
    return true;
  }

 private:
  std::string name_ = "small", objectiveName_ = "f";
  std::vector<refhost::NlVariable> variables_;
  std::vector<refhost::NlRow> rows_;
  std::vector<refhost::OrderedSet> sets_;
  refhost::SparsePattern pattern_;
  std::vector<int> objectivePattern_;
};

struct LinearizationTest : ::testing::Test {
  SmallProblem problem;
  refhost::HostModel model;
  refhost::Linearization lin{problem, model};
};

TEST_F(LinearizationTest, BuildsVariablesRowsAndASlackForTheRange) {
  ASSERT_EQ(model.numVariables(), 3);
  EXPECT_EQ(model.variableName(2), "sum_SLK");
  EXPECT_EQ(model.lower()[2], 1.0);
  EXPECT_EQ(model.upper()[2], 4.0);
  EXPECT_EQ(model.variableType(1), RT_VAR_INTEGER);
  EXPECT_EQ(model.lower()[1], -5.0);
  EXPECT_EQ(lin.slackOf(1), 2);
  EXPECT_EQ(lin.slackOf(0), -1);
  const std::vector<int> relations = {RT_EQN_GE, RT_EQN_EQ, RT_EQN_FREE, RT_EQN_LE};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(model.relation(i), relations[i]) << i;
  EXPECT_EQ(model.values()[0], 1.0);  // the start
}

TEST_F(LinearizationTest, RowsAndObjectiveAreTheFirstOrderModelAtThePoint) {
  const double x[] = {2.0, 3.0};
  std::string error;
  ASSERT_TRUE(lin.update(x, error)) << error;
  // prod: 3 v0 + 2 v1 >= 1 - 6 + 12 = 7; sum: v0 + v1 - s = 5 - 5 = 0; cap: v0 - v1 <= 2.
  EXPECT_DOUBLE_EQ(model.rhs()[0], 7.0);
  EXPECT_DOUBLE_EQ(model.rhs()[1], 0.0);
  EXPECT_DOUBLE_EQ(model.rhs()[3], 2.0);
  EXPECT_DOUBLE_EQ(model.values()[2], 4.0);  // the slack at g = 5 moved into [1, 4]
  // f = 7 with gradient (4, 1): the constant is 7 - 11.
  EXPECT_DOUBLE_EQ(model.objectiveCoefficient(0), 4.0);
  EXPECT_DOUBLE_EQ(model.objectiveCoefficient(1), 1.0);
  EXPECT_DOUBLE_EQ(model.objectiveConstant(), -4.0);
  EXPECT_DOUBLE_EQ(model.objectiveValue(), 7.0);
  EXPECT_DOUBLE_EQ(lin.objective(), 7.0);

  // At v = (1, 1) the residual of prod is g(x_k) + ∇g·(v - x_k) - 1 = 6 - 3 - 4 - 1.
  model.values()[0] = 1.0;
  model.values()[1] = 1.0;
  model.evaluateResiduals();
  EXPECT_DOUBLE_EQ(model.residuals()[0], -2.0);
  // logx: log 2 + (v0 - 2)/2, a free row against 0.
  EXPECT_DOUBLE_EQ(model.residuals()[2], std::log(2.0) - 0.5);
}

TEST_F(LinearizationTest, MovesToANewPointWithTheSameStructure) {
  std::string error;
  const double a[] = {2.0, 3.0}, b[] = {1.0, -2.0};
  ASSERT_TRUE(lin.update(a, error));
  const int terms = model.numTerms();
  ASSERT_TRUE(lin.update(b, error));
  EXPECT_EQ(model.numTerms(), terms);
  // prod at (1, -2): g = -2, ∇g = (-2, 1): -2 v0 + v1 >= 1 + 2 + (-2 - 2) = -1.
  EXPECT_DOUBLE_EQ(model.rhs()[0], -1.0);
  EXPECT_DOUBLE_EQ(model.values()[1], -2.0);
  EXPECT_DOUBLE_EQ(model.values()[2], 1.0);  // g = -1 moved up to 1
}

TEST_F(LinearizationTest, APointOutsideTheDomainLeavesTheModelAsItWas) {
  std::string error;
  const double good[] = {2.0, 3.0}, bad[] = {0.0, 3.0};
  ASSERT_TRUE(lin.update(good, error));
  EXPECT_FALSE(lin.update(bad, error));
  EXPECT_NE(error.find("logx"), std::string::npos);
  EXPECT_DOUBLE_EQ(model.rhs()[0], 7.0);
  EXPECT_EQ(model.values()[0], 2.0);
  EXPECT_EQ(lin.point()[0], 2.0);
}

TEST_F(LinearizationTest, LeavesTheCallersOwnVariablesAlone) {
  // An elastic variable added by a caller keeps its cost and its term.
  const int elastic = model.addVariable("prod_FEAS", 0.0, kInfinity);
  model.addTerm(0, elastic, 1.0);
  model.setObjective(elastic, 100.0);
  std::string error;
  const double x[] = {2.0, 3.0};
  ASSERT_TRUE(lin.update(x, error));
  EXPECT_EQ(model.objectiveCoefficient(elastic), 100.0);
  model.values()[elastic] = 0.5;
  model.evaluateResiduals();
  EXPECT_DOUBLE_EQ(model.residuals()[0], 12.0 + 0.5 - 7.0);
}

}  // namespace
