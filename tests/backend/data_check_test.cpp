// Loading refuses data that would corrupt the optimization, naming the first bad entry.
#include <cmath>

#include "backend_fixture.h"

namespace backendtest {
namespace {

using DataCheck = Backend;

struct BadCase {
  const char* what;
  void (*spoil)(Problem*);
  int code;
  const char* named;  // part of the error text that names the entry
};

TEST_F(DataCheck, BadEntriesAreRefusedWithTheirNames) {
  const BadCase cases[] = {
      {"NaN coefficient", [](Problem* p) { p->rows[2][1] = NAN; }, 1104, "'y'"},
      {"infinite coefficient", [](Problem* p) { p->rows[0][0] = INFINITY; }, 1104, "'x'"},
      {"NaN objective", [](Problem* p) { p->obj[2] = NAN; }, 1104, "'z'"},
      {"unknown sense", [](Problem* p) { p->sense[1] = 'X'; }, 1102, "'r2'"},
      {"lb > ub", [](Problem* p) { p->lb[2] = 5; }, 1105, "'z'"},
      {"NaN right-hand side", [](Problem* p) { p->rhs[3] = NAN; }, 1104, "'r4'"},
  };
  for (const BadCase& c : cases) {
    SCOPED_TRACE(c.what);
    Problem p = signLp(1);
    c.spoil(&p);
    errors_.texts.clear();
    EXPECT_EQ(load(p), c.code);
    ASSERT_EQ(errors_.texts.size(), 1u);
    EXPECT_NE(errors_.texts[0].find(c.named), std::string::npos) << errors_.texts[0];
    EXPECT_EQ(errors_.texts[0].find('\n'), errors_.texts[0].size() - 1);  // one line
  }
}

TEST_F(DataCheck, IndicesOutsideTheMatrixAreRefusedEvenWithoutDataChecking) {
  ASSERT_EQ(CPXsetintparam(env_, CPX_PARAM_DATACHECK, 0), 0);
  const double obj[] = {1, 1}, rhs[] = {1}, lb[] = {0, 0}, ub[] = {1, 1};
  const int beg[] = {0, 1}, cnt[] = {1, 1}, badRow[] = {0, 3};
  const double val[] = {1, 1};
  EXPECT_EQ(CPXcopylpwnames(env_, lp_, 2, 1, 1, obj, rhs, "L", beg, cnt, badRow, val, lb, ub,
                            nullptr, nullptr, nullptr),
            1203);
  const int negative[] = {0, -1};
  const int rows[] = {0, 0};
  EXPECT_EQ(CPXcopylpwnames(env_, lp_, 2, 1, 1, obj, rhs, "L", beg, negative, rows, val, lb, ub,
                            nullptr, nullptr, nullptr),
            1207);
  EXPECT_EQ(CPXcopylpwnames(env_, lp_, 2, 1, 1, obj, rhs, "?", beg, cnt, rows, val, lb, ub, nullptr,
                            nullptr, nullptr),
            1102);
}

TEST_F(DataCheck, ColumnsRunningIntoTheNextAreRefused) {
  const double obj[] = {1, 1}, rhs[] = {1, 1}, lb[] = {0, 0}, ub[] = {1, 1};
  const int beg[] = {0, 1}, cnt[] = {2, 1}, ind[] = {0, 1, 0};
  const double val[] = {1, 1, 1};
  char x[] = "first", y[] = "second";
  char* names[] = {x, y};
  EXPECT_EQ(CPXcopylpwnames(env_, lp_, 2, 2, 1, obj, rhs, "LL", beg, cnt, ind, val, lb, ub, nullptr,
                            names, nullptr),
            1207);
  ASSERT_FALSE(errors_.texts.empty());
  EXPECT_NE(errors_.texts.back().find("'first'"), std::string::npos);
}

TEST_F(DataCheck, WithoutDataCheckingValuesAreTakenAsGiven) {
  ASSERT_EQ(CPXsetintparam(env_, CPX_PARAM_DATACHECK, 0), 0);
  Problem p = signLp(1);
  p.lb[2] = 5;  // lb > ub: loads, and the optimization finds it infeasible
  EXPECT_EQ(load(p), 0);
  ASSERT_EQ(CPXlpopt(env_, lp_), 0);
  EXPECT_EQ(CPXgetstat(env_, lp_), CPX_STAT_INFEASIBLE);
}

TEST_F(DataCheck, BadColumnTypesAndSetsAreRefused) {
  ASSERT_EQ(load(signLp(1)), 0);
  EXPECT_EQ(CPXcopyctype(env_, lp_, "CIS"), 3006);
  const int beg[] = {0}, ind[] = {0, 7};
  const double wt[] = {1, 2};
  EXPECT_NE(CPXcopysos(env_, lp_, 1, 2, "1", beg, ind, wt, nullptr), 0);
  const int good[] = {0, 1};
  EXPECT_NE(CPXcopysos(env_, lp_, 1, 2, "3", beg, good, wt, nullptr), 0);
  const int pastEnd[] = {3};
  EXPECT_NE(CPXcopysos(env_, lp_, 1, 2, "1", pastEnd, good, wt, nullptr), 0);
  // A column twice in one set would count as two nonzero members; in two sets it is fine.
  const int twice[] = {1, 1};
  errors_.texts.clear();
  EXPECT_EQ(CPXcopysos(env_, lp_, 1, 2, "1", beg, twice, wt, nullptr), 3015);
  ASSERT_EQ(errors_.texts.size(), 1u);
  EXPECT_NE(errors_.texts[0].find("column 1"), std::string::npos) << errors_.texts[0];
  const int oneEach[] = {0, 1};
  EXPECT_EQ(CPXcopysos(env_, lp_, 2, 2, "11", oneEach, twice, wt, nullptr), 0);
}

}  // namespace
}  // namespace backendtest
