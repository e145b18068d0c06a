// AMPL's solution file as vexlin writes it: the layout the AMPL solver library reads (checked
// against what its own writer produced for the shared hs100 model), the header it echoes, and
// the solve_result_num of each ending.
#include "sol_file.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "ampl_mode.h"

namespace {

using refhost::NlSolHeader;
using refhost::SolContent;

NlSolHeader hs100Header() {
  NlSolHeader h;
  h.options = {0, 1, 0};
  h.numVars = 8;
  h.numCons = 3;
  h.numObjs = 1;
  h.flags = 1;
  return h;
}

TEST(SolFile, HasTheLayoutOfTheSolverLibrarysOwnFile) {
  // gjh_asl_json -s hs100 wrote, with an empty message and no objno line (it sets no flag):
  // "", "", Options, 3, 0, 1, 0, 3, 3, 8, 8, then 3 duals and 8 primals.
  SolContent c;
  c.message = "vexlin: locally optimal";
  c.duals = {1, -0.0, -2};  // a negative zero is written as 0
  c.primals = {1, 2, 0, 4, -0.0, 1, 1, 0.125};
  c.solveResult = 0;
  EXPECT_EQ(
      refhost::solText(hs100Header(), c),
      "vexlin: locally optimal\n\nOptions\n3\n0\n1\n0\n3\n3\n8\n8\n1\n0\n-2\n1\n2\n0\n4\n0\n"
      "1\n1\n0.125\nobjno 0 0\n");
}

TEST(SolFile, EchoesVbtolEmptiesBlankLinesAndWritesObjnoAsTheFlagsAsk) {
  NlSolHeader h;
  h.options = {1, 3, 0};
  h.hasVbtol = true;
  h.vbtol = 0.125;
  h.numVars = 2;
  h.numCons = 0;
  SolContent c;
  c.message = "first\n\nthird";
  c.primals = {3, 4};
  c.objno = 1;
  c.solveResult = 403;
  // Five options counted, three given, vbtol after the counts; without flag bit 1 only a
  // nonzero objno is written, without its result number.
  EXPECT_EQ(refhost::solText(h, c),
            "first\n \nthird\n\nOptions\n5\n1\n3\n0\n0\n0\n2\n2\n0.125\n3\n4\nobjno 1\n");
  h = NlSolHeader();  // no options: no Options block at all
  c = SolContent();
  EXPECT_EQ(refhost::solText(h, c), "\n\n0\n0\n0\n0\n");
}

TEST(SolFile, ReadsTheHeaderOfASharedModel) {
  NlSolHeader h;
  std::string error;
  ASSERT_TRUE(refhost::readNlSolHeader(std::string(VEXLIN_DATA_DIR) + "/nl/hs100.nl", h, error))
      << error;
  EXPECT_EQ(h.options, (std::vector<long>{0, 1, 0}));
  EXPECT_FALSE(h.hasVbtol);
  EXPECT_EQ(h.numVars, 8);
  EXPECT_EQ(h.numCons, 3);
  EXPECT_EQ(h.numObjs, 1);
  EXPECT_EQ(h.flags, 1);
  EXPECT_FALSE(refhost::readNlSolHeader("no-such-file.nl", h, error));
  EXPECT_NE(error.find("no-such-file.nl"), std::string::npos);
}

// Errors name the line as the model reader's do: a file of another kind by its first line,
// one that ends early by the line that is missing.
TEST(SolFile, NamesTheLineOfABadHeader) {
  const struct {
    const char* text;
    const char* said;
  } cases[] = {
      {"PK\x03\x04 not a model\nline two\nthree\nfour\nfive\nsix\nseven\n",
       "bad.nl, line 1: not a .nl header"},
      {"", "bad.nl, line 1: the file ends inside its header"},
      {"g3 1 1 0\n 8 3 1 0 1\n", "bad.nl, line 3: the file ends inside its header"},
  };
  const std::string path = testing::TempDir() + "bad.nl";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.said);
    {
      std::FILE* f = std::fopen(path.c_str(), "wb");
      ASSERT_NE(f, nullptr);
      std::fputs(c.text, f);
      std::fclose(f);
    }
    NlSolHeader h;
    std::string error;
    EXPECT_FALSE(refhost::readNlSolHeader(path, h, error));
    EXPECT_NE(error.find(c.said), std::string::npos) << error;
  }
  std::remove(path.c_str());
}

TEST(SolveResultNumber, FollowsTheRangesAmplReads) {
  using refhost::slp::Status;
  struct Case {
    Status status;
    const char* reason;
    bool feasible;
    int expected;
  } cases[] = {
      {Status::kLocallyOptimal, "", true, 0},       {Status::kInfeasible, "violation", false, 200},
      {Status::kUnbounded, "", true, 300},          {Status::kLimit, "iterations", true, 403},
      {Status::kLimit, "iterations", false, 473},   {Status::kLimit, "time", true, 402},
      {Status::kLimit, "time", false, 472},         {Status::kLimit, "trust region", true, 400},
      {Status::kStopped, "interrupted", true, 401}, {Status::kStopped, "interrupted", false, 471},
      {Status::kFailed, "plug-in", true, 500}};
  for (const Case& c : cases) {
    refhost::slp::Result r;
    r.status = c.status;
    r.reason = c.reason;
    r.hasPoint = true;
    r.violation = c.feasible ? 1e-9 : 1e-2;
    EXPECT_EQ(refhost::solveResultNumber(r, 1e-6), c.expected)
        << refhost::slp::statusWord(c.status) << " " << c.reason;
  }
}

TEST(AmplOptions, AreTheWordsOfTheVariable) {
  EXPECT_EQ(refhost::optionWords("  starts=3\tITLIM=100\n outlev=1 "),
            (std::vector<std::string>{"starts=3", "ITLIM=100", "outlev=1"}));
  EXPECT_TRUE(refhost::optionWords("").empty());
}

}  // namespace
