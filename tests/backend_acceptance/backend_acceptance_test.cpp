// Every Netlib instance reaches its published optimum (1e-6 relative) and every MIPLIB instance
// its best known value within the relative gap it was given, loaded through the callable
// interface.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "mps_instance.h"
#include "optimizer/cpx.h"

namespace {

using Case = testdata::SetCase;

std::string caseName(const ::testing::TestParamInfo<Case>& info) { return info.param.instance; }
constexpr double kLpTolerance = 1e-6;
constexpr double kMipGap = 1e-4;

class TestSet : public ::testing::TestWithParam<Case> {};

TEST_P(TestSet, ReachesThePublishedOptimum) {
  const Case& c = GetParam();
  if (c.absent()) {
    GTEST_SKIP() << "test data not found under " << testdata::dataDir() << "/" << c.set;
  }
  testdata::MpsInstance instance;
  std::string error;
  ASSERT_TRUE(testdata::readMps(c.path(), &instance, &error)) << error;

  int status = 0;
  cpx_env* env = CPXopenCPLEX(&status);
  ASSERT_NE(env, nullptr) << status;
  cpx_lp* lp = CPXcreateprob(env, &status, c.instance.c_str());
  ASSERT_NE(lp, nullptr);
  ASSERT_EQ(instance.load(env, lp), 0);
  if (instance.isMip()) {
    ASSERT_EQ(CPXsetdblparam(env, CPX_PARAM_EPGAP, kMipGap), 0);
    ASSERT_EQ(CPXmipopt(env, lp), 0);
  } else {
    ASSERT_EQ(CPXlpopt(env, lp), 0);
  }
  const int stat = CPXgetstat(env, lp);
  double objective = 0.0;
  ASSERT_EQ(CPXgetobjval(env, lp, &objective), 0) << "status " << stat;
  const double scale = std::max(1.0, std::fabs(c.optimum));
  if (instance.isMip()) {
    EXPECT_TRUE(stat == CPXMIP_OPTIMAL || stat == CPXMIP_OPTIMAL_TOL) << "status " << stat;
    EXPECT_LE(std::fabs(objective - c.optimum), kMipGap * scale + 1e-6)
        << c.instance << ": " << objective << " vs " << c.optimum;
  } else {
    EXPECT_EQ(stat, CPX_STAT_OPTIMAL);
    EXPECT_LE(std::fabs(objective - c.optimum), kLpTolerance * scale)
        << c.instance << ": " << objective << " vs " << c.optimum;
  }
  CPXfreeprob(env, &lp);
  CPXcloseCPLEX(&env);
}

INSTANTIATE_TEST_SUITE_P(Netlib, TestSet, ::testing::ValuesIn(testdata::setCases("netlib")),
                         caseName);
INSTANTIATE_TEST_SUITE_P(Miplib3, TestSet, ::testing::ValuesIn(testdata::setCases("miplib3")),
                         caseName);

}  // namespace
