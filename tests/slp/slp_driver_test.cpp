// The driver on published problems and on small problems made to show one behaviour each:
// optima with and without a vertex, far optima, the multipliers' signs, every ending of the
// run and of the plug-in's subproblems, and the starts.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "scripted_solver.h"
#include "slp_fixture.h"
#include "test_problems.h"

namespace {

using refhost::slp::Result;
using refhost::slp::Settings;
using refhost::slp::Status;
using testproblem::kInfinity;
using testproblem::row;
using testproblem::var;

Settings oneStart() {
  Settings s;
  s.starts = 1;
  return s;
}

int stepsOfKind(const Result& r, const std::string& kind) {
  int count = 0;
  for (const auto& h : r.history) count += h.accepted && h.step == kind;
  return count;
}

void expectLocallyOptimal(const Result& r, double objective) {
  EXPECT_EQ(r.status, Status::kLocallyOptimal) << r.message;
  EXPECT_NEAR(r.objective, objective, 1e-6 * std::max(1.0, std::fabs(objective)));
  EXPECT_LE(r.violation, 1e-6);
  EXPECT_LE(r.kkt, 1e-6);
}

TEST(PublishedProblems, ReachTheirOptimaWithTheDefaults) {
  {
    auto p = testproblem::hs71();
    slptest::Plugin plugin("hs71");
    expectLocallyOptimal(refhost::slp::solve(*p, plugin.solver, {}), 17.0140173);
  }
  {
    auto p = testproblem::haverly1();
    slptest::Plugin plugin("haverly1");
    expectLocallyOptimal(refhost::slp::solve(*p, plugin.solver, {}), -400.0);
  }
  {
    // Mixed-integer: the subproblems are MIPs; the optimum is one of the later starts'.
    auto p = testproblem::synthesis1();
    slptest::Plugin plugin("synthesis1");
    const Result r = refhost::slp::solve(*p, plugin.solver, {});
    expectLocallyOptimal(r, 6.0097589);
    EXPECT_GT(r.bestStart, 1);
    EXPECT_EQ(r.x[3] + r.x[4] + r.x[5], 1.0);
  }
}

// HS71's optimum has one degree of freedom left: the subproblems' steps end on the trust
// region and converge linearly, the end phase's Newton steps quadratically.
TEST(EndPhase, ConvergesFastToAnOptimumThatIsNotAVertex) {
  auto p = testproblem::hs71();
  slptest::Plugin with("with"), without("without");
  const Result fast = refhost::slp::solve(*p, with.solver, oneStart());
  Settings plain = oneStart();
  plain.endPhase = false;
  const Result slow = refhost::slp::solve(*p, without.solver, plain);
  expectLocallyOptimal(fast, 17.0140173);
  EXPECT_GT(stepsOfKind(fast, "eqp") + stepsOfKind(fast, "soc"), 0);
  EXPECT_LE(fast.majors, 12);
  EXPECT_GE(slow.majors, 2 * fast.majors);
}

// A trust region measured in each variable's own scale, and linear variables left free.
TEST(TrustRegion, FarOptimaTakeFewMajorIterations) {
  // min (x - 5e4)²/1e8 + (y - 1)², from (1, 0): x travels 5e4.
  auto scaled = testproblem::make(
      "scaled", {var("x", 0, 1e6, 1), var("y", -10, 10, 0)}, {}, false,
      [](const auto& x) { return (x[0] - 5e4) * (x[0] - 5e4) / 1e8 + (x[1] - 1) * (x[1] - 1); },
      [](const auto&, auto&) {});
  // min t, t >= (x - 3)² + 1e5, from t = 0: the linear t travels 1e5.
  auto linear = testproblem::make(
      "linear", {var("x", -10, 10, 0), var("t", -kInfinity, kInfinity, 0)},
      {row("epigraph", 1e5, kInfinity)}, false, [](const auto& x) { return x[1]; },
      [](const auto& x, auto& g) { g[0] = x[1] - (x[0] - 3) * (x[0] - 3); });
  struct Case {
    refhost::NonlinearProblem* problem;
    double optimum;
    int majors;
  } cases[] = {{scaled.get(), 0.0, 40}, {linear.get(), 1e5, 10}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.problem->name());
    slptest::Plugin plugin(c.problem->name());
    const Result r = refhost::slp::solve(*c.problem, plugin.solver, oneStart());
    expectLocallyOptimal(r, c.optimum);
    EXPECT_LE(r.majors, c.majors);
  }
}

