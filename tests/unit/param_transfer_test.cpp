// The parameters handed to each new environment: the 36 settings in order with their ids and
// values, the advanced start only for WSTART 1, none with IPSLCT 0, and the error lines of
// refused settings with their conditions and value formats.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "major_iteration_fixture.h"

namespace third_call {
namespace {

using ::testing::ElementsAre;

struct Setting {
  std::string function;
  int id;
  double value;
  bool operator==(const Setting& o) const {
    return function == o.function && id == o.id && value == o.value;
  }
};
void PrintTo(const Setting& s, std::ostream* os) {
  *os << s.function << "(" << s.id << ", " << s.value << ")";
}

class ParamTransferTest : public MajorIterationTest {
 protected:
  void SetUp() override {
    MajorIterationTest::SetUp();
    model.addVar("x", 1.0);
    model.addEqn("e");
  }

  // The settings of one third call, without the data checking of the opening step.
  static std::vector<Setting> settings() {
    std::vector<Setting> out;
    for (const optdouble::Call& c : optdouble::calls()) {
      if (c.name != "CPXsetintparam" && c.name != "CPXsetdblparam") continue;
      const int id = static_cast<int>(c.nums[0]);
      if (id == 1056) continue;
      out.push_back({c.name, id, c.nums[1]});
    }
    return out;
  }

