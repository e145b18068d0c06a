// The least-squares multipliers of a model too large for the dense factorization: a chain of
// equations s_i (x_i - x_{i+1}) = 0 whose objective gradient is Jᵀλ* plus c times the all-ones
// vector (the rows' null space). The multipliers are λ* and the residual of the Lagrangian's
// gradient is c, whatever the rows' scales and wherever the iteration starts.
#include "kkt.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace {

using refhost::slp::Evaluation;
using refhost::slp::ProblemView;

class Chain : public refhost::NonlinearProblem {
 public:
  Chain(int n, const std::vector<double>& scales, const std::vector<double>& gradient)
      : scales_(scales), gradient_(gradient) {
    for (int j = 0; j < n; ++j) {
      vars_.push_back({"x" + std::to_string(j), -10.0, 10.0, RT_VAR_CONTINUOUS, 0.0, false});
      objective_.push_back(j);
    }
    for (int i = 0; i + 1 < n; ++i) {
      rows_.push_back({"r" + std::to_string(i), 0.0, 0.0, false});
      pattern_.columns.push_back(i);
      pattern_.columns.push_back(i + 1);
      pattern_.start.push_back(pattern_.entries());
    }
  }
  const std::string& name() const override { return name_; }
  const std::vector<refhost::NlVariable>& variables() const override { return vars_; }
  const std::vector<refhost::NlRow>& rows() const override { return rows_; }
  const std::vector<refhost::OrderedSet>& sets() const override { return sets_; }
  const std::string& objectiveName() const override { return name_; }
  bool maximize() const override { return false; }
  const refhost::SparsePattern& jacobianPattern() const override { return pattern_; }
  const std::vector<int>& objectivePattern() const override { return objective_; }
  bool evaluate(const double* x, double& f, double* g, std::string&) override {
    f = 0.0;
    for (std::size_t j = 0; j < vars_.size(); ++j) f += gradient_[j] * x[j];
    for (std::size_t i = 0; i < rows_.size(); ++i) g[i] = scales_[i] * (x[i] - x[i + 1]);
    return true;
  }
  bool evaluateWithDerivatives(const double* x, double& f, double* g, double* df, double* jac,
                               std::string& error) override {
    evaluate(x, f, g, error);
    std::copy(gradient_.begin(), gradient_.end(), df);
    for (std::size_t i = 0; i < rows_.size(); ++i) {
      jac[2 * i] = scales_[i];
      jac[2 * i + 1] = -scales_[i];
    }
    return true;
  }

 private:
  std::string name_ = "chain";
  std::vector<double> scales_, gradient_;
  std::vector<refhost::NlVariable> vars_;
  std::vector<refhost::NlRow> rows_;
  std::vector<refhost::OrderedSet> sets_;
  refhost::SparsePattern pattern_;
  std::vector<int> objective_;
};

// min c + s x over x in [0, 1], without rows.
class Line : public refhost::NonlinearProblem {
 public:
  Line(double constant, double slope) : constant_(constant), slope_(slope) {}
  const std::string& name() const override { return name_; }
  const std::vector<refhost::NlVariable>& variables() const override { return vars_; }
  const std::vector<refhost::NlRow>& rows() const override { return rows_; }
  const std::vector<refhost::OrderedSet>& sets() const override { return sets_; }
  const std::string& objectiveName() const override { return name_; }
  bool maximize() const override { return false; }
  const refhost::SparsePattern& jacobianPattern() const override { return pattern_; }
  const std::vector<int>& objectivePattern() const override { return objective_; }
  bool evaluate(const double* x, double& f, double*, std::string&) override {
    f = constant_ + slope_ * x[0];
    return true;
  }
  bool evaluateWithDerivatives(const double* x, double& f, double* g, double* df, double*,
                               std::string& error) override {
    df[0] = slope_;
    return evaluate(x, f, g, error);
  }

 private:
  std::string name_ = "line";
  double constant_, slope_;
  std::vector<refhost::NlVariable> vars_{{"x", 0.0, 1.0, RT_VAR_CONTINUOUS, 0.0, false}};
  std::vector<refhost::NlRow> rows_;
  std::vector<refhost::OrderedSet> sets_;
  refhost::SparsePattern pattern_;
  std::vector<int> objective_{0};
};

