// Basis files: the optimal basis written, read into a fresh problem, re-solved without
// iterations; files that do not fit are refused and leave no starting basis.
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "backend_fixture.h"

namespace backendtest {
namespace {

class BasisFile : public Backend {
 protected:
  std::string path(const char* name) { return ::testing::TempDir() + name; }
  void write(const std::string& file, const std::string& text) { std::ofstream(file) << text; }
  std::string read(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
};

TEST_F(BasisFile, AWrittenBasisRestartsAFreshProblemWithoutIterations) {
  for (int sense : {1, -1}) {
    SCOPED_TRACE(sense);
    const Problem p = signLp(sense);
    const Solution first = solve(p);
    const std::string file = path("round_trip.bas");
    ASSERT_EQ(CPXmbasewrite(env_, lp_, file.c_str()), 0);

    cpx_lp* fresh = newProblem();
    ASSERT_EQ(load(fresh, p), 0);
    ASSERT_EQ(CPXreadcopybase(env_, fresh, file.c_str()), 0);
    ASSERT_EQ(CPXlpopt(env_, fresh), 0);
    EXPECT_EQ(CPXgetitcnt(env_, fresh), 0);
    const Solution again = solution(fresh, p);
    EXPECT_EQ(again.stat, CPX_STAT_OPTIMAL);
    expectNear(again.x, first.x, "x");
    expectNear(again.pi, first.pi, "pi");
    std::remove(file.c_str());
  }
}

// A box of 80 variables and four one-sided rows, as a successive linearization hands over
// from one major iteration to the next: the objective reversed and the box moved, so that the
// earlier basis is dual infeasible almost everywhere. From it the optimum is the cold one.
Problem movedBox(double sign, double centre) {
  Problem p;
  const int n = 80;
  for (int j = 0; j < n; ++j) {
    p.obj.push_back(sign * (1.0 + (j % 7)) * (j % 2 == 0 ? 1 : -1));
    p.lb.push_back(centre - 1.0);
    p.ub.push_back(centre + 1.0);
    p.colNames.push_back("x" + std::to_string(j));
  }
  for (int i = 0; i < 4; ++i) {
    std::vector<double> row(n, 0.0);
    for (int k = 0; k < 4; ++k) row[(7 * i + 3 * k) % n] = (k % 2 == 0 ? 1.0 : -0.5) * (1 + i % 3);
    p.rows.push_back(row);
    p.sense += 'L';
    p.rhs.push_back(0.5 + 0.1 * i);
    p.rngval.push_back(0);
    p.rowNames.push_back("r" + std::to_string(i));
  }
  return p;
}

TEST_F(BasisFile, AStartingBasisOfTheSubproblemBeforeReachesTheColdOptimum) {
  solve(movedBox(1.0, 0.0));
  const std::string file = path("moved_box.bas");
  ASSERT_EQ(CPXmbasewrite(env_, lp_, file.c_str()), 0);
  const Problem next = movedBox(-1.0, 0.3);
  cpx_lp* cold = newProblem();
  ASSERT_EQ(load(cold, next), 0);
  ASSERT_EQ(CPXlpopt(env_, cold), 0);
  const Solution want = solution(cold, next);
  ASSERT_EQ(want.stat, CPX_STAT_OPTIMAL);

  cpx_lp* warm = newProblem();
  ASSERT_EQ(load(warm, next), 0);
  ASSERT_EQ(CPXreadcopybase(env_, warm, file.c_str()), 0);
  ASSERT_EQ(CPXlpopt(env_, warm), 0);
  const Solution got = solution(warm, next);
  EXPECT_EQ(got.stat, CPX_STAT_OPTIMAL);
  EXPECT_NEAR(got.objval, want.objval, 1e-9 * (1 + std::fabs(want.objval)));
  std::remove(file.c_str());
}

TEST_F(BasisFile, TheFileUsesTheMpsBasisLayoutWithNames) {
  solve(signLp(1));
  const std::string file = path("layout.bas");
  ASSERT_EQ(CPXmbasewrite(env_, lp_, file.c_str()), 0);
  std::ifstream in(file);
  std::stringstream s;
  s << in.rdbuf();
  const std::string text = s.str();
  // x, y, z basic with the slack of r4: rows r1, r2, r3 nonbasic, paired with the columns.
  EXPECT_EQ(text.rfind("NAME", 0), 0u);
  EXPECT_NE(text.find(" XL x  r1\n"), std::string::npos) << text;
  EXPECT_NE(text.find(" XU y  r2\n"), std::string::npos) << text;
  EXPECT_NE(text.find("ENDATA\n"), std::string::npos);
  std::remove(file.c_str());
}

// The file is rewritten in place: what a longer earlier text left beyond the new one goes.
// Names a file cannot carry as they stand (white space, a byte outside printable ASCII, two
// alike) give way to generated ones for all entries of their kind; names that merely look
// generated, or carry brackets, quotes and commas, stay. Either way the file is the same text
// each time and reads back into the basis it was written from.
TEST_F(BasisFile, EveryKindOfNameWritesTheSameTextAndReadsBackIntoTheSameBasis) {
  struct Names {
    const char* why;
    std::vector<std::string> cols, rows;
    const char* text;
  };
  const Names cases[] = {
      {"plain", {"x", "y", "z"}, {"r1", "r2", "r3", "r4"}, "XL x  r1\n XU y  r2\n XL z  r3\n"},
      {"brackets and quotes",
       {"x['a,b']", "y(2)", "z[*]"},
       {"r{1}", "r\"2\"", "3", "r4"},
       "XL x['a,b']  r{1}\n XU y(2)  r\"2\"\n XL z[*]  3\n"},
      {"generated look, shuffled",
       {"C3", "C1", "C2"},
       {"R2", "R1", "R4", "R3"},
       "XL C3  R2\n XU C1  R1\n XL C2  R4\n"},
      {"a space",
       {"x 1", "y", "z"},
       {"r1", "r2", "r3", "r4"},
       "XL C1  r1\n XU C2  r2\n XL C3  r3\n"},
      {"a byte beyond ASCII",
       {"x", "y", "z"},
       {"r1",
        "r\xc3\xa9"
        "2",
        "r3", "r4"},
       "XL x  R1\n XU y  R2\n XL z  R3\n"},
      {"two alike",
       {"x", "x", "z"},
       {"r1", "r2", "r3", "r1"},
       "XL C1  R1\n XU C2  R2\n XL C3  R3\n"},
  };
  for (const Names& c : cases) {
    SCOPED_TRACE(c.why);
    Problem p = signLp(1);
    p.colNames = c.cols;
    p.rowNames = c.rows;
    const Solution first = solve(p);
    const std::string file = path("names.bas");
    ASSERT_EQ(CPXmbasewrite(env_, lp_, file.c_str()), 0);
    const std::string text = read(file);
    EXPECT_EQ(text.substr(text.find('\n') + 1), std::string(" ") + c.text + "ENDATA\n");
    ASSERT_EQ(CPXmbasewrite(env_, lp_, file.c_str()), 0);
    EXPECT_EQ(read(file), text);

    cpx_lp* fresh = newProblem();
    ASSERT_EQ(load(fresh, p), 0);
    ASSERT_EQ(CPXreadcopybase(env_, fresh, file.c_str()), 0);
    ASSERT_EQ(CPXlpopt(env_, fresh), 0);
    EXPECT_EQ(CPXgetitcnt(env_, fresh), 0);
    expectNear(solution(fresh, p).x, first.x, "x");
    std::remove(file.c_str());
  }
}

// A problem loaded again with other names writes and reads the new ones, never the old.
TEST_F(BasisFile, ANewLoadReplacesTheNamesOfTheFiles) {
  Problem p = signLp(1);
  solve(p);
  const std::string file = path("renamed.bas");
  ASSERT_EQ(CPXmbasewrite(env_, lp_, file.c_str()), 0);
  ASSERT_EQ(CPXreadcopybase(env_, lp_, file.c_str()), 0);
  p.colNames = {"a", "b", "c"};
  const Solution second = solve(p);
  ASSERT_EQ(CPXmbasewrite(env_, lp_, file.c_str()), 0);
  const std::string text = read(file);
  EXPECT_NE(text.find(" XL a  r1\n"), std::string::npos) << text;
  EXPECT_EQ(text.find(" x "), std::string::npos) << text;
  ASSERT_EQ(CPXreadcopybase(env_, lp_, file.c_str()), 0);
  ASSERT_EQ(CPXlpopt(env_, lp_), 0);
  EXPECT_EQ(CPXgetitcnt(env_, lp_), 0);
  expectNear(solution(lp_, p).x, second.x, "x");
  std::remove(file.c_str());
}

TEST_F(BasisFile, ARewrittenFileHoldsTheNewBasisAlone) {
  solve(signLp(1));
  const std::string file = path("rewritten.bas");
  const std::string earlier = "NAME          EARLIER\n" + std::string(5000, '*') + "\nENDATA\n";
  write(file, earlier);
  ASSERT_EQ(CPXmbasewrite(env_, lp_, file.c_str()), 0);
  std::ifstream in(file);
  std::stringstream s;
  s << in.rdbuf();
  const std::string text = s.str();
  EXPECT_EQ(text.find('*'), std::string::npos);
  EXPECT_EQ(text.find("ENDATA\n"), text.size() - 7) << text;
  std::remove(file.c_str());
}

TEST_F(BasisFile, ABasisIsUsedOnlyWhenAdvindAllowsIt) {
  const Problem p = signLp(1);
  solve(p);
  const std::string file = path("advind.bas");
  ASSERT_EQ(CPXmbasewrite(env_, lp_, file.c_str()), 0);
  ASSERT_EQ(CPXsetintparam(env_, CPX_PARAM_ADVIND, 0), 0);
  ASSERT_EQ(CPXsetintparam(env_, CPX_PARAM_PREIND, 0), 0);
  cpx_lp* fresh = newProblem();
  ASSERT_EQ(load(fresh, p), 0);
  ASSERT_EQ(CPXreadcopybase(env_, fresh, file.c_str()), 0);
  ASSERT_EQ(CPXlpopt(env_, fresh), 0);
  EXPECT_GT(CPXgetitcnt(env_, fresh), 0);
  std::remove(file.c_str());
}

TEST_F(BasisFile, FilesThatDoNotFitAreRefusedAndLeaveNoStartingBasis) {
  const Problem p = signLp(1);
  ASSERT_EQ(CPXsetintparam(env_, CPX_PARAM_PREIND, 0), 0);
  struct Bad {
    const char* why;
    const char* text;
  };
  const Bad cases[] = {
      {"unknown column", "NAME x\n XL w r1\n XU y r2\n XL z r3\nENDATA\n"},
      {"unknown row", "NAME x\n XL x r9\n XU y r2\n XL z r3\nENDATA\n"},
      {"column twice", "NAME x\n XL x r1\n XU y r2\n XL z r3\n XL z r4\nENDATA\n"},
      {"row twice", "NAME x\n XL x r1\n XU y r1\nENDATA\n"},
      {"missing field", "NAME x\n XL x\nENDATA\n"},
      {"no ENDATA", "NAME x\n XL x r1\n XU y r2\n XL z r3\n"},
      {"unknown record", "NAME x\n ZZ x r1\nENDATA\n"},
      {"no NAME", " XL x r1\nENDATA\n"},
  };
  for (const Bad& c : cases) {
    SCOPED_TRACE(c.why);
    const std::string file = path("bad.bas");
    write(file, c.text);
    cpx_lp* fresh = newProblem();
    ASSERT_EQ(load(fresh, p), 0);
    errors_.texts.clear();
    EXPECT_NE(CPXreadcopybase(env_, fresh, file.c_str()), 0);
    EXPECT_EQ(errors_.texts.size(), 1u);
    ASSERT_EQ(CPXlpopt(env_, fresh), 0);
    EXPECT_EQ(CPXgetstat(env_, fresh), CPX_STAT_OPTIMAL);
    EXPECT_GT(CPXgetitcnt(env_, fresh), 0);  // no starting basis was kept
    std::remove(file.c_str());
  }
  EXPECT_NE(CPXreadcopybase(env_, lp_, path("missing.bas").c_str()), 0);
}

// Generated names are the prefix and the number from 1 as written: no other spelling, nothing
// past the last entry, and not the given names they replace.
TEST_F(BasisFile, OnlyTheGeneratedNamesThemselvesReadBack) {
  Problem p = signLp(1);
  p.colNames = {"x 1", "y", "z"};
  ASSERT_EQ(CPXsetintparam(env_, CPX_PARAM_PREIND, 0), 0);
  for (const char* col : {"C0", "C01", "C4", "C+1", "c1", "y", "C99999999999"}) {
    SCOPED_TRACE(col);
    const std::string file = path("generated.bas");
    write(file, std::string("NAME x\n LL ") + col + "\nENDATA\n");
    cpx_lp* fresh = newProblem();
    ASSERT_EQ(load(fresh, p), 0);
    errors_.texts.clear();
    EXPECT_NE(CPXreadcopybase(env_, fresh, file.c_str()), 0);
    ASSERT_EQ(errors_.texts.size(), 1u);
    EXPECT_NE(errors_.texts[0].find("unknown column"), std::string::npos) << errors_.texts[0];
    std::remove(file.c_str());
  }
}

TEST_F(BasisFile, WritingNeedsAnOptimizedProblem) {
  ASSERT_EQ(load(signLp(1)), 0);
  EXPECT_NE(CPXmbasewrite(env_, lp_, path("none.bas").c_str()), 0);
}

}  // namespace
}  // namespace backendtest
