// The optimizer's own output: iteration and search logs on the log channel at the levels the
// display settings ask for, a summary line per optimization on the results channel, and
// nothing ever on the process's standard output or error.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "backend_fixture.h"

namespace backendtest {
namespace {

// Redirects file descriptors 1 and 2 to a file while it lives.
class CapturedStdio {
 public:
  CapturedStdio() : path_(::testing::TempDir() + "captured_stdio.txt") {
    std::fflush(stdout);
    std::fflush(stderr);
    const int fd = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    savedOut_ = ::dup(1);
    savedErr_ = ::dup(2);
    ::dup2(fd, 1);
    ::dup2(fd, 2);
    ::close(fd);
  }
  /// Restores the descriptors and returns what was written to them.
  std::string finish() {
    std::fflush(stdout);
    std::fflush(stderr);
    ::dup2(savedOut_, 1);
    ::dup2(savedErr_, 2);
    ::close(savedOut_);
    ::close(savedErr_);
    std::ifstream in(path_);
    std::stringstream s;
    s << in.rdbuf();
    std::remove(path_.c_str());
    return s.str();
  }

 private:
  std::string path_;
  int savedOut_, savedErr_;
};

class Output : public Backend {
 protected:
  void SetUp() override {
    Backend::SetUp();
    ASSERT_EQ(CPXaddfuncdest(env_, log_, &log, Collected::receive), 0);
    ASSERT_EQ(CPXaddfuncdest(env_, results_, &results, Collected::receive), 0);
  }
  Collected log, results;
};

Problem smallMip() {
  Problem p = signLp(1);
  p.ctype = "ICI";
  return p;
}

TEST_F(Output, NothingReachesStdoutOrStderrAtAnyDisplayLevel) {
  CapturedStdio captured;
  for (int level : {0, 1, 2}) {
    CPXsetintparam(env_, CPX_PARAM_SIMDISPLAY, level);
    for (int method : {0, 1, 4}) {
      CPXsetintparam(env_, CPX_PARAM_LPMETHOD, method);
      load(signLp(level == 1 ? -1 : 1));
      CPXlpopt(env_, lp_);
    }
  }
  for (int level : {0, 2, 5}) {
    CPXsetintparam(env_, CPX_PARAM_MIPDISPLAY, level);
    load(smallMip());
    CPXmipopt(env_, lp_);
  }
  CPXsetintparam(env_, CPX_PARAM_ITLIM, -5);  // a refusal, on the error channel only
  const std::string printed = captured.finish();
  EXPECT_EQ(printed, "");
  EXPECT_FALSE(log.texts.empty());
}

TEST_F(Output, DisplayLevelZeroKeepsTheLogQuietAndHigherLevelsFillIt) {
  CPXsetintparam(env_, CPX_PARAM_SIMDISPLAY, 0);
  solve(signLp(1));
  EXPECT_TRUE(log.texts.empty()) << log.all();
  CPXsetintparam(env_, CPX_PARAM_SIMDISPLAY, 2);
  solve(signLp(1));
  EXPECT_FALSE(log.texts.empty());

  log.texts.clear();
  CPXsetintparam(env_, CPX_PARAM_MIPDISPLAY, 0);
  load(smallMip());
  CPXmipopt(env_, lp_);
  EXPECT_TRUE(log.texts.empty()) << log.all();
  CPXsetintparam(env_, CPX_PARAM_MIPDISPLAY, 2);
  load(smallMip());
  CPXmipopt(env_, lp_);
  EXPECT_NE(log.all().find("Cbc"), std::string::npos);
  for (const std::string& t : log.texts) EXPECT_EQ(t.back(), '\n');
}

TEST_F(Output, EveryOptimizationEndsWithASummaryOnTheResultsChannel) {
  solve(signLp(1));
  ASSERT_EQ(results.texts.size(), 1u);
  const std::string& line = results.texts[0];
  EXPECT_NE(line.find("status 1"), std::string::npos) << line;
  EXPECT_NE(line.find("objective 5.75"), std::string::npos) << line;
  EXPECT_NE(line.find("iterations"), std::string::npos) << line;
  EXPECT_NE(line.find("no starting basis"), std::string::npos) << line;

  results.texts.clear();
  load(smallMip());
  CPXmipopt(env_, lp_);
  ASSERT_FALSE(results.texts.empty());
  EXPECT_EQ(results.texts[0].rfind("MIP optimization: status 101", 0), 0u) << results.texts[0];
}

TEST_F(Output, SettingsWithoutEffectAreNotedInTheLog) {
  ASSERT_EQ(CPXsetintparam(env_, CPX_PARAM_PRICELIM, 50), 0);
  solve(signLp(1));
  EXPECT_NE(log.all().find("PRICELIM"), std::string::npos);
}

TEST_F(Output, TheLogFileReceivesTheOptimizersLinesAndClosingItDetachesIt) {
  const std::string name = ::testing::TempDir() + "backend_log.txt";
  std::remove(name.c_str());
  cpx_file* file = CPXfopen(name.c_str(), "w");
  ASSERT_NE(file, nullptr);
  ASSERT_EQ(CPXsetlogfile(env_, file), 0);
  CPXsetintparam(env_, CPX_PARAM_SIMDISPLAY, 1);
  solve(signLp(1));
  // Closing the file while it is the log file must not leave the environment writing to it.
  ASSERT_EQ(CPXfclose(file), 0);
  solve(signLp(1));
  std::ifstream in(name);
  std::stringstream content;
  content << in.rdbuf();
  EXPECT_NE(content.str().find("LP optimization: status 1"), std::string::npos);
  std::remove(name.c_str());
}

}  // namespace
}  // namespace backendtest
