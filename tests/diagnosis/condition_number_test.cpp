// The condition estimate of the final basis against a dense inversion of that basis, after
// every way the backend may solve.
#include <gtest/gtest.h>

#include <string>
#include <tuple>

#include "diagnosis/diagnosis.h"
#include "lp_fixture.h"

namespace diagtest {
namespace {

struct NamedLp {
  std::string name;
  DenseLp lp;
};

std::vector<NamedLp> lps() {
  return {
      // max 3x + 2y + 4z (as a min) under three <= rows: an optimal basis of structurals.
      {"Structural",
       {{{1, 1, 2}, {2, 0, 3}, {2, 1, 3}},
        {-kInf, -kInf, -kInf},
        {4, 5, 7},
        {0, 0, 0},
        {kInf, kInf, kInf},
        {-3, -2, -4}}},
      // Ranged, equality and loose rows with badly scaled entries: the basis is mostly slacks,
      // and the structural part is ill conditioned.
      {"RangedSlackHeavy",
       {{{1, 1e3, 0, 0}, {1e-2, 1, 1, 0}, {0, 0, 1, 1}, {1, 0, 0, 1}, {0, 1, 0, 0}, {3, 1, 2, 1}},
        {1, 2, -kInf, 0, -kInf, -10},
        {50, 2, 8, kInf, 6, 100},
        {0, 0, 0, -5},
        {10, 10, kInf, 5},
        {1, 2, -1, 1}}},
      // An equality-only transportation-like system with a degenerate optimum.
      {"Equalities",
       {{{1, 1, 0, 0}, {0, 0, 1, 1}, {1, 0, 1, 0}, {0, 1, 0, 1.5}},
        {3, 2, 2, 3},
        {3, 2, 2, 3},
        {0, 0, 0, 0},
        {kInf, kInf, kInf, kInf},
        {4, 6, 5, 3}}},
  };
}

using Case = std::tuple<NamedLp, Method, bool>;

class ConditionNumber : public ::testing::TestWithParam<Case> {};

TEST_P(ConditionNumber, MatchesDenseInverse) {
  const auto& [named, method, presolve] = GetParam();
  auto model = makeModel(named.lp);
  const CoinPackedMatrix loaded(*model->matrix());
  ASSERT_EQ(solve(*model, method, presolve), 0);
  const double exact = denseConditionNumber(*model, loaded);
  ASSERT_GT(exact, 0.0) << "the final status is no basis";
  double kappa = -1.0;
  ASSERT_TRUE(cpxcoin::estimateConditionNumber(*model, &kappa));
  // The estimate is a lower bound that is exact on bases this small.
  EXPECT_NEAR(kappa, exact, 1e-9 * exact);
}

INSTANTIATE_TEST_SUITE_P(Solves, ConditionNumber,
                         ::testing::Combine(::testing::ValuesIn(lps()),
                                            ::testing::Values(Method::kDual, Method::kPrimal,
                                                              Method::kBarrier),
                                            ::testing::Bool()),
                         [](const auto& info) {
                           const Method m = std::get<1>(info.param);
                           return std::get<0>(info.param).name +
                                  (m == Method::kDual     ? "Dual"
                                   : m == Method::kPrimal ? "Primal"
                                                          : "Barrier") +
                                  (std::get<2>(info.param) ? "Presolved" : "");
                         });

TEST(ConditionNumber, SlackBasisOfAnUnsolvedModelIsPerfect) {
  auto unsolved = makeModel(lps()[1].lp);
  double kappa = -1.0;
  ASSERT_TRUE(cpxcoin::estimateConditionNumber(*unsolved, &kappa));
  EXPECT_DOUBLE_EQ(kappa, 1.0);
}

TEST(ConditionNumberWithoutBasis, IsRefused) {
  double kappa = -1.0;
  auto model = makeModel(lps()[0].lp);
  model->dual();
  model->setColumnStatus(0, ClpSimplex::atLowerBound);  // one basic variable short
  EXPECT_FALSE(cpxcoin::estimateConditionNumber(*model, &kappa));
  EXPECT_FALSE(cpxcoin::estimateConditionNumber(*model, nullptr));
}

TEST(ConditionNumberWithoutBasis, SingularStatusIsRefused) {
  // Columns 0 and 1 are equal: a status with both basic marks a singular basis.
  auto model = makeModel({{{1, 1}, {2, 2}}, {-kInf, -kInf}, {4, 8}, {0, 0}, {kInf, kInf}, {1, 1}});
  model->dual();
  model->setColumnStatus(0, ClpSimplex::basic);
  model->setColumnStatus(1, ClpSimplex::basic);
  model->setRowStatus(0, ClpSimplex::atUpperBound);
  model->setRowStatus(1, ClpSimplex::atUpperBound);
  double kappa = -1.0;
  EXPECT_FALSE(cpxcoin::estimateConditionNumber(*model, &kappa));
}

}  // namespace
}  // namespace diagtest
