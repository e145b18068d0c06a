// The condition estimate on Netlib bases against a dense inversion of the same basis.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>

#include "diagnosis/diagnosis.h"
#include "lp_fixture.h"

namespace diagtest {
namespace {

class NetlibCondition : public ::testing::TestWithParam<const char*> {};

TEST_P(NetlibCondition, EstimateWithinTenPercentOfExact) {
  const std::string path = std::string(VEXLIN_DATA_DIR) + "/netlib/" + GetParam() + ".mps.gz";
  if (!std::ifstream(path).good()) GTEST_SKIP() << path << " is absent";
  auto model = readMps(path);
  ASSERT_NE(model, nullptr) << path;
  const CoinPackedMatrix loaded(*model->matrix());
  model->dual();
  ASSERT_EQ(model->status(), 0);
  double kappa = 0.0;
  const auto start = std::chrono::steady_clock::now();
  ASSERT_TRUE(cpxcoin::estimateConditionNumber(*model, &kappa));
  const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
  const double exact = denseConditionNumber(*model, loaded);
  ASSERT_GT(exact, 0.0);
  std::printf("%s: estimate %.6g exact %.6g (%.3f ms)\n", GetParam(), kappa, exact, took.count());
  EXPECT_NEAR(kappa, exact, 0.1 * exact);
}

INSTANTIATE_TEST_SUITE_P(Instances, NetlibCondition, ::testing::Values("afiro", "25fv47"));

}  // namespace
}  // namespace diagtest
