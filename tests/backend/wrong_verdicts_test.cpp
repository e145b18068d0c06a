// Problems with a feasible point that CLP or CBC called infeasible, or solved to an optimum worse
// than that point, or bounded ones called unbounded, each as the random stress runs found it.
// The verdict must be true, or say that the optimizer could not decide (6 for an LP, 110 for a
// MIP); it may never be "infeasible" or "unbounded". And the checks must leave true
// infeasibility standing.
#include <cmath>
#include <vector>

#include "backend_fixture.h"

namespace backendtest {
namespace {

using WrongVerdicts = Backend;

constexpr double kNone = 1e20;

// min 5 x0 + 4 x2 - 5 x3 + 8 x4 + 4 x5 with x4 in [-1e15, -1e14]: the first row's terms reach
// 9.5e14, beyond what CLP's scaled simplex meets to its absolute tolerance. Feasible at
// (3.3422742340414713, 0.65876517260651968, 0, -6, -1e14, 2.9999999999671796).
Problem lpNear1e15() {
  return mip(1, {5, 0, 4, -5, 8, 4}, {0.5, 0, 0, -kNone, -1e15, 2.9999999999},
             {7.5, 10, 0, kNone, -1e14, 3.0000000001}, "",
             {{-8, 6, -4.5, 0, 9.5, 5},
              {9, 0, 0, 3, 0, 0},
              {2, 0, -5.5, 8, 2, 0},
              {3.5, 0, 0, 3, 0, 13.5},
              {5, -2, 2, 0, 0, -8}},
             "EEGLE",
             {-950000000000007.75, 12.080468106373242, -200000000000041.31, 34.197959818702074,
              -8.6061591747431194});
}

// A chain x3 = 10 x2, x4 = 10 x3, x5 = 10 x4, x1 = 10 x5, x6 = 10 x1 from x2 >= 1, all
// integer, and x7 in no row with cost -3: the relaxation is unbounded, and CLP's dual simplex
// called it infeasible. Feasible at (3, 20000, 2, 20, 200, 2000, 200000, 0, 1, 5).
Problem unboundedChain() {
  Problem p = mip(1, {-9, -3, -4, -6, 4, 4, -1, -3, 0, -1},
                  {0, -kNone, 1, -kNone, -kNone, -kNone, -kNone, 0, 0, 0.5},
                  {10, kNone, kNone, kNone, kNone, kNone, kNone, kNone, 1, 7.5}, "IIIIIIIIII",
                  {{0, 0, -10, 1, 0, 0, 0, 0, 0, 0},
                   {0, 0, 0, -10, 1, 0, 0, 0, 0, 0},
                   {0, 0, 0, 0, -10, 1, 0, 0, 0, 0},
                   {0, 1, 0, 0, 0, -10, 0, 0, 0, 0},
                   {0, -10, 0, 0, 0, 0, 1, 0, 0, 0},
                   {0, 0, 0, -9, 0, 0, -6.5, 0, 0, -2},
                   {-1, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
                  "EEEEELG", {0, 0, 0, 0, 0, -1300182, -3});
  return p;
}

// max -7 x0 - 9 x1 - 3 x2 over integers with x2 = 2 x0, x1 = 2 x2 and
// -200000 x1 + 8 x2 <= -3999919.9991, so x0 >= 4.999999998875: the optimum is x0 = 5, -245.
// Beside the entry -4e14, the driver's bound tightening called the problem infeasible.
Problem tightenedAway() {
  return mip(-1, {-7, -9, -3}, {1, -kNone, -kNone}, {kNone, kNone, kNone}, "III",
             {{-2, 0, 1}, {0, 1, -2}, {0, 0, -4e14}, {0, -200000, 8}, {-4, 0, 2}}, "EELLE",
             {0, 0, 3, -3999919.9991000001, 0});
}

// Entries from 4e-10 to 1e9 beside a chain: CBC finds no integer point, though
// (0, 3, 3, 30, 300, 1) is one. No search over such numbers proves anything.
Problem entriesFarApart() {
  return mip(1, {0, 6, 3.5, -6, 0, -400}, {0, 1, 2.9999999999, -kNone, -kNone, 0},
             {1, kNone, 3.0000000001, kNone, kNone, kNone}, "BCICCB",
             {{0, -10, 0, 1, 0, 0},
              {0, 0, 0, -10, 1, 0},
              {-1e9, -2.5, 0, 0, 4, 0},
              {0, -6, 0, 0, 0, -55.875456163031636},
              {8, 0, 0, -7.5, 0, 0},
              {-7.0000000000000005e-08, -4.0000000000000001e-10, 0, 0, 1.5, 0},
              {0, 0, 0, 0, 0, 0}},
             "EGEELGE",
             {0, 0, 1192.5, -73.875456163031629, 4.9999999999999998e-08, 449.99999999879998, 0});
}

// max 6 x0 - 9 x1 - 8 x4 + 4 x5 - 4 x6 - 7e-12 x7 with x5 integer in [-1e15, 1e15] and in no
// row: its optimum is 1e15, but CLP's dual simplex in CBC's search stopped it at its own
// artificial bound, 5000050000, and CBC called that point optimal (2e10 against 4e15).
Problem artificialBound() {
  return mip(-1, {6, -9, 0, 0, -8, 4, -4, -7e-12}, {0, 0, 0, 0, -2.5, -1e15, 0.5, 0},
             {10, 1e9, 10, 10, -0.5, 1e15, 7.5, 1}, "IIICIIIC",
             {{0, 0, -2.5, 1e-11, -8, 0, 0, -29.6289159159885}}, "E", {11.000000000072241});
}

// The same with a continuous column: min 80 x0 - 88.1 x1 - 50.8 x3 + x4 with x3 in
// [-1e20, 1e15] and in a row without bound; CBC ended at x3 = 50005000.
Problem artificialBoundContinuous() {
  return mip(1, {80, -88.100789865133038, 0, -50.786796596444042, 1}, {0, -1e15, 0, -kNone, 0},
             {kNone, -1e14, kNone, 1e15, 1}, "BIICB", {{-7.5, 4, 0, -2e12, -0.5}}, "G", {-kNone});
}

// x2 is a free integer whose entry in the equality -4e-8 x2 + 6 x4 = 1799999.99999924 moves
// the row by less than its tolerance at each step: (1, 9, 19, 3, 300000, 0) satisfies the
// problem at -64.5, and CBC's root bound cut it off, ending "optimal" at -63.5.
Problem stepBelowTolerance() {
  Problem p =
      mip(1, {-8, -6, -1, 5.5, 0, -1}, {0, -kNone, -kNone, 1, -kNone, 0},
          {1, kNone, kNone, kNone, kNone, 1}, "BIIIIB",
          {{0, 0, 0, -100000, 1, 0},
           {0, -66.568632229832644, 0, 0, 8, 0},
           {6, -3, 0, 9, 0, 0},
           {0, 0, -4e-08, 0, 6, 0},
           {0, 0, 0, -4, 5, -9},
           {0, 28.460894559889653, 0, 2, -9e-14, 2}},
          "ELRERL", {0, 2399400.8833099315, -4, 1799999.99999924, 1499988, 262.14805101200687});
  return ranged(ranged(p, 2, 10), 4, -0.8);
}

// A chain x8 = 1000 x4, x6 = 1000 x8, x2 = 1000 x6, x3 = 1000 x2, x7 = 1000 x3 from x4 >= 1,
// all integer, every bound within 1e9 or none: x7 reaches 1e15, and CBC found no integer point
// (1e9 x3 ... with x4 = 1 is one).
Problem chainTo1e15() {
  const double k = -1000;
  return ranged(mip(-1, {0, 0, 0, 0, 0, 0, 0, 0, 0}, {0, 0, -kNone, -kNone, 1, -kNone, -kNone,
                                                      -kNone, -kNone},
                    {1e9, kNone, kNone, kNone, kNone, kNone, kNone, kNone, kNone}, "IIIIIIIII",
                    {{0, 0, 0, 0, k, 0, 0, 0, 1},
                     {0, 0, 0, 0, 0, 0, 1, 0, k},
                     {0, 0, 1, 0, 0, 0, k, 0, 0},
                     {0, 0, k, 1, 0, 0, 0, 0, 0},
                     {0, 0, 0, k, 0, 0, 0, 1, 0},
                     {0, 0, 0, 0, k, 0, 0, 0, 1}},
                    "EEEEER", {0, 0, 0, 0, 0, -3e-05}),
                5, 0.00103);
}

// max 1.5 x7 - 6 x8 with integers near 1e15: (1, 0.5, 3, 1, -1e15, 0, -1e14, 0,
// 3.2903161178023792) gives -19.7, and CBC's search, without its safeguards, ended "optimal"
// at -1.2e14 with x7 at -7.8e13.
Problem prunedNear1e15() {
  return mip(-1, {0, 0, 0, 0, 0, 0, 0, 1.5, -6}, {0, 0.5, 2.9999999999, 0, -1e15, -kNone, -1e15,
                                                  -kNone, 0.5},
             {1, 7.5, 3.0000000001, 1, -1e14, 0, -1e14, kNone, 7.5}, "BCIBIIIIC",
             {{0, 5, -8, -9, 0, 0, 0, 0, -2.5},
              {-8.5, 0, 0, 0, -7, 8, -0.5, 0, 0.5},
              {-3, 0, 4, 2, 0, 0, 9, -4.5, -2},
              {0, 0, 0, 0, 9.5, 0, 8, 0, 9},
              {-7, -8, 0, 7, 0, 0, 0, 0, 0},
              {0, 1, 0, -1, -3, 6.5, 0, -9, 0}},
             "EGLGGG", {-38.725790294505948, 1e15, -899999999999993.62, -kNone, -12, 1e15});
}

// max x0 - 38.68 x1 - 6 x4 with every column bounded (to 1e15): CLP's cleanup after presolve
// ended "dual infeasible", and the problem was called unbounded. The optimum is 3.8676e16 at
// (1.67, -1e15, 9.998e14, -5, 0).
Problem boundedColumns() {
  return mip(-1, {1, -38.676181744037173, 0, 0, -6}, {-5, -1e15, -1e15, -5, 0},
             {5, 1e15, 1e15, 5, 1e12}, "",
             {{-6e14, 0, 0, 0, -9e12},
              {-51.990610356189478, -300000, 0, 0, 0},
              {1, -100000, 0, 0, 3.5},
              {0, 2, 5, 0, 4},
              {0, 1, 2, -63.783911482922392, -9}},
             "EGLGG", {-1e15, 1e15, kNone, 1e15, 999551666780835.75});
}

Problem continuousMip(Problem p) {
  p.ctype.assign(p.obj.size(), 'C');
  return p;
}

struct Case {
  const char* name;
  Problem problem;
  int stat;            // what the optimizer must say
  double objval = NAN;  // with the optimum's objective value
};

TEST_F(WrongVerdicts, FeasibleProblemsAreNeverCalledInfeasible) {
  const Case cases[] = {
      {"LP with terms near 1e15: undecided", lpNear1e15(), CPX_STAT_NUM_BEST},
      {"unbounded relaxation of a chain", unboundedChain(), CPXMIP_INForUNBD},
      {"bound tightening beside an entry of 4e14", tightenedAway(), CPXMIP_OPTIMAL, -245},
      {"entries from 4e-10 to 1e9: undecided", entriesFarApart(), CPXMIP_FAIL_INFEAS},
      {"a chain to 1e15 within bounds of 1e9: undecided", chainTo1e15(), CPXMIP_FAIL_INFEAS},
      // x fixed at 1000 and x <= 1000 - 5e-4, or its mirror -x >= -1000 + 5e-4: met to 5e-7
      // of the bound, within the tolerance, so neither is proven infeasible.
      {"fixed column within the tolerance", mip(1, {1}, {1e3}, {1e3}, "", {{1}}, "L", {1e3 - 5e-4}),
       CPX_STAT_NUM_BEST},
      {"its mirror", mip(1, {1}, {1e3}, {1e3}, "", {{-1}}, "G", {-1e3 + 5e-4}), CPX_STAT_NUM_BEST},
      {"every column bounded: no unbounded verdict", boundedColumns(), CPX_STAT_OPTIMAL,
       3.8676181744037173e16},
      {"the same, continuous columns only, as a MIP", continuousMip(boundedColumns()),
       CPXMIP_OPTIMAL, 3.8676181744037173e16},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    cpx_lp* lp = newProblem();
    ASSERT_EQ(load(lp, c.problem), 0);
    ASSERT_EQ(c.problem.ctype.empty() ? CPXlpopt(env_, lp) : CPXmipopt(env_, lp), 0);
    EXPECT_EQ(CPXgetstat(env_, lp), c.stat);
    double objval = 0.0;
    if (std::isnan(c.objval)) {
      EXPECT_NE(CPXgetobjval(env_, lp, &objval), 0) << "an undecided problem has no solution";
    } else {
      ASSERT_EQ(CPXgetobjval(env_, lp, &objval), 0);
      EXPECT_NEAR(objval, c.objval, 1e-6 * std::fabs(c.objval));
    }
  }
}

// An optimum no search can prove on such numbers is none: the search ends with a solution that
// is not called optimal (109), the better point where a single column's move found it.
TEST_F(WrongVerdicts, NoOptimumIsWorseThanAKnownPoint) {
  const struct {
    const char* name;
    Problem problem;
    double known;  // the known point's objective value
    bool better;   // the solution kept is at least as good as the known point
  } cases[] = {
      {"integer at CLP's artificial bound", artificialBound(), 363731347682820, true},
      {"continuous at CLP's artificial bound", artificialBoundContinuous(), -4.1976717609930736e16,
       true},
      {"integer step below the row's tolerance", stepBelowTolerance(), -64.5, true},
      {"better points pruned near 1e15", prunedNear1e15(), -19.741896706814273, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    cpx_lp* lp = newProblem();
    ASSERT_EQ(load(lp, c.problem), 0);
    ASSERT_EQ(CPXmipopt(env_, lp), 0);
    const int stat = CPXgetstat(env_, lp);
    double objval = 0.0;
    if (stat == CPXMIP_OPTIMAL || stat == CPXMIP_OPTIMAL_TOL) {
      ASSERT_EQ(CPXgetobjval(env_, lp, &objval), 0);
      EXPECT_LE(c.problem.objsense * (objval - c.known), 1e-9 * std::fabs(c.known))
          << "an optimum worse than the known point";
    } else {
      EXPECT_EQ(stat, CPXMIP_FAIL_FEAS);
      ASSERT_EQ(CPXgetobjval(env_, lp, &objval), 0) << "the solution is kept";
      if (c.better) {
        EXPECT_LE(c.problem.objsense * (objval - c.known), 1e-9 * std::fabs(c.known));
      }
    }
  }
}

// max -6 x0 - 5.5 x1 + 8 x3 - 5 x4 with x2 in [0, 1e9] needed at its bound by the first row:
// CBC's optimum put x2 at 1000000034.4, beyond it. The optimum returned keeps the bound.
TEST_F(WrongVerdicts, AnOptimumKeepsItsBounds) {
  const Problem p =
      mip(-1, {-6, -5.5, 0, 8, -5, 0, 9e-05, 0}, {0, 3, 0, -5, 0, -kNone, 0, 0},
          {1, 3, 1e9, 5, 1, kNone, 0, 1e9}, "BICIBIII",
          {{4, 0, 2, 0, 68.80113751471265, -97.87864862067029, 83.093858539206423, 0},
           {-5, -22.92126817102718, 0, 20000000, 0, 0, 0, 0},
           {3.5, 6.5, 1e14, -9, -6e-05, 5e-07, 3, 0}},
          "GGL", {2000001732.7381639, 39999930.23619549, kNone});
  ASSERT_EQ(load(p), 0);
  ASSERT_EQ(CPXmipopt(env_, lp_), 0);
  ASSERT_EQ(CPXgetstat(env_, lp_), CPXMIP_OPTIMAL);
  std::vector<double> x(p.ncols());
  double objval = 0.0;
  ASSERT_EQ(CPXsolution(env_, lp_, nullptr, &objval, x.data(), nullptr, nullptr, nullptr), 0);
  EXPECT_NEAR(objval, 23.5, 1e-6);
  for (int j = 0; j < p.ncols(); ++j) {
    EXPECT_GE(x[j], p.lb[j]) << "column " << j;
    EXPECT_LE(x[j], p.ub[j]) << "column " << j;
  }
}

// max -x0 + 7e7 x1 + 8 x2 - 0.8 x3 with x1 binary (its upper bound 1e20) and three sets: CBC's
// search ended "optimal" at 2e13 with x1 at 286092, though (0, 0, 1e15, 3) gives 8e15. Such a
// point is no solution.
TEST_F(WrongVerdicts, ABinaryColumnStaysWithinZeroAndOne) {
  const Problem p = ranged(ranged(mip(-1, {-1, 70000000, 8, -0.8}, {0, 0, -kNone, -5},
                                      {1, kNone, 1e15, 5}, "BBCI",
                                      {{7e-12, 0, 0, -2},
                                       {8, 0, 0, 9.5},
                                       {0, -0.0009, 8, 0},
                                       {0, -17.476846904945972, 0, 0}},
                                      "RLLR", {-20000000006, 28.5005, kNone, 1}),
                                  0, 20000000000),
                           3, -5000001);
  ASSERT_EQ(load(p), 0);
  const char types[] = {'1', '2', '1'};
  const int beg[] = {0, 1, 4};
  const int ind[] = {2, 0, 3, 1, 0, 1, 2};
  const double weight[] = {1, -3e9, 1e7, 0.002, 80, -0.07, 2e10};
  ASSERT_EQ(CPXcopysos(env_, lp_, 3, 7, types, beg, ind, weight, nullptr), 0);
  ASSERT_EQ(CPXmipopt(env_, lp_), 0);
  const int stat = CPXgetstat(env_, lp_);
  std::vector<double> x(p.ncols());
  double objval = 0.0;
  if (CPXsolution(env_, lp_, nullptr, &objval, x.data(), nullptr, nullptr, nullptr) == 0) {
    EXPECT_GE(x[1], 0.0);
    EXPECT_LE(x[1], 1.0);
  }
  if (stat == CPXMIP_OPTIMAL || stat == CPXMIP_OPTIMAL_TOL) {
    EXPECT_GE(objval, 8e15 * (1 - 1e-9));
  }
}

// True infeasibility keeps its verdict: the checks find a proof, in small numbers and with free
// columns whose terms cancel in the proof.
// Row 0 holds terms near 1e15 within a range of 9e6: CLP's presolved run, cleaned up after
// postsolve, ended optimal with row 0 at -1.0008e15, 8e11 below its lower bound. An optimum
// satisfies the problem as loaded, or the ending says the optimizer cannot decide.
TEST_F(WrongVerdicts, AnLpOptimumSatisfiesItsRows) {
  Problem p = mip(1, {0, 1, 0, 0, 0, 63.028464603272369, 27.514645635269659, -0.86354867228631349},
                  {-1e20, -1e20, -5, -2.5, 0, 0, -1e15, -2.5},
                  {1e20, 1e15, 5, -0.5, 10, 1e15, 1e15, -0.5}, "",
                  {{0, -8, -6000, 0, 0, -3, 70.056804089905199, -7},
                   {0, 0, 0, 0, 0, 0, 0, 0},
                   {0, 0, -5, -3000, -8, 5, -6.5, 0},
                   {40, -69.162897071274855, 8, 0, 9.5, 1, 0, 0},
                   {-6e11, 0, -4, -6e13, 0, 0, 0, 0}},
                  "RLRGR", {-1e15, -6e-10, 1e15, -1e20, 104731078829472.12});
  p = ranged(ranged(ranged(p, 0, 9e6), 2, 2), 4, 90000000000008);
  ASSERT_EQ(load(p), 0);
  ASSERT_EQ(CPXlpopt(env_, lp_), 0);
  const int stat = CPXgetstat(env_, lp_);
  if (stat != CPX_STAT_OPTIMAL) {
    EXPECT_EQ(stat, CPX_STAT_NUM_BEST);
    return;
  }
  std::vector<double> x(p.ncols());
  ASSERT_EQ(CPXsolution(env_, lp_, nullptr, nullptr, x.data(), nullptr, nullptr, nullptr), 0);
  long double row0 = 0.0L, size = 0.0L;
  for (int j = 0; j < p.ncols(); ++j) {
    row0 += static_cast<long double>(p.rows[0][j]) * x[j];
    size += std::fabs(static_cast<long double>(p.rows[0][j]) * x[j]);
  }
  EXPECT_GE(row0, -1e15 - 1e-9L * size);
  EXPECT_LE(row0, -1e15 + 9e6 + 1e-9L * size);
}

// Column 0 costs -3e8 and nothing but its bound 1e12 holds it (row 1 only gains from it): CLP
// ended optimal with it at 2, objective 1.9e14, where the known point reaches -1.6e20.
TEST_F(WrongVerdicts, NoLpOptimumThatOneColumnImproves) {
  const Problem p =
      mip(1, {-3e8, -0.0003, 0.01, 20.394764371544369, 8.5, 3, -9, 3e14},
          {0, 0, -1e20, 3, 0.5, 0, 3, -1e20}, {1e12, 1e12, 0, 3, 7.5, 1, 3, 1e20}, "",
          {{0, 0, 3, 0, 93.547905403025197, 0, 0, 0.3},
           {-5e14, 0, -4e-11, -5, 68.236417564326189, 0, 0, 0},
           {0, 5e-9, 0, -7e-7, -75.431498305418401, 0, 0, -9},
           {0, 0, 7.5, -2.5, 7, -1e-13, 0, -7},
           {0, 0, 6, 5, -8, -4, 0, 18.193881347826135},
           {0, -8e8, 0, 0, -1, -5, 0, -66.826683670988103},
           {0, -1.6e9, 0, 0, -2, -10, 0, -133.65336734197621},
           {0, 0, 15, -5, 14, -2e-13, 0, -14}},
          "GLELGGEG",
          {534.67979017328844, -1e15, -457.40845608363054, 11.441658929887559, -36.470704221217218,
           -206.69192486254983, -413.38384972509965, -199977.11668214021});
  ASSERT_EQ(load(p), 0);
  ASSERT_EQ(CPXlpopt(env_, lp_), 0);
  const int stat = CPXgetstat(env_, lp_);
  double objval = 0.0;
  if (stat == CPX_STAT_OPTIMAL) {
    ASSERT_EQ(CPXgetobjval(env_, lp_, &objval), 0);
    EXPECT_LE(objval, -1.6155570639387807e20);
  } else {
    EXPECT_EQ(stat, CPX_STAT_NUM_BEST);
  }
}

TEST_F(WrongVerdicts, InfeasibleProblemsStayInfeasible) {
  const Case cases[] = {
      // x0 + x1 >= 2 and x0 + x1 <= 1 with both free.
      {"LP, free columns", mip(1, {1, 1}, {-kNone, -kNone}, {kNone, kNone}, "", {{1, 1}, {1, 1}},
                               "GL", {2, 1}),
       CPX_STAT_INFEASIBLE},
      // x0 - 1e6 x1 >= 11.5 with x0 in [0, 10] and x1 in [0, 1e-6]: at most 10.
      {"LP, bounds", mip(1, {1, 0}, {0, 0}, {10, 1e-6}, "", {{1, -1e6}}, "G", {11.5}),
       CPX_STAT_INFEASIBLE},
      // The same rows, integer: the relaxation proves it.
      {"MIP, relaxation", mip(1, {1, 1}, {-kNone, -kNone}, {kNone, kNone}, "II", {{1, 1}, {1, 1}},
                              "GL", {2, 1}),
       CPXMIP_INFEASIBLE},
      // 2 x0 + 2 x1 = 3 over integers: only the search proves it.
      {"MIP, integrality", mip(1, {1, 1}, {0, 0}, {10, 10}, "II", {{2, 2}}, "E", {3}),
       CPXMIP_INFEASIBLE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    cpx_lp* lp = newProblem();
    ASSERT_EQ(load(lp, c.problem), 0);
    ASSERT_EQ(c.problem.ctype.empty() ? CPXlpopt(env_, lp) : CPXmipopt(env_, lp), 0);
    EXPECT_EQ(CPXgetstat(env_, lp), c.stat);
  }
}

}  // namespace
}  // namespace backendtest
