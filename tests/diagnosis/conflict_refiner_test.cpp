// The conflict refiner on small infeasible LPs written out here and on a random one: every
// conflict must be infeasible and irreducible, checked on fresh models.
#include <gtest/gtest.h>

#include <ClpEventHandler.hpp>
#include <CoinMessageHandler.hpp>
#include <cmath>
#include <csignal>
#include <limits>
#include <string>
#include <vector>

#include "diagnosis/diagnosis.h"
#include "lp_fixture.h"

namespace diagtest {
namespace {

using cpxcoin::Conflict;

void expectIrreducibleInfeasible(const ClpSimplex& model, const Conflict& conflict) {
  EXPECT_FALSE(subsystemFeasible(model, conflict, -1)) << "the conflict is feasible";
  for (int k = 0; k < memberCount(conflict); ++k) {
    EXPECT_TRUE(subsystemFeasible(model, conflict, k)) << "member " << k << " is not needed";
  }
  for (int s : conflict.rowStatus) EXPECT_EQ(s, 3);
  for (int s : conflict.colStatus) EXPECT_TRUE(s == 3 || s == 4 || s == 5) << s;
}

struct SmallCase {
  std::string name;
  DenseLp lp;
  std::vector<int> rows;  // the unique conflict, when it is unique
  std::vector<int> cols;
  std::vector<int> colStatus;
  bool unique;
};

std::vector<SmallCase> smallCases() {
  return {
      // x + y >= 3 cannot be met with x <= 1, y <= 1; x - y <= 5 plays no part.
      {"BoundsAgainstRow",
       {{{1, 1}, {1, -1}}, {3, -kInf}, {kInf, 5}, {0, 0}, {1, 1}, {1, 1}},
       {0},
       {0, 1},
       {5, 5},
       true},
      // x + y <= 1 and x + y >= 2 over free columns; x - y = 0 plays no part.
      {"TwoRows",
       {{{1, 1}, {1, 1}, {1, -1}},
        {-kInf, 2, 0},
        {1, kInf, 0},
        {-kInf, -kInf},
        {kInf, kInf},
        {1, 1}},
       {0, 1},
       {},
       {},
       true},
      // x fixed at 2, x + y <= 1, y >= 0: only x's lower bound matters.
      {"FixedColumn", {{{1, 1}}, {-kInf}, {1}, {2, 0}, {2, 10}, {0, 0}}, {0}, {0, 1}, {4, 4}, true},
      // A column whose bounds cross is a conflict of its own.
      {"CrossedBounds", {{{1, 1}}, {-kInf}, {4}, {0, 3}, {1, 2}, {1, 1}}, {}, {1}, {3}, true},
      // No rows at all, and a column whose bounds cross.
      {"NoRows", {{}, {}, {}, {0, 2}, {1, 1}, {1, 1}}, {}, {1}, {3}, true},
      // Ranged and equality rows: 2 <= x + y <= 3, x - y = 4, x <= 3, y >= 0 has two conflicts.
      {"RangedAndEquality",
       {{{1, 1}, {1, -1}}, {2, 4}, {3, 4}, {0, 0}, {3, kInf}, {1, -1}},
       {},
       {},
       {},
       false},
  };
}

class SmallConflict : public ::testing::TestWithParam<SmallCase> {};

TEST_P(SmallConflict, IsInfeasibleAndIrreducible) {
  const SmallCase& c = GetParam();
  auto model = makeModel(c.lp);
  model->dual();
  ASSERT_EQ(model->status(), 1);
  Conflict conflict;
  ASSERT_TRUE(cpxcoin::refineConflict(*model, 10.0, &conflict));
  EXPECT_EQ(conflict.status, cpxcoin::kConflictMinimal);
  expectIrreducibleInfeasible(*model, conflict);
  if (c.unique) {
    EXPECT_EQ(conflict.rows, c.rows);
    EXPECT_EQ(conflict.cols, c.cols);
    EXPECT_EQ(conflict.colStatus, c.colStatus);
  }
}

INSTANTIATE_TEST_SUITE_P(Lps, SmallConflict, ::testing::ValuesIn(smallCases()),
                         [](const auto& info) { return info.param.name; });

TEST(Conflict, FeasibleLpHasNone) {
  auto model = makeModel({{{1, 1}}, {1}, {kInf}, {0, 0}, {1, 1}, {1, 1}});
  model->dual();
  Conflict conflict;
  EXPECT_FALSE(cpxcoin::refineConflict(*model, 10.0, &conflict));
}

TEST(Conflict, WorksWithoutAPriorSolveAndLeavesTheModelAlone) {
  auto model = makeModel(smallCases()[0].lp);
  Conflict conflict;
  ASSERT_TRUE(cpxcoin::refineConflict(*model, 10.0, &conflict));
  EXPECT_EQ(conflict.rows, std::vector<int>{0});
  EXPECT_EQ(model->getObjCoefficients()[0], 1.0);
  EXPECT_EQ(model->getColUpper()[0], 1.0);
}

TEST(Conflict, IsSilentAndInstallsNoSignalHandler) {
  auto model = makeModel(randomInfeasibleLp(60, 40, 7));
  // A caller's handler that prints everything, to standard output: the copy must not use it.
  CoinMessageHandler loud;
  model->passInMessageHandler(&loud);
  model->setLogLevel(4);
  struct sigaction before {};
  sigaction(SIGINT, nullptr, &before);
  ::testing::internal::CaptureStdout();
  ::testing::internal::CaptureStderr();
  Conflict conflict;
  const bool found = cpxcoin::refineConflict(*model, 10.0, &conflict);
  const std::string out = ::testing::internal::GetCapturedStdout();
  const std::string err = ::testing::internal::GetCapturedStderr();
  struct sigaction after {};
  sigaction(SIGINT, nullptr, &after);
  EXPECT_TRUE(found);
  EXPECT_EQ(out, "");
  EXPECT_EQ(err, "");
  EXPECT_EQ(before.sa_handler, after.sa_handler);
  EXPECT_EQ(loud.logLevel(), 4);
}

// Stops every optimization at its first iteration, as a caller's stop callback may.
class StopAtOnce : public ClpEventHandler {
 public:
  int event(Event which) override { return which == endOfIteration ? 0 : -1; }
  ClpEventHandler* clone() const override { return new StopAtOnce(*this); }
};

TEST(Conflict, CallerStopAndLimitsDoNotReachItsSolves) {
  auto model = makeModel(randomInfeasibleLp(60, 40, 11));
  model->dual();
  ASSERT_EQ(model->status(), 1);
  const StopAtOnce stop;
  model->passInEventHandler(&stop);
  model->setMaximumIterations(0);
  model->setDualObjectiveLimit(-1.0);
  Conflict conflict;
  ASSERT_TRUE(cpxcoin::refineConflict(*model, 10.0, &conflict));
  EXPECT_EQ(conflict.status, cpxcoin::kConflictMinimal);
  expectIrreducibleInfeasible(*model, conflict);
}

class RandomConflict : public ::testing::Test {
 protected:
  void SetUp() override {
    model_ = makeModel(randomInfeasibleLp(200, 150, 20261222));
    model_->dual();
    ASSERT_EQ(model_->status(), 1);
  }
  std::unique_ptr<ClpSimplex> model_;
};

TEST_F(RandomConflict, IsInfeasibleAndIrreducible) {
  Conflict conflict;
  // An infinite limit is no limit.
  ASSERT_TRUE(cpxcoin::refineConflict(*model_, std::numeric_limits<double>::infinity(), &conflict));
  EXPECT_EQ(conflict.status, cpxcoin::kConflictMinimal);
  EXPECT_FALSE(conflict.rows.empty());
  expectIrreducibleInfeasible(*model_, conflict);
}

TEST_F(RandomConflict, TimeLimitStopsEarlyWithAnInfeasibleSet) {
  for (double limit : {0.0, 1e-9, -1.0, std::nan("")}) {
    Conflict conflict;
    ASSERT_TRUE(cpxcoin::refineConflict(*model_, limit, &conflict)) << limit;
    EXPECT_EQ(conflict.status, cpxcoin::kConflictStoppedEarly) << limit;
    EXPECT_FALSE(subsystemFeasible(*model_, conflict, -1)) << limit;
  }
}

// A limit that runs out part of the way through leaves the constraint under test in the set.
TEST_F(RandomConflict, TimeLimitMidwayLeavesAnInfeasibleSet) {
  for (double limit : {0.002, 0.005, 0.01}) {
    Conflict conflict;
    ASSERT_TRUE(cpxcoin::refineConflict(*model_, limit, &conflict)) << limit;
    EXPECT_FALSE(subsystemFeasible(*model_, conflict, -1)) << limit;
    if (conflict.status == cpxcoin::kConflictMinimal)
      expectIrreducibleInfeasible(*model_, conflict);
  }
}

}  // namespace
}  // namespace diagtest