// Within the tolerance of a bound a variable is on it only while the slope that pushes it there
// promises at most the optimality tolerance, times max(1, |objective|), on the rest of the way.
TEST(KktResidual, CountsAVariableNearABoundAsOnItOnlyWhereLittleIsLeftToGain) {
  struct Case {
    const char* what;
    double constant, slope, x;
    double residual;
  } cases[] = {
      {"a steep slope 1e-7 from the lower bound (1 to gain)", 0.0, 1e7, 1e-7, 1.0},
      {"the same below the upper bound, the objective 1 there", 1e7, -1e7, 1.0 - 1e-7, 1.0},
      {"a slope of 25, 2e-7 from the bound (5e-6 to gain)", 0.0, 25.0, 2e-7, 1.0},
      {"a slope of 25, 2e-8 from the bound (5e-7 to gain)", 0.0, 25.0, 2e-8, 0.0},
      {"5e-6 to gain on an objective of 100", 100.0, 25.0, 2e-7, 0.0},
      {"a slope away from the bound", 0.0, -25.0, 2e-8, 1.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Line line(c.constant, c.slope);
    const ProblemView view(line);
    Evaluation e;
    std::string error;
    ASSERT_TRUE(view.evaluate({c.x}, true, e, error)) << error;
    EXPECT_DOUBLE_EQ(refhost::slp::kktResidual(view, e, std::vector<double>(), 1e-6, 1e-6),
                     c.residual);
  }
}

TEST(LeastSquaresMultipliers, OfALargeSparseModelAreTheRowsShareOfTheGradient) {
  constexpr int n = 400;  // 399 rows: far beyond the dense factorization
  struct Case {
    const char* what;
    double offset;  // c: the part of the gradient no multiplier can take
    double smallScale, largeScale;
    bool guess;
  } cases[] = {
      {"a stationary point", 0.0, 1.0, 1.0, false},
      {"a stationary point, rows of scales 1e-3 and 1e3", 0.0, 1e-3, 1e3, false},
      {"a stationary point, from a poor guess", 0.0, 1.0, 2.0, true},
      {"a point that is not stationary", 0.25, 1.0, 1.0, false},
      {"a point that is not stationary, from a poor guess", 0.25, 0.1, 10.0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::mt19937_64 engine(3);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    std::vector<double> scales(n - 1), lambda(n - 1), gradient(n, c.offset);
    for (int i = 0; i < n - 1; ++i) {
      scales[i] = i % 2 == 0 ? c.smallScale : c.largeScale;
      lambda[i] = u(engine) / scales[i];
      gradient[i] += lambda[i] * scales[i];
      gradient[i + 1] -= lambda[i] * scales[i];
    }
    Chain chain(n, scales, gradient);
    const ProblemView view(chain);
    Evaluation e;
    std::string error;
    ASSERT_TRUE(view.evaluate(std::vector<double>(n, 1.0), true, e, error)) << error;
    std::vector<int> rows(n - 1);
    for (int i = 0; i < n - 1; ++i) rows[i] = i;
    const std::vector<char> fixed(n, 0);
    std::vector<double> guess;
    if (c.guess) {
      for (int i = 0; i < n - 1; ++i) guess.push_back(lambda[i] + 0.5 * u(engine) / scales[i]);
    }
    double largest = 1.0;
    for (double g : gradient) largest = std::max(largest, std::fabs(g));
    const double enough = 1e-9 * largest;
    const std::vector<double> y =
        refhost::slp::leastSquaresMultipliers(view, e, rows, fixed, 1e-6, 1e-6, enough, guess);
    const double residual = refhost::slp::kktResidual(view, e, y, 1e-6, 1e-6);
    if (c.offset == 0.0) {
      EXPECT_LE(residual, 1e-9);
      for (int i = 0; i < n - 1; ++i) {
        ASSERT_NEAR(y[i] * scales[i], lambda[i] * scales[i], 1e-6) << "row " << i;
      }
    } else {
      EXPECT_NEAR(residual, c.offset / largest, 1e-6 * c.offset / largest);
    }
  }
}

}  // namespace