  static std::vector<int> ids() {
    std::vector<int> out;
    for (const Setting& s : settings()) out.push_back(s.id);
    return out;
  }
};

constexpr const char* kInt = "CPXsetintparam";
constexpr const char* kDbl = "CPXsetdblparam";

// Every passed parameter at a value of its own, so that a step reading the wrong parameter
// shows.
TEST_F(ParamTransferTest, ThirtySixSettingsInOrderFromTheirParameters) {
  const std::vector<std::pair<const char*, int>> ints = {
      {"IALG", 101},          {"IFPRES", 102},     {"IFSCAL", 103},      {"ITRLOG", 104},
      {"ICRASH", 105},        {"DEVEX", 106},      {"MAXNODE", 107},     {"PERIND", 108},
      {"NODESELECTION", 109}, {"MIPLOG", 110},     {"CUTSTRATEGY", 111}, {"ITLIM", 112},
      {"REINV", 113},         {"MIPDISPLAY", 114}, {"BRDIR", 115},       {"VARSEL", 116},
      {"HEURFREQ", 117},      {"COVERS", 118},     {"FLOWCOVERS", 119},  {"GUBCOVERS", 120},
      {"IMPLBD", 121},        {"PROBE", 122},      {"INTSOLLIM", 123},   {"PRICELIM", 124},
      {"PPRIIND", 125}};
  for (const auto& [name, value] : ints) solver.setIntParam(name, value);
  const std::vector<std::pair<const char*, double>> reals = {
      {"ZTCOST", 0.011}, {"ZTOLZE", 0.012}, {"BTTOL", 0.013},  {"OPTCA", 0.014}, {"OPTCR", 0.015},
      {"ZTOLIS", 0.016}, {"ZTOLRI", 0.017}, {"PERCUT", 0.018}, {"CUTLO", -0.019}};
  for (const auto& [name, value] : reals) solver.setRealParam(name, value);
  solver.setIntParam("WSTART", 1);

  runIteration();
  const std::vector<Setting> expected = {
      {kInt, 1062, 101},   {kInt, 1030, 102},   {kInt, 1001, 1},     {kInt, 1034, 103},
      {kInt, 1019, 104},   {kInt, 1007, 105},   {kInt, 1009, 106},   {kInt, 2017, 107},
      {kInt, 1027, 108},   {kInt, 2018, 109},   {kInt, 2013, 110},   {kInt, 2003, 111},
      {kDbl, 1014, 0.011}, {kDbl, 1016, 0.012}, {kDbl, 2002, 0.013}, {kDbl, 2008, 0.014},
      {kDbl, 2009, 0.015}, {kDbl, 2010, 0.016}, {kDbl, 1013, 0.017}, {kDbl, 2022, 0.018},
      {kInt, 1006, 1},     {kInt, 1020, 112},   {kInt, 1031, 113},   {kInt, 2012, 114},
      {kInt, 2001, 115},   {kInt, 2028, 116},   {kInt, 2031, 117},   {kInt, 2005, 118},
      {kInt, 2040, 119},   {kInt, 2044, 120},   {kInt, 2041, 121},   {kInt, 2042, 122},
      {kInt, 2015, 123},   {kInt, 1010, 124},   {kInt, 1029, 125},   {kDbl, 2006, -0.019}};
  EXPECT_EQ(settings(), expected);
  // All of them come before the load.
  const std::vector<std::string> names = optdouble::callNames();
  const auto load = std::find(names.begin(), names.end(), "CPXcopylpwnames");
  ASSERT_NE(load, names.end());
  EXPECT_TRUE(std::find(load, names.end(), kInt) == names.end());
  EXPECT_TRUE(std::find(load, names.end(), kDbl) == names.end());
}

TEST_F(ParamTransferTest, AdvancedStartOnlyForWstartOne) {
  for (int wstart : {0, 2, -1, 1}) {
    optdouble::reset();
    solver.setIntParam("WSTART", wstart);
    runIteration();
    const std::vector<int> got = ids();
    const bool advanced = std::find(got.begin(), got.end(), 1001) != got.end();
    EXPECT_EQ(advanced, wstart == 1) << "WSTART " << wstart;
    EXPECT_EQ(got.size(), wstart == 1 ? 36u : 35u);
    if (wstart == 1) {
      EXPECT_EQ(got[2], 1001);
    }
  }
}

TEST_F(ParamTransferTest, ClockTypeAlwaysBetweenRelativeGapAndIterationLimit) {
  solver.setMessageLevel(1);
  optdouble::script().refuseParam[1006] = 1015;  // not examined: no line
  ::testing::internal::CaptureStdout();
  runIteration();
  const std::vector<int> got = ids();
  const auto clock = std::find(got.begin(), got.end(), 1006);
  ASSERT_NE(clock, got.end());
  EXPECT_EQ(*(clock - 1), 2022);
  EXPECT_EQ(*(clock + 1), 1020);
  EXPECT_EQ(settings()[clock - got.begin()].value, 1.0);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
}

TEST_F(ParamTransferTest, IpslctZeroSendsNothing) {
  solver.setIntParam("IPSLCT", 0);
  solver.setIntParam("WSTART", 1);
  runIteration();
  EXPECT_TRUE(settings().empty());
  // Only the data checking of the opening step.
  EXPECT_EQ(optdouble::callsNamed("CPXsetintparam").size(), 1u);
  EXPECT_TRUE(loaded());
}

TEST_F(ParamTransferTest, NoLineWhileMessageLevelIsZero) {
  optdouble::script().refuseAllParams = 1015;
  model.objSense = -1;
  ::testing::internal::CaptureStdout();
  runIteration();
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(settings().size(), 35u);  // a refusal never stops the transfer
}

TEST_F(ParamTransferTest, EveryRefusedSettingHasItsLineWithTheValue) {
  optdouble::script().refuseAllParams = 1015;
  solver.setMessageLevel(1);
  solver.setIntParam("WSTART", 1);
  model.objSense = -1;
  ::testing::internal::CaptureStdout();
  runIteration();
  const std::string expected =
      " *** Error setting CPLEX LP algorithm option CPX_PARAM_LPMETHOD 0\n"
      " *** Error setting CPLEX LP algorithm option CPX_PARAM_PREIND 1\n"
      " *** Error setting CPLEX LP algorithm option CPX_PARAM_ADVIND 1\n"
      " *** Error setting CPLEX LP algorithm option CPX_PARAM_SCAIND 0\n"
      " *** Error setting CPLEX LP algorithm option CPX_PARAM_SIMDISPLAY 1\n"
      " *** Error setting CPLEX LP algorithm option CPX_PARAM_CRAIND 0\n"
      " *** Error setting CPLEX LP algorithm option CPX_PARAM_DPRIIND 0\n"
      " *** Error setting CPLEX LP algorithm option CPX_PARAM_NODELIM 10000000\n"
      " *** Error setting CPLEX LP algorithm option CPX_PARAM_PERIND 0\n"
      " *** Error setting CPLEX LP algorithm option CPX_PARAM_NODESEL 1\n"
      " *** Error setting CPLEX LP algorithm option CPX_PARAM_MIPINTERVAL 100\n"
      " *** Error setting CPLEX LP algorithm option CPX_PARAM_CLIQUES 0\n"
      " *** Error setting CPLEX optimality tolerance of CPX_PARAM_EPOPT 1e-06\n"
      " *** Error setting CPLEX feasibility tolerance of CPX_PARAM_EPRHS 1e-06\n"
      " *** Error setting CPLEX eta tolerance of CPX_PARAM_BTTOL 0.9999\n"
      " *** Error setting CPLEX LP algorithm option CPX_PARAM_EPAGAP 0\n"
      " *** Error setting CPLEX LP algorithm option CPX_PARAM_EPGAP 1e-05\n"
      " *** Error setting CPLEX LP algorithm option CPX_PARAM_EPINT 1e-06\n"
      " *** Error setting CPLEX LP algorithm option CPX_PARAM_EPMRK 0.01\n"
      " *** Error setting CPLEX LP algorithm option CPX_PARAM_RELOBJDIF 0.0001\n"
      " *** Error setting CPLEX maximum iteration limit of CPX_PARAM_ITLIM 10000000\n"
      " *** Error setting CPLEX refactoring frequency of CPX_PARAM_REINV 0\n"
      " *** Error setting CPLEX node log display information of CPX_PARAM_MIPDISPLAY 2\n"
      " *** Error setting CPLEX MIP branching direction of 0\n"
      " *** Error setting CPLEX MIP variable selection strategy of 0\n"
      " *** Error setting CPLEX MIP heuristic frequency of 0\n"
      " *** Error setting CPLEX MIP covers indicator of 0\n"
      " *** Error setting CPLEX MIP flow cover cuts indicator of 0\n"
      " *** Error setting CPLEX MIP GUB cuts indicator of 0\n"
      " *** Error setting CPLEX MIP implied bound cuts indicator of 0\n"
      " *** Error setting CPLEX MIP probe of 0\n"
      " *** Error setting CPLEX MIP solution limit of 10000000\n"
      " *** Error setting CPLEX Simplex pricing candidate list size of 0\n"
      " *** Error setting CPLEX Primal Simplex pricing algorithm of 0\n"
      " *** Error setting CPLEX Lower cutoff of -1e+15\n";
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), expected);
}