// The multipliers are reported as the tools report duals: the change of the objective per unit
// change of the row's bound, in the model's sense.
TEST(Multipliers, AreTheObjectivesSensitivityToTheBound) {
  struct Case {
    const char* name;
    bool maximize;
    double sign;  // of the row: x² + y² <= 2, or -(x² + y²) >= -2
    double objective, multiplier;
  } cases[] = {{"max, <=", true, 1, 2, 0.5},
               {"min, <=", false, 1, -2, -0.5},
               {"max, >=", true, -1, 2, -0.5},
               {"min, >=", false, -1, -2, 0.5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const double s = c.sign;
    auto p = testproblem::make(
        c.name, {var("x", -5, 5, 0.5), var("y", -5, 5, 0.2)},
        {s > 0 ? row("disc", -kInfinity, 2) : row("disc", -2, kInfinity)}, c.maximize,
        [](const auto& x) { return x[0] + x[1]; },
        [s](const auto& x, auto& g) { g[0] = s * (x[0] * x[0] + x[1] * x[1]); });
    slptest::Plugin plugin;
    const Result r = refhost::slp::solve(*p, plugin.solver, oneStart());
    expectLocallyOptimal(r, c.objective);
    ASSERT_EQ(r.multipliers.size(), 1u);
    EXPECT_NEAR(r.multipliers[0], c.multiplier, 1e-6);
    EXPECT_NEAR(r.reducedCosts[0], 0.0, 1e-6);
  }
}

TEST(Endings, AnInfeasibleModelEndsAtALeastViolation) {
  // The disc x² + y² <= 1 and the half plane x + y >= 3 do not meet.
  auto p = testproblem::make(
      "apart", {var("x", -5, 5, 0.3), var("y", -5, 5, 0.1)},
      {row("disc", -kInfinity, 1), row("plane", 3, kInfinity)}, false,
      [](const auto& x) { return x[0]; },
      [](const auto& x, auto& g) {
        g[0] = x[0] * x[0] + x[1] * x[1];
        g[1] = x[0] + x[1];
      });
  slptest::Plugin plugin;
  const Result r = refhost::slp::solve(*p, plugin.solver, oneStart());
  EXPECT_EQ(r.status, Status::kInfeasible) << r.message;
  // On the line x = y the l1 violation (3 - 2t) + max(0, 2t² - 1) is least at the disc's edge.
  EXPECT_NEAR(r.rowValues[0], 1.0, 1e-6);
  EXPECT_NEAR(r.violation, 3 - std::sqrt(2.0), 1e-6);
}

TEST(Endings, AnUnboundedModelIsCalledSo) {
  // min -x with (x - y)² <= 1: x and y run off together.
  auto p = testproblem::make(
      "runaway", {var("x", -kInfinity, kInfinity, 1), var("y", -kInfinity, kInfinity, 0.5)},
      {row("band", -kInfinity, 1)}, false, [](const auto& x) { return -x[0]; },
      [](const auto& x, auto& g) { g[0] = (x[0] - x[1]) * (x[0] - x[1]); });
  slptest::Plugin plugin;
  const Result r = refhost::slp::solve(*p, plugin.solver, oneStart());
  EXPECT_EQ(r.status, Status::kUnbounded) << r.message;
  EXPECT_LE(r.objective, -1e10);
  // min x³: the objective reaches the optimizer's infinity, 1e20, long before x reaches 1e10
  // (and the subproblems' coefficients, 3 x², the optimizer's range soon after).
  auto cubic = testproblem::make(
      "cubic", {var("x", -kInfinity, kInfinity, 1)}, {}, false,
      [](const auto& x) { return x[0] * x[0] * x[0]; }, [](const auto&, auto&) {});
  slptest::Plugin other("cubic");
  const Result c = refhost::slp::solve(*cubic, other.solver, oneStart());
  EXPECT_EQ(c.status, Status::kUnbounded) << c.message;
}

// On a run off to infinity along y = x² the multiplier, and the residual with it, vanish:
// only the residual measured in the variables' own scale tells that this is no optimum.
TEST(Endings, AVanishingResidualFarOutIsNoOptimum) {
  auto p = testproblem::make(
      "parabola", {var("x", -kInfinity, kInfinity, 1), var("y", -kInfinity, kInfinity, 1)},
      {row("parabola", 0, kInfinity)}, false, [](const auto& x) { return -x[0]; },
      [](const auto& x, auto& g) { g[0] = x[1] - x[0] * x[0]; });
  slptest::Plugin plugin;
  const Result r = refhost::slp::solve(*p, plugin.solver, oneStart());
  EXPECT_NE(r.status, Status::kLocallyOptimal) << r.objective;
}

// A step that moves only integer variables is no short last step: min -y over a free integer
// y runs off to infinity, however stationary the continuous part is.
TEST(Endings, AnIntegerRunOffIsNoOptimum) {
  auto p = testproblem::make(
      "integer runaway", {var("x", -1, 1, 0.5), var("y", -kInfinity, kInfinity, 0, RT_VAR_INTEGER)},
      {row("square", -kInfinity, 1)}, false, [](const auto& x) { return -x[1]; },
      [](const auto& x, auto& g) { g[0] = x[0] * x[0]; });
  slptest::Plugin plugin;
  const Result r = refhost::slp::solve(*p, plugin.solver, oneStart());
  EXPECT_EQ(r.status, Status::kUnbounded) << r.message << ", objective " << r.objective;
}

// Once the radius is below 1 the integers are fixed: before a start ends there, one MIP
// subproblem with every integer free to move by 1 must find no better point, or "no
// subproblem within the final trust region improved the point" says nothing. Here the first
// step is rejected (the subproblem's x overshoots x² <= 1 from 0.9), the radius falls below 1,
// and y, a free integer of objective -y, could still grow without end; an x³ term keeps x
// nonlinear in the objective.
TEST(Endings, FixedIntegersAreNoOptimumWhileOneStepOfThemImproves) {
  auto p = testproblem::make(
      "fixed too soon", {var("x", -2, 2, 0.9), var("y", -kInfinity, kInfinity, 0, RT_VAR_INTEGER)},
      {row("square", -kInfinity, 1)}, false,
      [](const auto& x) { return 1e-3 * x[0] * x[0] * x[0] - x[1]; },
      [](const auto& x, auto& g) { g[0] = x[0] * x[0]; });
  slptest::Plugin plugin;
  const Result r = refhost::slp::solve(*p, plugin.solver, oneStart());
  EXPECT_NE(r.status, Status::kLocallyOptimal) << r.message << ", objective " << r.objective;
}

// Bounds that admit no value make the model infeasible before any subproblem: the plug-in
// would refuse every one of them, and no point within the bounds exists to report.
TEST(Endings, BoundsThatAdmitNoValueAreInfeasible) {
  struct Case {
    const char* what;
    refhost::NlVariable x;
    refhost::NlRow r;
    const char* named;
  } cases[] = {
      {"a variable's lower bound above its upper", var("x", 5, 1, 0), row("r", -kInfinity, 4), "x"},
      {"an integer with no whole number in its bounds", var("x", 0.2, 0.8, 0.5, RT_VAR_INTEGER),
       row("r", -kInfinity, 4), "x"},
      {"a row's lower bound above its upper", var("x", -kInfinity, kInfinity, 0), row("r", 4, 1),
       "r"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto p = testproblem::make(
        "empty", {c.x}, {c.r}, false, [](const auto& x) { return x[0]; },
        [](const auto& x, auto& g) { g[0] = x[0] * x[0]; });
    slptest::Plugin plugin;
    const Result r = refhost::slp::solve(*p, plugin.solver, oneStart());
    EXPECT_EQ(r.status, Status::kInfeasible) << r.message;
    EXPECT_FALSE(r.hasPoint);
    EXPECT_EQ(r.lps, 0);
    EXPECT_NE(r.message.find(std::string(c.named) + ":"), std::string::npos) << r.message;
  }
}

// At a start where the functions' gradients vanish (x² and x y at 0, a common start: the
// variables without a start value are at 0) the first subproblem predicts nothing, but the
// point is a maximum or a saddle, of the objective or of the violation: no ending of the start.
TEST(Endings, AStartWhereTheGradientsVanishIsNoEnding) {
  {
    // min -x² over [-1, 2] from 0: the maximum; the minimum is -4 at x = 2.
    auto p = testproblem::make(
        "hill", {var("x", -1, 2, 0)}, {}, false, [](const auto& x) { return -x[0] * x[0]; },
        [](const auto&, auto&) {});
    slptest::Plugin plugin;
    expectLocallyOptimal(refhost::slp::solve(*p, plugin.solver, oneStart()), -4.0);
  }
  {
    // The circle x² + y² = 1 from its centre, where the violation is largest: min x y is
    // -1/2 on it.
    auto p = testproblem::make(
        "circle", {var("x", -kInfinity, kInfinity, 0), var("y", -kInfinity, kInfinity, 0)},
        {row("circle", 1, 1)}, false, [](const auto& x) { return x[0] * x[1]; },
        [](const auto& x, auto& g) { g[0] = x[0] * x[0] + x[1] * x[1]; });
    slptest::Plugin plugin;
    expectLocallyOptimal(refhost::slp::solve(*p, plugin.solver, oneStart()), -0.5);
  }
  {
    // min -x y over binaries from (0, 0): the gradients vanish, and only a move of the
    // integers by 1 shows that (1, 1) is better.
    auto p = testproblem::make(
        "binary hill",
        {var("x", 0, 1, 0, RT_VAR_BINARY), var("y", 0, 1, 0, RT_VAR_BINARY), var("z", -1, 1, 0)},
        {row("ball", -kInfinity, 1)}, false,
        [](const auto& x) { return -x[0] * x[1] + x[2] * x[2]; },
        [](const auto& x, auto& g) { g[0] = x[2] * x[2]; });
    slptest::Plugin plugin;
    expectLocallyOptimal(refhost::slp::solve(*p, plugin.solver, oneStart()), -1.0);
  }
}

// x y + z >= 1 over binaries x, y and z in [0, 0.5], from 0: the first step takes z to 0.5, and
// there the row's gradient along x and y still vanishes, so the feasibility subproblem sees no
// move that helps. Moving both integers by 1 satisfies the row: no local minimum of the
// violation, and the optimum of x + y + z is 2 at (1, 1, 0).
TEST(Endings, AnInfeasibleEndingTriesTheIntegersMovesOnTheRows) {
  auto p = testproblem::make(
      "binary product",
      {var("x", 0, 1, 0, RT_VAR_BINARY), var("y", 0, 1, 0, RT_VAR_BINARY), var("z", 0, 0.5, 0)},
      {row("product", 1, kInfinity)}, false, [](const auto& x) { return x[0] + x[1] + x[2]; },
      [](const auto& x, auto& g) { g[0] = x[0] * x[1] + x[2]; });
  slptest::Plugin plugin;
  expectLocallyOptimal(refhost::slp::solve(*p, plugin.solver, oneStart()), 2.0);
}

// min -x y + (z - 0.5)² over binaries x, y, from 0: the first step takes z to 0.5, where the
// objective's gradient along x and y still vanishes and no subproblem sees that (1, 1) is
// better; the moves of the integers judged on the merit function do.
TEST(Endings, AnOptimalEndingTriesTheIntegersMovesOnTheMerit) {
  auto p = testproblem::make(
      "binary saddle",
      {var("x", 0, 1, 0, RT_VAR_BINARY), var("y", 0, 1, 0, RT_VAR_BINARY), var("z", -1, 1, 0)},
      {row("ball", -kInfinity, 1)}, false,
      [](const auto& x) { return -x[0] * x[1] + (x[2] - 0.5) * (x[2] - 0.5); },
      [](const auto& x, auto& g) { g[0] = x[2] * x[2]; });
  slptest::Plugin plugin;
  expectLocallyOptimal(refhost::slp::solve(*p, plugin.solver, oneStart()), -1.0);
}

// A variable that runs off at feasible points is a run to minus infinity only while the
// objective keeps falling: 1/x and x^-0.1 level off (their fall shrinks with each tenfold of
// x), -log x does not.
template <class Objective>
Result runningOff(const char* name, Objective objective) {
  auto p = testproblem::make(
      name, {var("x", 1e-3, kInfinity, 1)}, {}, false,
      [objective](const auto& x) { return objective(x[0]); }, [](const auto&, auto&) {});
  slptest::Plugin plugin(name);
  return refhost::slp::solve(*p, plugin.solver, oneStart());
}

TEST(Endings, AnObjectiveThatLevelsOffIsNoRunToMinusInfinity) {
  using std::log;
  using std::pow;
  const Result cases[] = {runningOff("reciprocal", [](const auto& x) { return 1 / x; }),
                          runningOff("root", [](const auto& x) { return pow(x, -0.1); }),
                          runningOff("log", [](const auto& x) { return -log(x); })};
  const Status expected[] = {Status::kLimit, Status::kLimit, Status::kUnbounded};
  for (int k = 0; k < 3; ++k) {
    SCOPED_TRACE(k);
    const Result& r = cases[k];
    EXPECT_EQ(r.status, expected[k]) << r.message;
    EXPECT_GE(r.x[0], 1e10);
    if (expected[k] == Status::kLimit) {
      EXPECT_EQ(r.reason, "run-off") << r.message;
    }
  }
}

// Without an objective (none in the model, or none chosen) any point within the rows and
// bounds is a solution: the run ends at the first one, the start itself when it is one, and
// no further start can do better.
TEST(Endings, AProblemWithoutAnObjectiveEndsAtItsFirstFeasiblePoint) {
  struct Case {
    const char* what;
    double x0, y0;
    int majors;  // at most
  } cases[] = {{"from the centre of the circle", 0, 0, 20}, {"from a point on it", 0.6, 0.8, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto p = testproblem::make(
        "feasibility", {var("x", -2, 2, c.x0), var("y", -2, 2, c.y0)},
        {row("circle", 1, 1), row("half", -kInfinity, 0.9)}, false, [](const auto&) { return 0.0; },
        [](const auto& x, auto& g) {
          g[0] = x[0] * x[0] + x[1] * x[1];
          g[1] = x[1];
        });
    slptest::Plugin plugin;
    const Result r = refhost::slp::solve(*p, plugin.solver, {});
    EXPECT_EQ(r.status, Status::kFeasible) << r.message;
    EXPECT_EQ(std::string(refhost::slp::statusWord(r.status)), "feasible");
    EXPECT_LE(r.violation, 1e-6);
    EXPECT_NEAR(r.rowValues[0], 1.0, 1e-6);
    EXPECT_EQ(r.starts.size(), 1u);
    EXPECT_LE(r.majors, c.majors);
    EXPECT_EQ(r.multipliers, std::vector<double>(2, 0.0));
  }
  {
    SCOPED_TRACE("integers from fractions");
    // x y >= 0.2 holds at the start (0.5, 0.5), but there the integers x and y are no solution.
    auto p = testproblem::make(
        "whole", {var("x", 0, 3, 0.5, RT_VAR_INTEGER), var("y", 0, 3, 0.5, RT_VAR_INTEGER)},
        {row("product", 0.2, kInfinity)}, false, [](const auto&) { return 0.0; },
        [](const auto& x, auto& g) { g[0] = x[0] * x[1]; });
    slptest::Plugin plugin;
    const Result r = refhost::slp::solve(*p, plugin.solver, {});
    EXPECT_EQ(r.status, Status::kFeasible) << r.message;
    ASSERT_EQ(r.x.size(), 2u);
    EXPECT_EQ(r.x[0], std::round(r.x[0]));
    EXPECT_EQ(r.x[1], std::round(r.x[1]));
    EXPECT_GE(r.x[0] * r.x[1], 0.2 - 1e-6);
  }
}

// min (x - 0.5)² + y over an integer x from 0.5: the start is stationary and within the rows,
// but no solution while x has a fraction; x = 0 or 1 is the optimum 0.25.
TEST(Endings, AStartWithFractionalIntegersIsNoOptimum) {
  auto p = testproblem::make(
      "half", {var("x", 0, 3, 0.5, RT_VAR_INTEGER), var("y", 0, 3, 0.5)},
      {row("product", 0.0, kInfinity)}, false,
      [](const auto& x) { return (x[0] - 0.5) * (x[0] - 0.5) + x[1]; },
      [](const auto& x, auto& g) { g[0] = x[0] * x[1]; });
  slptest::Plugin plugin;
  const Result r = refhost::slp::solve(*p, plugin.solver, oneStart());
  expectLocallyOptimal(r, 0.25);
  EXPECT_EQ(r.x[0], std::round(r.x[0]));
}

// With a first radius of 0.5 from (0.5, 0.5) the first step lands on (1, 1), which maximizes
// x y on the circle x² + y² = 2: a first-order point whose every coordinate move leaves the
// circle. Along the circle the Lagrangian curves downwards; a step that way and back onto the
// circle (a straight one pays more violation than it gains) leads to the minimum -1.
TEST(Endings, ASaddleOnACurvedRowIsNoOptimum) {
  auto p = testproblem::make(
      "top of the circle", {var("x", -2, 2, 0.5), var("y", -2, 2, 0.5)}, {row("circle", 2, 2)},
      false, [](const auto& x) { return x[0] * x[1]; },
      [](const auto& x, auto& g) { g[0] = x[0] * x[0] + x[1] * x[1]; });
  slptest::Plugin plugin;
  Settings s = oneStart();
  s.trustRegion = 0.5;
  const Result r = refhost::slp::solve(*p, plugin.solver, s);
  ASSERT_FALSE(r.history.empty());
  EXPECT_NEAR(r.history.front().objective, 1.0, 1e-12);  // the first step's point, (1, 1)
  expectLocallyOptimal(r, -1.0);
}

// min x³ + Σ y_k over x in [-1, 2] and y in [0, 1] from x = 1, y = 0: the first step lands on
// x = 0, where x³ has an inflection and the subproblem predicts nothing; only a move of x alone
// shows that the minimum is -1 at x = -1. The 400 linear variables put the model beyond the
// dense end phase; its one nonlinear variable still gets its moves.
TEST(Endings, AnInflectionOfAModelBeyondTheDenseEndPhaseIsNoOptimum) {
  std::vector<refhost::NlVariable> vars{var("x", -1, 2, 1)};
  for (int k = 0; k < 400; ++k) vars.push_back(var("y", 0, 1, 0));
  auto p = testproblem::make(
      "inflection", vars, {}, false,
      [](const auto& x) {
        auto f = x[0] * x[0] * x[0];
        for (std::size_t k = 1; k < x.size(); ++k) f = f + x[k];
        return f;
      },
      [](const auto&, auto&) {});
  slptest::Plugin plugin;
  const Result r = refhost::slp::solve(*p, plugin.solver, oneStart());
  ASSERT_FALSE(r.history.empty());
  EXPECT_NEAR(r.history.front().objective, 0.0, 1e-12);  // the first step's point, x = 0
  expectLocallyOptimal(r, -1.0);
}

// x² = 1 from x = 0.1 with a radius of 1: no step within the trust region satisfies the
// linearization 0.01 + 0.2 d = 1.
auto farEquation() {
  return testproblem::make(
      "far", {var("x", -3, 3, 0.1)}, {row("square", 1, 1)}, false,
      [](const auto& x) { return x[0]; }, [](const auto& x, auto& g) { g[0] = x[0] * x[0]; });
}

TEST(Endings, AnInfeasibleLinearizationWithoutElasticVariablesEndsTheRunWithItsReport) {
  auto p = farEquation();
  slptest::Plugin plugin;
  Settings s = oneStart();
  s.elastic = false;
  const Result r = refhost::slp::solve(*p, plugin.solver, s);
  EXPECT_EQ(r.status, Status::kFailed);
  EXPECT_TRUE(r.linearizationFailed);
  EXPECT_NE(r.message.find("infeasible"), std::string::npos) << r.message;
  EXPECT_TRUE(std::filesystem::exists(plugin.logDir + "lpsolver.inf"));
  // With them the same start reaches the nearer of the two feasible points, x = 1.
  slptest::Plugin elastic("elastic");
  expectLocallyOptimal(refhost::slp::solve(*p, elastic.solver, oneStart()), 1.0);
}

TEST(Endings, AStopRequestAndTheTimeLimitEndTheRun) {
  auto p = testproblem::hs71();
  {
    slptest::Plugin plugin("stop");
    int asked = 0;
    refhost::slp::Hooks hooks;
    hooks.stopRequested = [&] { return ++asked > 2; };
    const Result r = refhost::slp::solve(*p, plugin.solver, {}, hooks);
    EXPECT_EQ(r.status, Status::kStopped);
    EXPECT_EQ(r.majors, 2);
    EXPECT_EQ(r.starts.size(), 1u);
    EXPECT_TRUE(r.hasPoint);
  }
  {
    slptest::Plugin plugin("time");
    Settings s;
    s.timeLimit = 1e-9;
    const Result r = refhost::slp::solve(*p, plugin.solver, s);
    EXPECT_EQ(r.status, Status::kLimit);
    EXPECT_EQ(r.reason, "time");
    EXPECT_EQ(r.majors, 0);
  }
  {
    // A stop during a later start ends the run as stopped, with the best point so far: that
    // of the first start, which ended locally optimal.
    slptest::Plugin plugin("later stop");
    int begun = 0;
    refhost::slp::Hooks hooks;
    hooks.onStartBegin = [&](const refhost::slp::StartRecord&) { ++begun; };
    hooks.stopRequested = [&] { return begun >= 2; };
    const Result r = refhost::slp::solve(*p, plugin.solver, {}, hooks);
    EXPECT_EQ(r.status, Status::kStopped) << r.message;
    EXPECT_EQ(r.reason, "interrupted");
    EXPECT_EQ(r.bestStart, 1);
    EXPECT_NEAR(r.objective, 17.0140173, 1e-6);
    EXPECT_NE(r.message.find("locally optimal"), std::string::npos) << r.message;
  }
}

// min (x - 3)², x in [0, 10], from 0.
auto parabola() {
  return testproblem::make(
      "parabola", {var("x", 0, 10, 0)}, {}, false,
      [](const auto& x) { return (x[0] - 3) * (x[0] - 3); }, [](const auto&, auto&) {});
}

TEST(SubproblemEndings, OnesWithoutASolutionAreRetriedThenEndTheRun) {
  auto p = parabola();
  slptest::ScriptedSolver solver(
      [](VarProvider*, EqnProvider*, int& outcome, int&) { outcome = 2; });
  const Result r = refhost::slp::solve(*p, solver, oneStart());
  EXPECT_EQ(r.status, Status::kFailed);
  EXPECT_EQ(r.reason, "plug-in");
  EXPECT_EQ(solver.calls, 3 * 3);
  EXPECT_EQ(r.x[0], 0.0);  // the start, not the scaled values a failed iteration leaves
}

TEST(SubproblemEndings, ALimitWithAPointIsAUsableStep) {
  auto p = parabola();
  // Every subproblem stops at a limit with the point halfway to its upper bound.
  slptest::ScriptedSolver solver(
      [](VarProvider* vars, EqnProvider* eqns, int& outcome, int& status) {
        vars->values()[0] = 0.5 * (vars->values()[0] + vars->upperBounds()[0]);
        if (eqns->inqNumEqns() > 0) eqns->multipliers()[0] = 0.0;
        outcome = 1;
        status = 2;
      });
  Settings s = oneStart();
  s.maxMajor = 4;
  const Result r = refhost::slp::solve(*p, solver, s);
  EXPECT_EQ(r.status, Status::kLimit) << r.message;
  EXPECT_EQ(r.reason, "iterations");
  EXPECT_GT(r.x[0], 0.0);
  EXPECT_TRUE(r.history.front().accepted);
}

// Two minima: (x² - 1)² + 0.3x is about 0.29 near x = 0.96 and -0.31 near x = -1.04.
auto twoWells() {
  return testproblem::make(
      "wells", {var("x", -2, 2, 1)}, {}, false,
      [](const auto& x) { return (x[0] * x[0] - 1) * (x[0] * x[0] - 1) + 0.3 * x[0]; },
      [](const auto&, auto&) {});
}

TEST(Starts, LaterStartsFindTheBetterMinimumReproducibly) {
  auto p = twoWells();
  slptest::Plugin one("one"), a("a"), b("b");
  const Result single = refhost::slp::solve(*p, one.solver, oneStart());
  EXPECT_GT(single.objective, 0.2);
  const Result first = refhost::slp::solve(*p, a.solver, {});
  const Result second = refhost::slp::solve(*p, b.solver, {});
  EXPECT_LT(first.objective, -0.3);
  EXPECT_GT(first.bestStart, 1);
  EXPECT_EQ(first.starts.size(), 20u);
  ASSERT_EQ(first.history.size(), second.history.size());
  for (std::size_t k = 0; k < first.history.size(); ++k) {
    EXPECT_EQ(first.history[k].objective, second.history[k].objective) << k;
  }
}

}  // namespace
