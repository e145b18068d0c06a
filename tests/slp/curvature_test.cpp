// The second-order test of a first-order point: on the circle x² + y² = 2 at (1, 1), x y has
// a maximum (the Lagrangian curves downwards along the circle) and -x y a minimum.
#include "curvature.h"

#include <gtest/gtest.h>

#include <cmath>

#include "test_problems.h"

namespace {

using refhost::slp::Evaluation;
using refhost::slp::NegativeCurvature;
using refhost::slp::ProblemView;
using testproblem::row;
using testproblem::var;

auto onCircle(double sign, double upperX) {
  return testproblem::make(
      "circle", {var("x", -2, upperX, 1), var("y", -2, 2, 1)}, {row("circle", 2, 2)}, false,
      [sign](const auto& x) { return sign * x[0] * x[1]; },
      [](const auto& x, auto& g) { g[0] = x[0] * x[0] + x[1] * x[1]; });
}

TEST(NegativeCurvature, FindsTheDirectionAlongTheRowsAtAMaximumAndItsCorrection) {
  auto p = onCircle(1.0, 2.0);
  const ProblemView view(*p);
  Evaluation e;
  std::string error;
  ASSERT_TRUE(view.evaluate({1, 1}, true, e, error)) << error;
  NegativeCurvature nc;
  // ∇(x y) = 0.5 ∇(x² + y²) at (1, 1).
  ASSERT_TRUE(nc.find(view, e, {0.5}, 1e-6, 300));
  const std::vector<double>& d = nc.direction();
  EXPECT_NEAR(std::fabs(d[0]), 1.0, 1e-6);
  EXPECT_NEAR(d[0] + d[1], 0.0, 1e-6);
  EXPECT_NEAR(nc.curvature(), -4.0, 1e-4);  // of the Lagrangian, per unit of the direction
  // The straight step leaves the circle by 2t²; the correction puts it back to the fourth order.
  const double t = 0.1;
  Evaluation trial, corrected;
  ASSERT_TRUE(view.evaluate({1 + t * d[0], 1 + t * d[1]}, false, trial, error));
  EXPECT_NEAR(trial.rows[0], 2 + 2 * t * t, 1e-12);
  const std::vector<double> c = nc.correction(view, trial);
  ASSERT_TRUE(view.evaluate({trial.x[0] + c[0], trial.x[1] + c[1]}, false, corrected, error));
  EXPECT_LT(std::fabs(corrected.rows[0] - 2), t * t * t * t);
  // The corrected step lowers the merit function, which the straight one does not.
  EXPECT_GT(view.merit(trial, 10.0), view.merit(e, 10.0));
  EXPECT_LT(view.merit(corrected, 10.0), view.merit(e, 10.0));
}

TEST(NegativeCurvature, FindsNoneAtAMinimumOrWhereTheBoundsHoldThePoint) {
  struct Case {
    const char* what;
    double sign, upperX, lambda;
  } cases[] = {{"a minimum", -1.0, 2.0, -0.5}, {"x at its upper bound", 1.0, 1.0, 0.5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto p = onCircle(c.sign, c.upperX);
    const ProblemView view(*p);
    Evaluation e;
    std::string error;
    ASSERT_TRUE(view.evaluate({1, 1}, true, e, error)) << error;
    NegativeCurvature nc;
    EXPECT_FALSE(nc.find(view, e, {c.lambda}, 1e-6, 300));
  }
}

}  // namespace