TEST_F(ParamTransferTest, RefusedIterationLimitIsReportedAndTheTransferGoesOn) {
  solver.setMessageLevel(1);
  solver.setIntParam("ITLIM", -5);  // outside the optimizer's range
  ::testing::internal::CaptureStdout();
  runIteration();
  EXPECT_EQ(::testing::internal::GetCapturedStdout(),
            " *** Error setting CPLEX maximum iteration limit of CPX_PARAM_ITLIM -5\n");
  const std::vector<int> got = ids();
  const auto itlim = std::find(got.begin(), got.end(), 1020);
  ASSERT_NE(itlim, got.end());
  EXPECT_EQ(*(itlim + 1), 1031);
  EXPECT_EQ(got.size(), 35u);
}

TEST_F(ParamTransferTest, RefusedLowerCutoffIsReportedOnlyWhenMaximizing) {
  solver.setMessageLevel(1);
  optdouble::script().refuseParam[2006] = 1015;
  for (int sense : {1, -1}) {
    optdouble::reset();
    optdouble::script().refuseParam[2006] = 1015;
    model.objSense = sense;
    ::testing::internal::CaptureStdout();
    runIteration();
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
              sense < 0 ? " *** Error setting CPLEX Lower cutoff of -1e+15\n" : "")
        << "sense " << sense;
  }
}

TEST_F(ParamTransferTest, RealValuesUseSixSignificantDigits) {
  solver.setMessageLevel(1);
  solver.setRealParam("ZTCOST", 1.0 / 3.0);
  solver.setRealParam("BTTOL", 12345678.9);
  optdouble::script().refuseParam[1014] = 1015;
  optdouble::script().refuseParam[2002] = 1015;
  ::testing::internal::CaptureStdout();
  runIteration();
  EXPECT_EQ(::testing::internal::GetCapturedStdout(),
            " *** Error setting CPLEX optimality tolerance of CPX_PARAM_EPOPT 0.333333\n"
            " *** Error setting CPLEX eta tolerance of CPX_PARAM_BTTOL 1.23457e+07\n");
}

}  // namespace
}  // namespace third_call
