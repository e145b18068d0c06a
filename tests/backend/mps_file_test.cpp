// MPS files of the backend's own writer, read back by the clp and cbc commands.
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "backend_fixture.h"

namespace backendtest {
namespace {

// Runs `command` and returns what it printed.
std::string run(const std::string& command) {
  std::string out;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return out;
  char buffer[4096];
  while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) out += buffer;
  ::pclose(pipe);
  return out;
}

// The objective value after `marker` in the command's output.
double objectiveAfter(const std::string& out, const std::string& marker) {
  const auto at = out.rfind(marker);
  if (at == std::string::npos) return NAN;
  return std::strtod(out.c_str() + at + marker.size(), nullptr);
}

std::string readAll(const std::string& file) {
  std::ifstream in(file);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class MpsFile : public Backend {
 protected:
  std::string write(const Problem& p, const char* name) {
    EXPECT_EQ(load(p), 0);
    const std::string file = ::testing::TempDir() + name;
    EXPECT_EQ(CPXwriteprob(env_, lp_, file.c_str(), "mps"), 0);
    return file;
  }
};

TEST_F(MpsFile, TheClpCommandReachesTheSameOptimumForBothSenses) {
  for (int sense : {1, -1}) {
    SCOPED_TRACE(sense);
    const Problem p = signLp(sense);
    const std::string file = write(p, "lp_round_trip.mps");
    const std::string text = readAll(file);
    EXPECT_NE(text.find("RANGES"), std::string::npos);
    EXPECT_EQ(text.find("OBJSENSE") != std::string::npos, sense == -1);
    // COIN's reader notes OBJSENSE and ignores it: the command is told the sense.
    const std::string out = run(std::string(CLP_COMMAND) + " " + file +
                                (sense == -1 ? " -maximize" : "") + " -solve 2>&1");
    EXPECT_NEAR(objectiveAfter(out, "Optimal objective"), sense == 1 ? 5.75 : 17, 1e-7) << out;
    std::remove(file.c_str());
  }
}

TEST_F(MpsFile, TheCbcCommandSeesIntegerMarkersBoundsAndFreeRows) {
  // max 8a + 11b + 6c + 4d + e, 5a + 7b + 4c + 3d <= 14 (a..d binary), e <= 2.5 continuous,
  // -3 <= f integer free of objective, and a row that bounds nothing.
  Problem p;
  p.objsense = -1;
  p.obj = {8, 11, 6, 4, 1, 0};
  p.lb = {0, 0, 0, 0, -CPX_INFBOUND, -3};
  p.ub = {1, 1, 1, 1, 2.5, CPX_INFBOUND};
  p.colNames = {"a", "b", "c", "d", "e", "f"};
  p.rows = {{5, 7, 4, 3, 0, 0}, {1, 1, 1, 1, 1, 1}, {0, 0, 0, 0, 1, 1}};
  p.sense = "LRG";
  p.rhs = {14, 0, -10};
  p.rngval = {0, CPX_INFBOUND, 0};
  p.rowNames = {"cap", "ignored", "low"};
  p.ctype = "BBBBCI";
  const std::string file = write(p, "mip_round_trip.mps");
  const std::string text = readAll(file);
  EXPECT_NE(text.find("'INTORG'"), std::string::npos);
  EXPECT_NE(text.find(" N  ignored"), std::string::npos) << text;
  const std::string out = run(std::string(CBC_COMMAND) + " " + file + " -maximize -solve 2>&1");
  EXPECT_NEAR(objectiveAfter(out, "Objective value:"), 23.5, 1e-7) << out;

  ASSERT_EQ(CPXmipopt(env_, lp_), 0);
  double obj = 0;
  ASSERT_EQ(CPXgetobjval(env_, lp_, &obj), 0);
  EXPECT_NEAR(obj, 23.5, 1e-7);
  std::remove(file.c_str());
}

TEST_F(MpsFile, NamesThatAreNoTokensAreReplacedConsistently) {
  Problem p = signLp(1);
  p.colNames = {"x one", "y", "y"};  // a blank and a duplicate
  const std::string file = write(p, "generated_names.mps");
  const std::string text = readAll(file);
  EXPECT_EQ(text.find("x one"), std::string::npos);
  EXPECT_NE(text.find("C1"), std::string::npos);
  const std::string out = run(std::string(CLP_COMMAND) + " " + file + " -solve 2>&1");
  EXPECT_NEAR(objectiveAfter(out, "Optimal objective"), 5.75, 1e-7) << out;
  std::remove(file.c_str());
}

TEST_F(MpsFile, OtherFileTypesAreRefused) {
  ASSERT_EQ(load(signLp(1)), 0);
  EXPECT_NE(CPXwriteprob(env_, lp_, (::testing::TempDir() + "x.lp").c_str(), "LP"), 0);
  EXPECT_NE(CPXwriteprob(env_, lp_, "/nonexistent-directory/x.mps", "MPS"), 0);
}

}  // namespace
}  // namespace backendtest
