// The named parameters as the host sees them through the solver interface: the defaults of
// every parameter listed by index, the fixed answers for names and indices that match nothing,
// exact name matching, the kinds kept apart, and the "LOGDIR" text.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "solver/tzmcplex.h"

namespace {

struct IntDefault {
  int index;
  const char* name;
  int value;
};

// The host's listing, in index order; "IVSCAL" is listed at 32 although it is stored fourth.
const IntDefault kIntDefaults[] = {
    {1, "IALG", 0},
    {2, "IFPRES", 1},
    {3, "IFSCAL", 0},
    {4, "ITRLOG", 1},
    {5, "ICRASH", 0},
    {6, "WSTART", 0},
    {7, "DEVEX", 0},
    {8, "REPORT", 0},
    {9, "IPSLCT", 1},
    {10, "RELMIP", 0},
    {11, "FIXMIP", 0},
    {12, "MAXNODE", 10000000},
    {13, "PERIND", 0},
    {14, "NODESELECTION", 1},
    {15, "KAPPA", 0},
    {16, "MIPLOG", 100},
    {17, "CUTSTRATEGY", 0},
    {18, "ITLIM", 10000000},
    {19, "REINV", 0},
    {20, "MIPDISPLAY", 2},
    {21, "BRDIR", 0},
    {22, "VARSEL", 0},
    {23, "HEURFREQ", 0},
    {24, "COVERS", 0},
    {25, "FLOWCOVERS", 0},
    {26, "GUBCOVERS", 0},
    {27, "IMPLBD", 0},
    {28, "PROBE", 0},
    {29, "INTSOLLIM", 10000000},
    {30, "PRICELIM", 0},
    {31, "PPRIIND", 0},
    {32, "IVSCAL", 1},
    {33, "RANKID", -1},
};

struct RealDefault {
  int index;
  const char* name;
  double value;
};

const RealDefault kRealDefaults[] = {
    {1, "ZTOLZE", 1e-6}, {2, "ZTCOST", 1e-6},  {3, "BTTOL", 0.9999}, {4, "ZTOLDA", 1e-9},
    {5, "OPTCA", 0.0},   {6, "OPTCR", 1e-5},   {7, "ZTOLIS", 1e-6},  {8, "ZTOLPV", 1e-9},
    {9, "ZTOLRP", 1e-6}, {10, "ZTOLRI", 0.01}, {11, "PERCUT", 1e-4}, {12, "CUTLO", -1e15},
};

// The buffer sizes the host provides for the by-index inquiries, followed by guard bytes that
// must stay untouched.
constexpr std::size_t kIntNameBytes = 14;
constexpr std::size_t kRealNameBytes = 7;
constexpr std::size_t kStringNameBytes = 7;
constexpr std::size_t kStringValueBytes = 256;
constexpr std::size_t kGuard = 16;

struct Buffer {
  explicit Buffer(std::size_t bytes) : size(bytes), data(bytes + kGuard, '#') {}
  char* get() { return data.data(); }
  bool guardIntact() const {
    for (std::size_t i = size; i < data.size(); ++i) {
      if (data[i] != '#') return false;
    }
    return true;
  }
  std::size_t size;
  std::vector<char> data;
};

std::string listedLogDir(const RTSolver& s) {
  Buffer name(kStringNameBytes), value(kStringValueBytes);
  s.inqStringParam(1, name.get(), value.get());
  EXPECT_STREQ(name.get(), "LOGDIR");
  EXPECT_TRUE(name.guardIntact() && value.guardIntact());
  return value.get();
}

void expectAllDefaults(const TZMCplex& solver) {
  const RTSolver& s = solver;  // the host's view: every call goes through the table
  EXPECT_EQ(s.inqNumIntParam(), 33);
  EXPECT_EQ(s.inqNumRealParam(), 12);
  EXPECT_EQ(s.inqNumStringParam(), 1);
  for (const IntDefault& d : kIntDefaults) {
    SCOPED_TRACE(d.name);
    Buffer name(kIntNameBytes);
    int value = 0;
    s.inqIntParam(d.index, name.get(), value);
    EXPECT_STREQ(name.get(), d.name);
    EXPECT_EQ(value, d.value);
    EXPECT_TRUE(name.guardIntact());
    EXPECT_EQ(s.inqIntParam(d.name), d.value);
  }
  for (const RealDefault& d : kRealDefaults) {
    SCOPED_TRACE(d.name);
    Buffer name(kRealNameBytes);
    double value = 0;
    s.inqRealParam(d.index, name.get(), value);
    EXPECT_STREQ(name.get(), d.name);
    EXPECT_EQ(value, d.value);  // the double nearest to the decimal, exactly
    EXPECT_TRUE(name.guardIntact());
    EXPECT_EQ(s.inqRealParam(d.name), d.value);
  }
  EXPECT_EQ(listedLogDir(s), "");
  EXPECT_STREQ(s.inqStringParam("LOGDIR"), "");
}

TEST(ParameterDefaults, AFreshSolverListsEveryDefault) {
  TZMCplex s;
  expectAllDefaults(s);
}

TEST(ParameterDefaults, InitDefSolverParametersRestoresThemAndKeepsTheMessageLevel) {
  TZMCplex s;
  for (const IntDefault& d : kIntDefaults) s.setIntParam(d.name, d.value + 1000 + d.index);
  for (const RealDefault& d : kRealDefaults) s.setRealParam(d.name, d.value + 3.5);
  s.setStringParam("LOGDIR", "/tmp/somewhere");
  s.setMessageLevel(3);
  ASSERT_EQ(s.inqIntParam("IVSCAL"), 1 + 1000 + 32);  // the sets above did take

  s.InitDefSolverParameters();
  expectAllDefaults(s);
  EXPECT_EQ(s.inqMessageLevel(), 3);
}

TEST(ParameterDefaults, EachNameIsOfItsOwnKindOnly) {
  const TZMCplex s;
  for (const IntDefault& d : kIntDefaults) EXPECT_EQ(s.validParam(d.name), RTSolver::intParam);
  for (const RealDefault& d : kRealDefaults) EXPECT_EQ(s.validParam(d.name), RTSolver::realParam);
  EXPECT_EQ(s.validParam("LOGDIR"), RTSolver::stringParam);
}

TEST(ParameterIndex, IndicesOutsideEachKindGiveTheFixedAnswers) {
  const TZMCplex s;
  for (int index : {0, -1, 34, 1000, std::numeric_limits<int>::min()}) {
    SCOPED_TRACE(index);
    Buffer name(kIntNameBytes);
    int ivalue = 5;
    s.inqIntParam(index, name.get(), ivalue);
    EXPECT_STREQ(name.get(), "");
    EXPECT_EQ(ivalue, 99999999);
    EXPECT_TRUE(name.guardIntact());
  }
  for (int index : {0, -1, 13, std::numeric_limits<int>::max()}) {
    SCOPED_TRACE(index);
    Buffer name(kRealNameBytes);
    double rvalue = 5;
    s.inqRealParam(index, name.get(), rvalue);
    EXPECT_STREQ(name.get(), "");
    EXPECT_EQ(rvalue, 1e35);
  }
  for (int index : {0, 2, -1}) {
    SCOPED_TRACE(index);
    Buffer name(kStringNameBytes), value(kStringValueBytes);
    s.inqStringParam(index, name.get(), value.get());
    EXPECT_STREQ(name.get(), "");
    EXPECT_STREQ(value.get(), "");
  }
}

TEST(ParameterIndex, NullBuffersAreSkipped) {
  TZMCplex s;
  s.setStringParam("LOGDIR", "logs");
  int ivalue = 0;
  s.inqIntParam(14, nullptr, ivalue);
  EXPECT_EQ(ivalue, 1);
  double rvalue = 0;
  s.inqRealParam(12, nullptr, rvalue);
  EXPECT_EQ(rvalue, -1e15);
  Buffer value(kStringValueBytes);
  s.inqStringParam(1, nullptr, value.get());
  EXPECT_STREQ(value.get(), "logs");
  Buffer name(kStringNameBytes);
  s.inqStringParam(1, name.get(), nullptr);
  EXPECT_STREQ(name.get(), "LOGDIR");
  s.inqStringParam(1, nullptr, nullptr);
}

// Names match byte for byte: no case folding, no trimming, no prefixes, no extensions.
TEST(ParameterNames, OnlyTheExactNameMatches) {
  TZMCplex s;
  const char* const near[] = {
      "ialg",  "IALG ",   " IALG",          "IAL",         "IALGX",  "",
      "Ialg",  "ZTOLZ",   "ZTOLZE ",        "ztolze",      "logdir", "LOGDIR ",
      "LOGDI", "LOGDIRS", "NODESELECTIONS", "I\xc3\x84LG", nullptr};
  for (const char* name : near) {
    SCOPED_TRACE(name == nullptr ? "(null)" : name);
    EXPECT_EQ(s.validParam(name), RTSolver::invalidParam);
    EXPECT_EQ(s.inqIntParam(name), 0);
    EXPECT_EQ(s.inqRealParam(name), 1e35);
    EXPECT_STREQ(s.inqStringParam(name), "UNDEFINED");
    s.setIntParam(name, 42);
    s.setRealParam(name, 42.0);
    s.setStringParam(name, "x");
  }
  expectAllDefaults(s);  // none of the sets above changed anything
}

TEST(ParameterNames, AnotherKindsNameMatchesNothing) {
  TZMCplex s;
  EXPECT_EQ(s.inqIntParam("ZTOLZE"), 0);
  EXPECT_EQ(s.inqIntParam("LOGDIR"), 0);
  EXPECT_EQ(s.inqRealParam("IALG"), 1e35);
  EXPECT_EQ(s.inqRealParam("LOGDIR"), 1e35);
  EXPECT_STREQ(s.inqStringParam("IALG"), "UNDEFINED");
  EXPECT_STREQ(s.inqStringParam("ZTOLZE"), "UNDEFINED");
  s.setIntParam("ZTOLZE", 7);
  s.setIntParam("LOGDIR", 7);
  s.setRealParam("IALG", 7.0);
  s.setRealParam("LOGDIR", 7.0);
  s.setStringParam("IALG", "7");
  s.setStringParam("ZTOLZE", "7");
  expectAllDefaults(s);
}

TEST(ParameterSetters, StoreTheValueUnchangedInTheOneParameterNamed) {
  TZMCplex s;
  s.setIntParam("NODESELECTION", 0);
  EXPECT_EQ(s.inqIntParam("NODESELECTION"), 0);
  int value = -1;
  char name[kIntNameBytes];
  s.inqIntParam(14, name, value);
  EXPECT_EQ(value, 0);

  s.setIntParam("ITLIM", -5);  // no range check
  EXPECT_EQ(s.inqIntParam("ITLIM"), -5);
  s.setIntParam("IVSCAL", 0);  // stored beside IFSCAL, listed at 32
  s.inqIntParam(32, name, value);
  EXPECT_STREQ(name, "IVSCAL");
  EXPECT_EQ(value, 0);
  EXPECT_EQ(s.inqIntParam("IFSCAL"), 0);
  EXPECT_EQ(s.inqIntParam("ITRLOG"), 1);

  s.setRealParam("CUTLO", -std::numeric_limits<double>::infinity());
  EXPECT_EQ(s.inqRealParam("CUTLO"), -std::numeric_limits<double>::infinity());
  s.setRealParam("ZTOLDA", 0.125);
  EXPECT_EQ(s.inqRealParam("ZTOLDA"), 0.125);
  EXPECT_EQ(s.inqRealParam("ZTCOST"), 1e-6);
  EXPECT_EQ(s.inqRealParam("ZTOLPV"), 1e-9);
}

TEST(LogDir, TheReturnedPointerFollowsLaterChanges) {
  TZMCplex s;
  const char* logDir = s.inqStringParam("LOGDIR");
  EXPECT_STREQ(logDir, "");
  s.setStringParam("LOGDIR", "/var/run/a");
  EXPECT_STREQ(logDir, "/var/run/a");
  s.setStringParam("LOGDIR", "b");
  EXPECT_STREQ(logDir, "b");
  EXPECT_EQ(s.inqStringParam("LOGDIR"), logDir);
}

TEST(LogDir, AtMost255CharactersAreStoredAndLongerTextsLeaveItEmpty) {
  struct Case {
    std::size_t length;
    bool stored;
  };
  for (const Case& c : {Case{255, true}, Case{254, true}, Case{1, true}, Case{256, false},
                        Case{257, false}, Case{100000, false}}) {
    SCOPED_TRACE(c.length);
    TZMCplex s;
    s.setStringParam("LOGDIR", "earlier");
    std::string text(c.length, 'd');
    text.back() = 'e';  // the last character must arrive too
    s.setStringParam("LOGDIR", text.c_str());
    const std::string expected = c.stored ? text : "";
    EXPECT_EQ(std::string(s.inqStringParam("LOGDIR")), expected);
    EXPECT_EQ(listedLogDir(s), expected);
  }
}

TEST(LogDir, SettingItFromItsOwnTextKeepsTheText) {
  // A host that reads the pointer and hands it back, whole or in part, sets what it read.
  TZMCplex s;
  s.setStringParam("LOGDIR", "/var/log/run");
  s.setStringParam("LOGDIR", s.inqStringParam("LOGDIR"));
  EXPECT_STREQ(s.inqStringParam("LOGDIR"), "/var/log/run");
  s.setStringParam("LOGDIR", s.inqStringParam("LOGDIR") + 4);
  EXPECT_STREQ(s.inqStringParam("LOGDIR"), "/log/run");
}

TEST(LogDir, ANullTextLeavesItEmpty) {
  TZMCplex s;
  s.setStringParam("LOGDIR", "earlier");
  s.setStringParam("LOGDIR", nullptr);
  EXPECT_STREQ(s.inqStringParam("LOGDIR"), "");
  s.setStringParam("LOGDIR", "");
  EXPECT_STREQ(s.inqStringParam("LOGDIR"), "");
}

}  // namespace
