// Every Netlib and MIPLIB 3 instance solved by vexlin-host through the plug-in: the objective in
// the result file against the published value (c·x; LP 1e-6 relative, MIP within the relative
// gap the run was given), and the log file with its banner and version line.
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "host_process.h"
#include "mps_instance.h"

namespace {

using Case = testdata::SetCase;

std::string caseName(const ::testing::TestParamInfo<Case>& info) { return info.param.instance; }
constexpr double kLpTolerance = 1e-6;
constexpr double kMipGap = 1e-5;  // OPTCR, the relative gap of every run here

class Instance : public ::testing::TestWithParam<Case> {};

TEST_P(Instance, ReachesThePublishedOptimum) {
  const Case& c = GetParam();
  if (c.absent()) {
    GTEST_SKIP() << "test data not found under " << testdata::dataDir() << "/" << c.set;
  }
  const std::string dir = e2e::freshDir(c.instance);
  const std::string model = c.path();
  const e2e::Run r =
      e2e::run({"--plugin", e2e::pluginPath(), "-q", "--param", "OPTCR=" + std::to_string(kMipGap),
                "--logdir", "logs", "--result", "result.json", model},
               dir);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const std::string json = e2e::readFile(dir + "/result.json");
  double objective = 0.0, constant = 0.0;
  ASSERT_TRUE(e2e::jsonNumber(json, "objective", objective)) << json;
  ASSERT_TRUE(e2e::jsonNumber(json, "objective_constant", constant)) << json;
  const double linear = objective - constant;  // the published values are c·x
  const double tolerance =
      (c.set == "netlib" ? kLpTolerance : kMipGap) * std::max(1.0, std::fabs(c.optimum));
  EXPECT_NEAR(linear, c.optimum, tolerance) << json;

  const std::string log = e2e::readFile(dir + "/logs/cplex.log");
  EXPECT_NE(log.find("======= Starting Major Iteration ======="), std::string::npos);
  EXPECT_NE(log.find("CPLEX version "), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Netlib, Instance, ::testing::ValuesIn(testdata::setCases("netlib")),
                         caseName);
INSTANTIATE_TEST_SUITE_P(Miplib3, Instance, ::testing::ValuesIn(testdata::setCases("miplib3")),
                         caseName);

}  // namespace
