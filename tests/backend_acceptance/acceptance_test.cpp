// Every Netlib instance reaches its published optimum to 1e-6 relative, every MIPLIB 3
// instance its best known value within the optimality gap it is given. Objectives compare
// c.x: the files' objective constants are not part of the published values.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "instance_loader.h"

namespace acceptance {
namespace {

const std::string kDataDir = VEXLIN_DATA_DIR;

}  // namespace

void PrintTo(const Instance& i, std::ostream* os) { *os << i.set << "/" << i.name; }

namespace {

constexpr double kMipGap = 1e-4;

class Instances : public ::testing::TestWithParam<Instance> {
 protected:
  void SetUp() override {
    if (GetParam().name.empty()) GTEST_SKIP() << "no test data under " << kDataDir;
    int status = 0;
    env_ = CPXopenCPLEX(&status);
    ASSERT_NE(env_, nullptr);
    CPXsetintparam(env_, CPX_PARAM_SIMDISPLAY, 0);
    CPXsetintparam(env_, CPX_PARAM_MIPDISPLAY, 0);
    CPXsetdblparam(env_, CPX_PARAM_EPGAP, kMipGap);
    lp_ = CPXcreateprob(env_, &status, GetParam().name.c_str());
    ASSERT_NE(lp_, nullptr);
  }
  void TearDown() override {
    if (lp_ != nullptr) CPXfreeprob(env_, &lp_);
    if (env_ != nullptr) CPXcloseCPLEX(&env_);
  }
  cpx_env* env_ = nullptr;
  cpx_lp* lp_ = nullptr;
};

TEST_P(Instances, ReachesTheKnownOptimum) {
  const Instance& in = GetParam();
  bool integer = false;
  const std::string file = kDataDir + "/" + in.set + "/" + in.name + ".mps.gz";
  ASSERT_EQ(loadInstance(env_, lp_, file, &integer), 0) << file;
  double obj = 0;
  if (integer) {
    ASSERT_EQ(CPXmipopt(env_, lp_), 0);
    const int stat = CPXgetstat(env_, lp_);
    EXPECT_TRUE(stat == CPXMIP_OPTIMAL || stat == CPXMIP_OPTIMAL_TOL) << stat;
    ASSERT_EQ(CPXgetobjval(env_, lp_, &obj), 0);
    // The gap is relative to the incumbent; a little slack covers rounding of the catalogue.
    EXPECT_LE(std::fabs(obj - in.optimum), kMipGap * std::fabs(in.optimum) + 1e-6)
        << "objective " << obj << ", best known " << in.optimum;
  } else {
    ASSERT_EQ(CPXlpopt(env_, lp_), 0);
    EXPECT_EQ(CPXgetstat(env_, lp_), CPX_STAT_OPTIMAL);
    ASSERT_EQ(CPXgetobjval(env_, lp_, &obj), 0);
    EXPECT_LE(std::fabs(obj - in.optimum), 1e-6 * std::max(1.0, std::fabs(in.optimum)))
        << "objective " << obj << ", published " << in.optimum;
  }
}

std::vector<Instance> allInstances() {
  std::vector<Instance> all = listInstances(kDataDir, "netlib");
  const std::vector<Instance> mip = listInstances(kDataDir, "miplib3");
  all.insert(all.end(), mip.begin(), mip.end());
  if (all.empty()) all.push_back(Instance{});  // one test that says the data is missing
  return all;
}

INSTANTIATE_TEST_SUITE_P(Data, Instances, ::testing::ValuesIn(allInstances()),
                         [](const ::testing::TestParamInfo<Instance>& info) {
                           if (info.param.name.empty()) return std::string("missing");
                           std::string n = info.param.set + "_" + info.param.name;
                           for (char& c : n) {
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           }
                           return n;
                         });

}  // namespace
}  // namespace acceptance
