// The module's search: the branch and bound with CBC, through the cbc command's own driver.
#include <CbcCompareActual.hpp>
#include <CbcCompareEstimate.hpp>
#include <CbcCompareObjective.hpp>
#include <CbcModel.hpp>
#include <OsiClpSolverInterface.hpp>
#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "backend.h"
#include "branching_objects.h"
#include "cbc_driver.h"
#include "clp_model.h"
#include "improving_moves.h"
#include "infeasibility_proof.h"
#include "integer_ranges.h"
#include "mip_module.h"
#include "node_events.h"
#include "output_routing.h"
#include "set_settlement.h"
#include "unbounded_proof.h"
#include "verdict_trust.h"

namespace cpxcoin {

namespace {

// The cbc command's choice for a cut switch: -1 off, 0 CBC's own default, 1 on at the root and
// in the tree while it pays, 2 and more at every node.
const char* cutChoice(int setting) {
  if (setting < 0) return "off";
  if (setting == 0) return nullptr;
  return setting == 1 ? "on" : "forceOn";
}

// Strong branching candidates and the count before pseudo costs are trusted, for VARSEL; false
// for CBC's own default (5 and 10).
bool strongBranching(int varsel, int* numberStrong, int* beforeTrust) {
  switch (varsel) {
    case -1:
    case 1:
      *numberStrong = 0, *beforeTrust = 0;
      return true;
    case 2:
      *numberStrong = 0, *beforeTrust = 10;
      return true;
    case 3:
      *numberStrong = 20, *beforeTrust = 0;
      return true;
    case 4:
      *numberStrong = 2, *beforeTrust = 5;
      return true;
    default:
      return false;
  }
}

// What the search leaves out of the cbc command's defaults for the problem at hand.
struct Restrictions {
  bool preprocess = true;
  // None of what aborts the process or loops without end on huge integer values or an
  // unbounded relaxation (probing, strong branching, the heuristics: rounding steps by one).
  bool safe = false;
  // Strong branching alone off (it aborts on a free integer column).
  bool noStrongBranching = false;
  // CLP's scaling off: see scalingUnsafe.
  bool noScaling = false;
  // Zero-half cuts off: see kZeroHalfTakesForZero.
  bool noZeroHalf = false;
  // Flow cover cuts off, whatever FLOWCOVERS asks: see flowCoverUnsafe.
  bool noFlowCover = false;
  // Each node's problem solved whole, not crunched (the cbc command's MIP options less 1).
  bool solveNodesWhole = false;
  // The feasibility pump off: see kPumpLargestValue.
  bool noFeasibilityPump = false;
};

// Within CBC's search, CLP's scaled copy of the matrix loses count of its entries, and CLP
// asserts on the next solve (of the feasibility pump, of a node's crunched problem), when the
// matrix keeps no entry (its rows have none, or none above 1e-20, which scaling drops) or holds
// entries further apart than about 1e12 (250 beside 1e15). Such a matrix is searched with
// scaling off; no Netlib or MIPLIB 3 matrix spans more than 7e8.
constexpr double kScalingDropsBelow = 1e-20;
constexpr double kWidestScaledSpan = 1e12;

// Of the matrix's stored entries: the least magnitude, and the least and the greatest of those
// scaling keeps; +inf and 0 where there are none.
struct EntryRange {
  double least = HUGE_VAL;
  double leastKept = HUGE_VAL;
  double greatest = 0.0;
};

EntryRange entryRange(const OsiSolverInterface& solver) {
  const CoinPackedMatrix* matrix = solver.getMatrixByCol();
  const double* value = matrix->getElements();
  const CoinBigIndex* start = matrix->getVectorStarts();
  const int* length = matrix->getVectorLengths();
  EntryRange range;
  for (int j = 0; j < matrix->getMajorDim(); ++j) {
    for (CoinBigIndex k = start[j]; k < start[j] + length[j]; ++k) {
      const double magnitude = std::fabs(value[k]);
      range.least = std::min(range.least, magnitude);
      if (magnitude <= kScalingDropsBelow) continue;
      range.leastKept = std::min(range.leastKept, magnitude);
      range.greatest = std::max(range.greatest, magnitude);
    }
  }
  return range;
}

bool scalingUnsafe(const EntryRange& entries) {
  return entries.greatest == 0.0 || entries.greatest > kWidestScaledSpan * entries.leastKept;
}

// CglZeroHalf takes a coefficient within 1e-15 of a whole number for that number. Building its
// rows it counts every stored entry of a row whose coefficients all pass, then keeps those that
// are not 0, and asserts that the two counts agree: a stored entry of at most 1e-15 (0 itself
// included) in such a row stops the process. Zero-half cuts are off where one is stored.
constexpr double kZeroHalfTakesForZero = 1e-15;

// CglFlowCover takes a continuous column whose lower bound lies at most 1e-6 below 0 for one
// that cannot go below 0, and bounds its flow by its coefficient times its upper bound. When that
// upper bound is 0 (or so small that the product is 0) and the LP's value lies below it, the
// generator asserts that the bound is not 0 and the process stops: flow cover cuts are off where
// a continuous column has such bounds (trust regions of a linearization reaching a bound of 0).
constexpr double kFlowCoverTakesForNonnegative = 1e-6;
constexpr double kFlowCoverUpperTakenForZero = 1e-300;

bool flowCoverUnsafe(const OsiSolverInterface& solver) {
  const double* lower = solver.getColLower();
  const double* upper = solver.getColUpper();
  for (int j = 0; j < solver.getNumCols(); ++j) {
    if (solver.isInteger(j) || std::fabs(upper[j]) > kFlowCoverUpperTakenForZero) continue;
    if (lower[j] < upper[j] && lower[j] >= -kFlowCoverTakesForNonnegative) return true;
  }
  return false;
}

// CBC's feasibility pump solves LPs about the relaxation's point, and the small branch and bound
// it ends with preprocesses and solves them again. Beyond about 1e9 CLP's absolute tolerances
// (1e-7) lie below the spacing of doubles, and there CLP's primal simplex has asserted within
// the pump (a relaxation at 3e14 with a few integer columns between 0 and 10): the pump is off
// where the relaxation's point has such a value. No MIPLIB 3 relaxation comes near it.
constexpr double kPumpLargestValue = 1e9;

// The cbc command's options for the environment's settings and the restrictions; everything not
// named keeps the command's default.
std::vector<std::string> driverOptions(const cpx_env* env, const Restrictions& restrictions) {
  // Above level 1 CBC prints node and strong-branching lines to stdout itself; its LP solver's
  // lines stay out of the log, as they do in the cbc command.
  std::vector<std::string> options = {"-log", intParam(env, CPX_PARAM_MIPDISPLAY) >= 1 ? "1" : "0",
                                      "-slog", "0"};
  if (!restrictions.preprocess) {
    // Without preprocessing, OsiClpSolverInterface's crunch of a node's problem (a copy without
    // the rows and columns the node's bounds settle) asserts on small problems of many shapes
    // (two integer columns bounded below and two rows their bounds already meet is enough):
    // there the node's problem is solved whole, the cbc command's MIP options (1057) less 1.
    // With preprocessing no such problem reaches a node, and crunching saves much (enigma,
    // bell5: ten times as long without it). The greedy heuristics too never ended there on
    // small problems of a continuous column and a binary one.
    // The feasibility pump's small branch and bound preprocesses its problem and crunches it
    // in a resolve, which asserted the same way on a linearization's MIP of seven rows.
    options.insert(options.end(),
                   {"-preprocess", "off", "-greedyHeuristic", "off", "-feasibilityPump", "off"});
  }
  if (!restrictions.preprocess || restrictions.solveNodesWhole) {
    options.insert(options.end(), {"-mipOptions", "1056"});
  }
  // Without scaling, RINS's small branch and bound (its preprocessing's post-processing solve)
  // asserted in CLP that a column's bounds had crossed, on a linearization's MIP whose narrow
  // trust-region bounds (7e-7 wide) met entries 2e13 apart.
  if (restrictions.noScaling) options.insert(options.end(), {"-scaling", "off", "-Rins", "off"});
  if (restrictions.noZeroHalf) options.insert(options.end(), {"-zeroHalfCuts", "off"});
  if (restrictions.noFeasibilityPump) options.insert(options.end(), {"-feasibilityPump", "off"});
  const bool safe = restrictions.safe;
  const bool noStrongBranching = restrictions.safe || restrictions.noStrongBranching;
  int numberStrong = 0, beforeTrust = 0;
  if (strongBranching(intParam(env, CPX_PARAM_VARSEL), &numberStrong, &beforeTrust) ||
      noStrongBranching) {
    if (noStrongBranching) numberStrong = beforeTrust = 0;
    options.insert(options.end(), {"-strongBranching", std::to_string(numberStrong),
                                   "-trustPseudoCosts", std::to_string(beforeTrust)});
  }
  const struct {
    int id;
    const char* option;
  } cuts[] = {{CPX_PARAM_CLIQUES, "-cliqueCuts"},
              {CPX_PARAM_COVERS, "-knapsackCuts"},
              {CPX_PARAM_FLOWCOVERS, "-flowCoverCuts"},
              {CPX_PARAM_PROBE, "-probingCuts"}};
  for (const auto& cut : cuts) {
    const char* choice = cutChoice(intParam(env, cut.id));
    if (safe && cut.id == CPX_PARAM_PROBE) choice = "off";
    if (restrictions.noFlowCover && cut.id == CPX_PARAM_FLOWCOVERS) choice = "off";
    if (choice != nullptr) options.insert(options.end(), {cut.option, choice});
  }
  // The driver's mini branch and bound (CLP's fathom, tried on problems of fewer than 500 rows
  // and columns) ends in a segmentation fault or an assertion of its fast dual on huge integer
  // values: -999 is the driver's word for off.
  if (safe) options.insert(options.end(), {"-depthMiniBab", "-999"});
  if (intParam(env, CPX_PARAM_HEURFREQ) < 0 || safe) {
    options.insert(options.end(), {"-heuristicsOnOff", "off"});
  }
  return options;
}

// How far a bound of an integer column may lie below or above a whole number and still count as
// it, so that a bound of 2.9999999999 stays 3.
constexpr double kWholeSlack = 1e-9;

// Integer columns get their bounds rounded inward to whole numbers: CBC stops the process on a
// fractional bound of an integer member of a special ordered set. A column with no whole
// number between its bounds then has its lower bound above its upper one (see searchTree).
std::unique_ptr<OsiClpSolverInterface> buildSolver(const cpx_lp& lp, bool impliedFree) {
  std::unique_ptr<ClpSimplex> model = buildLpModel(lp);
  auto solver = std::make_unique<OsiClpSolverInterface>(model.release(), true);
  const ProblemData& d = lp.data;
  for (int j = 0; j < d.ncols; ++j) {
    if (d.ctype[j] == 'C') continue;
    solver->setInteger(j);
    // From the model's bounds, which buildLpModel may have adjusted.
    double lower = solver->getColLower()[j];
    double upper = solver->getColUpper()[j];
    if (d.ctype[j] == 'B') {
      lower = std::max(lower, 0.0);
      upper = std::min(upper, 1.0);
    }
    // Adding 0.0 turns the -0.0 that ceil(-1e-9) gives into 0.0: a lower bound of -0.0 slowed
    // CBC's search on bell5 from 2 s to over 300 s.
    const double wholeLower = std::ceil(lower - kWholeSlack) + 0.0;
    const double wholeUpper = std::floor(upper + kWholeSlack) + 0.0;
    if (wholeLower != lower) solver->setColLower(j, wholeLower);
    if (wholeUpper != upper) solver->setColUpper(j, wholeUpper);
  }
  ClpSolve options;
  options.setSpecialOption(2, 1);  // leave SIGINT alone
  if (!impliedFree) options.setDoImpliedFree(false);
  solver->setSolveOptions(options);
  solver->messageHandler()->setLogLevel(0);
  solver->setHintParam(OsiDoReducePrint, true, OsiHintTry);
  return solver;
}

// As the cbc command does, the continuous relaxation is solved before the search: on an
// unbounded relaxation CBC's strong branching aborts the process (and without that CBC calls
// the problem infeasible), and an infeasible relaxation settles the problem. True when it
// settled it (lp->result has the status; the solver keeps the relaxation's solution).
// Special ordered sets that limit their members can bound a problem whose relaxation is
// unbounded: CBC searches it (*unbounded is then set).
bool settledByRelaxation(cpx_env* env, cpx_lp* lp, OsiClpSolverInterface* solver, StopState* stop,
                         bool* unbounded) {
  ClpSimplex* clp = solver->getModelPtr();
  // As in CBC's own LP solves, a stop asked for here waits for the search's first node.
  ClpStopHandler events(stop, false, 100);
  clp->passInEventHandler(&events);
  solver->initialSolve();
  ClpEventHandler inert;
  clp->passInEventHandler(&inert);
  // A relaxation that has a feasible point after all is searched, whatever the second solve
  // says; one that is neither proven infeasible nor refuted leaves the search undecided.
  const InfeasibilityCheck check = solver->isProvenPrimalInfeasible()
                                       ? checkInfeasibility(env, clp)
                                       : InfeasibilityCheck::kNotInfeasible;
  lp->result.itcnt = clp->numberIterations();
  if (check == InfeasibilityCheck::kConfirmed) {
    lp->result.stat = CPXMIP_INFEASIBLE;
  } else if (check == InfeasibilityCheck::kUndecided) {
    lp->result.stat = CPXMIP_FAIL_INFEAS;
  } else if (solver->isProvenDualInfeasible() && !setsLimitAnything(lp->data)) {
    lp->result.stat = provenUnbounded(env, *lp, nullptr) ? CPXMIP_UNBOUNDED : CPXMIP_INForUNBD;
  } else {
    *unbounded = solver->isProvenDualInfeasible();
    return false;
  }
  return true;
}

// CBC branches on a set by the arithmetic of its weights (the members' mean weight, then a
// separator between two members) and asserts when one side of the separator holds nothing:
// weights far apart (-4e12 beside -5000) or too close to tell apart (two of -4e12, which CBC's
// spacing of 1e-10 leaves equal) met it. Only their order means anything, so CBC gets the ranks
// 1, 2, 3, ... in the order of the weights (equal weights in the order given), as the plug-in
// itself numbers the members.
void addSets(const std::vector<ProblemData::Sos>& sos, CbcModel* cbc) {
  if (sos.empty()) return;
  cbc->findIntegers(false);
  std::vector<SetObject> sets;
  std::vector<CbcObject*> objects;
  sets.reserve(sos.size());
  std::vector<double> ranks;
  for (std::size_t s = 0; s < sos.size(); ++s) {
    const ProblemData::Sos& set = sos[s];
    if (!set.restricts()) continue;  // CBC's search asserts on empty sets
    const std::vector<int> members = inWeightOrder(set);
    ranks.resize(members.size());
    for (std::size_t k = 0; k < ranks.size(); ++k) ranks[k] = static_cast<double>(k + 1);
    sets.emplace_back(cbc, static_cast<int>(members.size()), members.data(), ranks.data(),
                      static_cast<int>(s), set.type);
  }
  for (SetObject& s : sets) objects.push_back(&s);
  cbc->addObjects(static_cast<int>(objects.size()), objects.data());
}

// Integer objects that take a value of 2^52 or more for the whole number it is (WholeInteger).
// Without preprocessing and with no pseudo costs trusted (the search on huge values) the driver
// searches with the model's own objects; elsewhere it makes objects of its own.
void addWholeIntegers(CbcModel* cbc, bool* metHuge) {
  std::vector<WholeInteger> integers;
  const int ncols = cbc->solver()->getNumCols();
  for (int j = 0; j < ncols; ++j) {
    if (cbc->solver()->isInteger(j)) integers.emplace_back(cbc, j, metHuge);
  }
  std::vector<CbcObject*> objects;
  for (WholeInteger& integer : integers) objects.push_back(&integer);
  if (!objects.empty()) cbc->addObjects(static_cast<int>(objects.size()), objects.data());
}

// The least objective value over the column bounds; -infinity when a bound it needs is
// infinite.
double leastObjective(const ProblemData& d) {
  double least = 0.0;
  for (int j = 0; j < d.ncols; ++j) {
    if (d.obj[j] == 0.0) continue;
    const double bound = d.obj[j] > 0.0 ? d.lb[j] : d.ub[j];
    if (std::fabs(bound) >= kInf) return -COIN_DBL_MAX;
    least += d.obj[j] * bound;
  }
  return least;
}

// CUTLO bounds a maximization only, and only when some point within the bounds lies below it.
bool cutoffCanBind(const cpx_env* env, const ProblemData& d) {
  const double cutlo = param(env, CPX_PARAM_CUTLO);
  return d.objsense == -1 && cutlo > -1e75 && cutlo > leastObjective(d);
}

// Limits, tolerances and the cutoff: the driver's copy of the model keeps them.
void applyLimits(const cpx_env* env, bool cutoff, CbcModel* cbc) {
  cbc->setMaximumNodes(intParam(env, CPX_PARAM_NODELIM));
  cbc->setMaximumSolutions(intParam(env, CPX_PARAM_INTSOLLIM));
  cbc->setAllowableGap(param(env, CPX_PARAM_EPAGAP));
  cbc->setAllowableFractionGap(param(env, CPX_PARAM_EPGAP));
  // An integrality tolerance of exactly 0 would leave no floating-point value integral.
  cbc->setIntegerTolerance(std::max(param(env, CPX_PARAM_EPINT), 1e-9));
  // Given before the search, a maximization's cutoff is in its own sense: CBC turns it round
  // with the objective.
  if (cutoff) cbc->setCutoff(param(env, CPX_PARAM_CUTLO));
}

// Direction, log interval and node selection, set on the model the driver is about to search.
void applyBranching(const cpx_env* env, CbcModel* cbc) {
  cbc->setPreferredWay(intParam(env, CPX_PARAM_BRDIR));
  cbc->setPrintFrequency(intParam(env, CPX_PARAM_MIPINTERVAL));
  switch (intParam(env, CPX_PARAM_NODESEL)) {
    case 0: {
      CbcCompareDepth depth;
      cbc->setNodeComparison(depth);
      break;
    }
    case 2: {
      CbcCompareEstimate estimate;
      cbc->setNodeComparison(estimate);
      break;
    }
    case 3: {
      CbcCompareObjective bound;
      cbc->setNodeComparison(bound);
      break;
    }
    default:
      break;  // the cbc command's own hybrid of depth and best bound
  }
}

int mapMipStatus(const CbcModel& cbc, bool stopped, bool feasible) {
  if (stopped || cbc.status() == 5 || cbc.secondaryStatus() == 5) {
    return feasible ? CPXMIP_ABORT_FEAS : CPXMIP_ABORT_INFEAS;
  }
  if (cbc.status() == 2) return feasible ? CPXMIP_FAIL_FEAS : CPXMIP_FAIL_INFEAS;
  switch (cbc.secondaryStatus()) {
    case 1:
      return feasible ? CPXMIP_OPTIMAL : CPXMIP_INFEASIBLE;
    case 2:
      return feasible ? CPXMIP_OPTIMAL_TOL : CPXMIP_INFEASIBLE;
    case 3:
      return feasible ? CPXMIP_NODE_LIM_FEAS : CPXMIP_NODE_LIM_INFEAS;
    case 4:
      return feasible ? CPXMIP_TIME_LIM_FEAS : CPXMIP_TIME_LIM_INFEAS;
    case 6:
      return CPXMIP_SOL_LIM;
    case 7:
      return feasible ? CPXMIP_UNBOUNDED : CPXMIP_INForUNBD;
    case 8:
      return feasible ? CPXMIP_FAIL_FEAS : CPXMIP_FAIL_INFEAS;
    default:
      break;
  }
  if (!feasible) return cbc.isProvenInfeasible() ? CPXMIP_INFEASIBLE : CPXMIP_FAIL_INFEAS;
  if (!cbc.isProvenOptimal()) return CPXMIP_FAIL_FEAS;
  // A search ended by the gap tolerances is optimal within tolerance.
  const double obj = cbc.getObjValue();
  const double bound = cbc.getBestPossibleObjValue();
  return std::fabs(obj - bound) <= 1e-9 * (1.0 + std::fabs(obj)) ? CPXMIP_OPTIMAL
                                                                 : CPXMIP_OPTIMAL_TOL;
}

void readMipResult(const ProblemData& d, const double* best, Result* r) {
  r->x.assign(best, best + d.ncols);
  r->slack = slacks(d, best);
  r->objval = 0.0;
  for (int j = 0; j < d.ncols; ++j) r->objval += d.obj[j] * best[j];
  r->hasSolution = true;
}

// CBC finds no solution to a problem without integer columns or sets: CLP solves it, and its
// status is given in the mixed-integer values. Only an optimum leaves a solution.
// Whether `x` keeps the bounds, the rows and integrality: a bound to `kTolerance` relative to
// its magnitude (at least 1), a row relative to the larger of its bound and its terms' sizes
// (terms that cancel leave rounding of their own size), integrality to the integrality
// tolerance (or four times the spacing of doubles there, when larger).
// The bounds of column j as the search holds them: a binary column's within [0, 1].
std::pair<double, double> columnBounds(const ProblemData& d, int j) {
  if (d.ctype[j] != 'B') return {d.lb[j], d.ub[j]};
  return {std::max(d.lb[j], 0.0), std::min(d.ub[j], 1.0)};
}

constexpr double kTolerance = 1e-6;

bool satisfies(const cpx_env* env, const ProblemData& d, const double* x) {
  const auto within = [](double value, double lower, double upper, double size) {
    const bool aboveLower =
        lower <= -kInf || value >= lower - kTolerance * std::max({1.0, std::fabs(lower), size});
    const bool belowUpper =
        upper >= kInf || value <= upper + kTolerance * std::max({1.0, std::fabs(upper), size});
    return aboveLower && belowUpper;  // NaN keeps neither
  };
  const double integrality = std::max(param(env, CPX_PARAM_EPINT), 1e-9);
  for (int j = 0; j < d.ncols; ++j) {
    const auto [lower, upper] = columnBounds(d, j);
    if (!within(x[j], lower, upper, 0.0)) return false;
    // Beyond 1e10 a whole number's neighbours lie further apart than the tolerance.
    const double spacing = 4.0 * std::numeric_limits<double>::epsilon() * std::fabs(x[j]);
    if (d.ctype[j] != 'C' && std::fabs(x[j] - std::round(x[j])) > integrality + spacing) {
      return false;
    }
  }
  std::vector<double> activity(d.nrows, 0.0), size(d.nrows, 0.0);
  for (int j = 0; j < d.ncols; ++j) {
    for (int k = d.start[j]; k < d.start[j + 1]; ++k) {
      activity[d.index[k]] += d.value[k] * x[j];
      size[d.index[k]] += std::fabs(d.value[k] * x[j]);
    }
  }
  for (int i = 0; i < d.nrows; ++i) {
    if (!within(activity[i], d.rowLower[i], d.rowUpper[i], size[i])) return false;
  }
  return true;
}

// Whether the objective of CBC's solution, computed here, is the objective value CBC reports,
// to 1e-6 relative to the larger of the two.
// A solution the driver left uncounted (see hasSolution) has no objective value of CBC's.
bool objectiveAgrees(const ProblemData& d, const CbcModel& cbc) {
  if (cbc.getSolutionCount() == 0) return true;
  const double* best = cbc.bestSolution();
  double objective = 0.0;
  for (int j = 0; j < d.ncols; ++j) objective += d.obj[j] * best[j];
  const double reported = cbc.getObjValue();
  const double size = std::max({1.0, std::fabs(objective), std::fabs(reported)});
  return std::fabs(objective - reported) <= 1e-6 * size;
}

// CBC's optimum is checked by single moves (see improving_moves.h). Where one improves it by
// more than the gap tolerances, the better point, which satisfies the problem, is kept as a
// solution, not as an optimum (109): no search over such numbers proves one. A column that
// improves without end makes the problem unbounded, should that be proved (see searchTree).
void checkOptimumByMoves(cpx_env* env, const ProblemData& d, std::vector<double>* best, int* stat) {
  double objective = 0.0;
  for (int j = 0; j < d.ncols; ++j) objective += d.obj[j] * (*best)[j];
  const double least =
      std::max(param(env, CPX_PARAM_EPAGAP), param(env, CPX_PARAM_EPGAP) * std::fabs(objective));
  std::vector<double> moved = *best;
  const ImprovingMoves moves = improveByMoves(d, least, param(env, CPX_PARAM_EPRHS), &moved);
  if (moves.unbounded) {
    send(env, kLog,
         "A column of the search's optimum improves the objective without bound: it is no "
         "optimum.\n");
    *stat = CPXMIP_UNBOUNDED;
    return;
  }
  if (moves.moves == 0 || !satisfies(env, d, moved.data())) return;
  send(env, kLog,
       format("Moving column %d alone improves the search's optimum by %g: the better point "
              "is kept as a solution, not as an optimum.\n",
              moves.firstColumn + 1, moves.improvement));
  *best = std::move(moved);
  *stat = CPXMIP_FAIL_FEAS;
}

// `x` with every column that lies beyond a bound by more than its rounding (1e-9 of the bound,
// at least that much) but within the bounds' tolerance moved onto it; the rows then judge. A
// hair (1e-13 from a bound of 0) stays: the sets' settlement reads such a value as the bound
// itself. Further out (a binary column at 286092) the point stays as it is, and no solution.
std::vector<double> withinBounds(const ProblemData& d, const double* x) {
  std::vector<double> inside(x, x + d.ncols);
  const auto mend = [](double by, double bound) {
    const double size = std::max(1.0, std::fabs(bound));
    return by > 1e-9 * size && by <= kTolerance * size;
  };
  for (int j = 0; j < d.ncols; ++j) {
    const auto [lower, upper] = columnBounds(d, j);
    if (lower > -kInf && mend(lower - inside[j], lower)) inside[j] = lower;
    if (upper < kInf && mend(inside[j] - upper, upper)) inside[j] = upper;
  }
  return inside;
}

// Whether the LP around the optimum `x` (its integer columns fixed, but those beyond the safe
// range free within their bounds, as continuous) has a point better than `x` by more than the
// gap tolerances, or no bound. Without the driver's safeguards CBC's search has pruned the
// better points of such problems (an optimum at -1.2e14 where -19.7 was feasible); at such
// magnitudes a step of one is within the rows' rounding, and the LP speaks for them.
bool hugeNeighbourhoodImproves(cpx_env* env, const cpx_lp& lp, const std::vector<double>& x) {
  const ProblemData& d = lp.data;
  std::unique_ptr<ClpSimplex> model = buildLpModel(lp);
  bool free = false;
  for (int j = 0; j < d.ncols; ++j) {
    if (d.ctype[j] == 'C') continue;
    if (std::fabs(x[j]) > kLargestSafeInteger) {
      free = true;
    } else {
      model->setColumnLower(j, x[j]);
      model->setColumnUpper(j, x[j]);
    }
  }
  if (!free) return false;
  model->setLogLevel(0);
  model->primal();
  if (model->isProvenDualInfeasible()) return true;
  if (!model->isProvenOptimal()) return false;
  ProblemData continuous = d;
  continuous.ctype.assign(d.ncols, 'C');
  const double* point = model->primalColumnSolution();
  if (!satisfies(env, continuous, point)) return false;
  double ours = 0.0, theirs = 0.0;
  for (int j = 0; j < d.ncols; ++j) ours += d.obj[j] * point[j], theirs += d.obj[j] * x[j];
  const double least =
      std::max(param(env, CPX_PARAM_EPAGAP), param(env, CPX_PARAM_EPGAP) * std::fabs(theirs));
  return d.objsense * (theirs - ours) > least;
}

// The driver leaves the solution in the model's own columns. The solution of a problem its
// preprocessing solves whole (every integer column fixed by the rows) is left there without
// being counted: such a solution counts when it satisfies the problem, which is checked here,
// as CBC checked none.
bool hasSolution(const cpx_env* env, const ProblemData& d, const CbcModel& cbc) {
  const double* best = cbc.bestSolution();
  if (best == nullptr) return false;
  if (cbc.getSolutionCount() > 0) return true;
  return d.sos.empty() && satisfies(env, d, best);
}

double objectiveAt(const ProblemData& d, const double* x) {
  double objective = 0.0;
  for (int j = 0; j < d.ncols; ++j) objective += d.obj[j] * x[j];
  return objective;
}

// A search that took integer values of 2^52 or more for whole (WholeInteger) may have dropped
// nodes whose solutions CBC could not confirm: its infeasibility proves nothing (the search
// failed), and its optimum only when it is the relaxation's objective; else the point is kept
// as a solution, not as an optimum.
void settleHugeVerdict(cpx_env* env, const ProblemData& d, const double* relaxed,
                       const CbcModel& cbc, bool feasible, int* stat) {
  if (*stat == CPXMIP_INFEASIBLE) {
    send(env, kLog,
         "The search met integer values of 2^52 or more, where its checks are unreliable; it "
         "proves no infeasibility.\n");
    *stat = CPXMIP_FAIL_INFEAS;
    return;
  }
  if (!feasible || (*stat != CPXMIP_OPTIMAL && *stat != CPXMIP_OPTIMAL_TOL)) return;
  const double bound = objectiveAt(d, relaxed);
  const double objective = objectiveAt(d, cbc.bestSolution());
  if (std::fabs(objective - bound) <= 1e-9 * std::max(1.0, std::fabs(bound))) return;
  send(env, kLog,
       "The search met integer values of 2^52 or more, where its checks are unreliable; its "
       "solution is kept, not as an optimum.\n");
  *stat = CPXMIP_FAIL_FEAS;
}

// The driver ends at an unbounded relaxation, but special ordered sets can still bound the
// problem: CBC's own branch and bound searches it, with nothing that aborts on an unbounded
// relaxation (no preprocessing, cuts, heuristics or strong branching). It also searches a
// problem whose bounds the driver's tightening cannot take (see searchTree).
void searchBeyondAnUnboundedRelaxation(const cpx_env* env, CbcModel* cbc) {
  applyBranching(env, cbc);
  cbc->setLogLevel(std::min(intParam(env, CPX_PARAM_MIPDISPLAY), 1));
  cbc->setNumberStrong(0);
  cbc->setNumberBeforeTrust(0);
  cbc->branchAndBound();
}

// How the search runs: the cbc command's driver with or without preprocessing, or, to check an
// infeasibility verdict, CBC's own branch and bound on the unscaled problem (see
// recheckInfeasible).
enum class SearchMode { kDriver, kDriverWithoutPreprocessing, kPlain };

// The check of a verdict "infeasible" runs at most this many nodes; a search that reaches the
// limit leaves the first verdict standing.
constexpr int kRecheckNodes = 20000;

// CBC's own branch and bound with nothing that transforms the problem or relies on scaling: no
// preprocessing, cuts, heuristics or strong branching, and the LP solves unscaled and without
// presolve.
void searchPlainly(const cpx_env* env, CbcModel* cbc) {
  cbc->setMaximumNodes(std::min(intParam(env, CPX_PARAM_NODELIM), kRecheckNodes));
  searchBeyondAnUnboundedRelaxation(env, cbc);
}

// The status after the plain search that checks a verdict "infeasible": its own where it found
// a solution (a search it could not finish failed, 109). Where it found none, the verdict
// stands on numbers CBC is trusted with; elsewhere the search failed without a solution (110).
void settlePlainVerdict(cpx_env* env, const ProblemData& d, const EntryRange& entries,
                        bool feasible, int* stat) {
  if (feasible) {
    send(env, kLog, "The plain search found an integer solution: the problem is feasible.\n");
    if (*stat != CPXMIP_OPTIMAL && *stat != CPXMIP_OPTIMAL_TOL) *stat = CPXMIP_FAIL_FEAS;
  } else if (infeasibilityTrusted(d, entries.leastKept, entries.greatest)) {
    *stat = CPXMIP_INFEASIBLE;
  } else {
    send(env, kLog,
         format("No integer solution was found, but the problem's entries span more than %g or "
                "its bounds exceed %g, where the search proves nothing: the optimizer cannot "
                "decide.\n",
                kTrustedEntrySpan, kTrustedMagnitude));
    *stat = CPXMIP_FAIL_INFEAS;
  }
}

SearchTotals searchTree(cpx_env* env, cpx_lp* lp, SearchMode mode = SearchMode::kDriver) {
  const bool preprocess = mode == SearchMode::kDriver;
  const ProblemData& d = lp->data;
  // The handlers and the stop state outlive the model that points at them.
  LogChannelHandler cbcHandler(env);
  LogChannelHandler lpHandler(env);
  // The search's own lines carry CBC's message codes, as the cbc command prints them; the
  // driver's lines around it have none.
  LogChannelHandler searchHandler(env);
  StopState stop;
  stop.env = env;
  stop.wherefrom = 101;
  // CLP's presolve, in the initial solves here and in CBC's, asserts on row bounds it derives
  // beyond 1e20 when it substitutes an implied free column.
  // The postsolve of that substitution ended in a segmentation fault on equalities that chain
  // integer columns far apart.
  const bool termsPass = termsPassPresolveLimit(d);
  const bool chainsPass = !termsPass && integerChainsPassPresolveLimit(d);
  const bool impliedFree = !termsPass && !chainsPass;
  if (termsPass) send(env, kLog, impliedFreeNote());
  if (chainsPass) {
    send(env, kLog,
         format("Equalities chain integer columns through factors of %g or more: presolve "
                "substitutes no implied free column.\n",
                kIntegerChainLargest));
  }
  std::unique_ptr<OsiClpSolverInterface> solver = buildSolver(*lp, impliedFree);
  // An integer column without a whole number between its bounds, or sets that no point meets:
  // no integer point exists, and CLP is not asked about bounds that cross.
  for (int j = 0; j < d.ncols; ++j) {
    if (solver->isInteger(j) && solver->getColLower()[j] > solver->getColUpper()[j]) {
      lp->result.stat = CPXMIP_INFEASIBLE;
      return {};
    }
  }
  if (!settleSets(d, solver.get()).feasible) {
    lp->result.stat = CPXMIP_INFEASIBLE;
    return {};
  }
  solver->passInMessageHandler(&lpHandler);
  lpHandler.setLogLevel(0);
  bool unbounded = false;
  if (settledByRelaxation(env, lp, solver.get(), &stop, &unbounded)) return {};
  const std::vector<double> relaxed(solver->getColSolution(), solver->getColSolution() + d.ncols);
  // CBC given the solved relaxation searches differently, and far longer (bell5: 2 s, then over
  // 300 s): it starts from the problem as loaded.
  solver = buildSolver(*lp, impliedFree);
  const SetSettlement sets = settleSets(d, solver.get());
  solver->passInMessageHandler(&lpHandler);
  bool metHuge = false;  // outlives the model, whose objects point at it
  CbcModel cbc(*solver);
  solver.reset();
  cbc.passInMessageHandler(&cbcHandler);
  cbc.solver()->passInMessageHandler(&lpHandler);
  // CBC's probing and strong branching abort the process on huge integer values and on an
  // unbounded relaxation, and its rounding heuristic never ends on huge values.
  const bool huge = unbounded || integersMayBeHuge(d, relaxed.data());
  // The driver tightens the bounds of a problem searched without preprocessing, and CLP's
  // tightening asserts on a lower bound it raises beyond its limit.
  const bool driverSafe = unbounded || !lowerBoundsPassTighteningLimit(d);
  if (!driverSafe) {
    send(env, kLog,
         format("The rows imply a lower bound of %g or more: CBC's branch and bound searches "
                "the problem without the cbc command's driver.\n",
                kTighteningLargest));
  }
  if (huge) {
    send(env, kLog,
         unbounded ? std::string("The continuous relaxation is unbounded: preprocessing, probing, "
                                 "strong branching and heuristics are off.\n")
                   : format("Integer columns may exceed %g in magnitude: preprocessing, probing, "
                            "strong branching and heuristics are off.\n",
                            kLargestSafeInteger));
  }
  // CBC's preprocessing does not carry special ordered sets through, and it loses solutions
  // just above a cutoff.
  const bool cutoff = cutoffCanBind(env, d);
  Restrictions restrictions;
  restrictions.preprocess = preprocess && d.sos.empty() && !cutoff && !huge;
  restrictions.safe = huge;
  // OsiClpSolverInterface's check of its crunched copy (for strong branching's hot starts, and
  // for a node's solve) fails on problems of at most two rows and two columns, whose indices
  // it bounds too tightly: such a problem is searched without either.
  const bool tiny = cbc.solver()->getNumRows() <= 2 && cbc.solver()->getNumCols() <= 2;
  restrictions.noStrongBranching = hasFreeInteger(d) || tiny;
  restrictions.solveNodesWhole = tiny;
  const EntryRange entries = entryRange(*cbc.solver());
  restrictions.noScaling = scalingUnsafe(entries);
  restrictions.noZeroHalf = entries.least <= kZeroHalfTakesForZero;
  restrictions.noFlowCover = flowCoverUnsafe(*cbc.solver());
  if (restrictions.noFlowCover) {
    send(env, kLog,
         "A continuous column has an upper bound of 0 and a lower bound just below it: flow "
         "cover cuts are off.\n");
  }
  restrictions.noFeasibilityPump = std::any_of(relaxed.begin(), relaxed.end(), [](double x) {
    return std::fabs(x) > kPumpLargestValue;
  });
  if (restrictions.noScaling) {
    if (auto* clp = dynamic_cast<OsiClpSolverInterface*>(cbc.solver())) {
      clp->getModelPtr()->scaling(0);
    }
  }
  addSets(sets.sets, &cbc);
  if (restrictions.safe) addWholeIntegers(&cbc, &metHuge);
  applyLimits(env, cutoff, &cbc);

  CbcStopHandler events(&stop);
  // Long root relaxations call the callback too, every 100 simplex iterations.
  ClpStopHandler lpEvents(&stop, false, 100);
  const auto watch = [&](CbcModel* model) {
    model->passInEventHandler(&events);
    if (auto* clp = dynamic_cast<OsiClpSolverInterface*>(model->solver())) {
      clp->getModelPtr()->passInEventHandler(&lpEvents);
    }
  };
  watch(&cbc);
  if (mode == SearchMode::kPlain) {
    searchPlainly(env, &cbc);
  } else if (unbounded || !driverSafe) {
    searchBeyondAnUnboundedRelaxation(env, &cbc);
  } else {
    runCbcDriver(&cbc, driverOptions(env, restrictions), [&](CbcModel* model) {
      applyBranching(env, model);
      watch(model);
      searchHandler.setLogLevel(model->messageHandler()->logLevel());
      searchHandler.setPrefix(true);
      model->passInMessageHandler(&searchHandler);
    });
  }

  bool feasible = hasSolution(env, d, cbc);
  // CBC's solution is checked against the problem as loaded: on badly scaled or huge numbers
  // its search has ended optimal at points outside a column's bounds, off integrality or
  // beyond a row. Such a point is no solution, and the search failed. A column a little
  // beyond a bound (1000000034 against 1e9) is put back on it first, and the rows judge.
  std::vector<double> best;
  if (feasible) best = withinBounds(d, cbc.bestSolution());
  const bool rejected = feasible && !satisfies(env, d, best.data());
  if (rejected) {
    feasible = false;
    send(env, kLog,
         "The search ended at a point that violates the problem's bounds, rows or integrality; "
         "it is not a solution.\n");
  }
  lp->result.stat = mapMipStatus(cbc, stop.stopped, feasible);
  if (rejected) lp->result.stat = stop.stopped ? CPXMIP_ABORT_INFEAS : CPXMIP_FAIL_INFEAS;
  // An optimum must be the point CBC's objective speaks for. On huge values the driver has
  // handed back a point of another objective (9e12 where the search ended at 1.5e15): that
  // point keeps the problem, but nothing proves it optimal.
  if (feasible && (lp->result.stat == CPXMIP_OPTIMAL || lp->result.stat == CPXMIP_OPTIMAL_TOL) &&
      !objectiveAgrees(d, cbc)) {
    send(env, kLog,
         "The search's solution does not have the objective value the search ended with; it is "
         "kept as a solution, not as an optimum.\n");
    lp->result.stat = CPXMIP_FAIL_FEAS;
  }
  if (metHuge) settleHugeVerdict(env, d, relaxed.data(), cbc, feasible, &lp->result.stat);
  if (feasible && (lp->result.stat == CPXMIP_OPTIMAL || lp->result.stat == CPXMIP_OPTIMAL_TOL)) {
    checkOptimumByMoves(env, d, &best, &lp->result.stat);
  }
  if (feasible && huge &&
      (lp->result.stat == CPXMIP_OPTIMAL || lp->result.stat == CPXMIP_OPTIMAL_TOL) &&
      hugeNeighbourhoodImproves(env, *lp, best)) {
    send(env, kLog,
         format("The LP around the search's optimum, its integer values beyond %g free, has a "
                "better point: the optimum is kept as a solution, not as an optimum.\n",
                kLargestSafeInteger));
    lp->result.stat = CPXMIP_FAIL_FEAS;
  }
  // Should preprocessing fix every integer column and the search end with neither a solution
  // nor a proof, the search without it settles the problem.
  if (restrictions.preprocess && lp->result.stat == CPXMIP_FAIL_INFEAS && !stop.stopped) {
    return searchTree(env, lp, SearchMode::kDriverWithoutPreprocessing);
  }
  // CBC has called problems infeasible that have integer points (entries or values many orders
  // of magnitude apart, which its preprocessing, bound tightening, scaling and cuts do not
  // survive): the verdict is searched again plainly.
  // Huge integer values stop the process in CBC's branching without the driver's safeguards:
  // there the verdict is no proof.
  // Bounds within the trusted range are no help there: a chain of rows from x >= 1 with
  // factors of 1000 reaches 1e15, and CBC called such a problem infeasible.
  if (lp->result.stat == CPXMIP_INFEASIBLE && mode != SearchMode::kPlain && !unbounded &&
      !stop.stopped && huge) {
    send(env, kLog,
         format("No integer solution was found, but integer values may exceed %g, where the "
                "search proves nothing: the optimizer cannot decide.\n",
                kLargestSafeInteger));
    lp->result.stat = CPXMIP_FAIL_INFEAS;
  }
  if (lp->result.stat == CPXMIP_INFEASIBLE && mode != SearchMode::kPlain && !unbounded &&
      !stop.stopped && !huge) {
    send(env, kLog,
         "The search ended infeasible; a plain search of the unscaled problem checks the "
         "verdict.\n");
    return searchTree(env, lp, SearchMode::kPlain);
  }
  if (mode == SearchMode::kPlain) settlePlainVerdict(env, d, entries, feasible, &lp->result.stat);
  if (lp->result.stat == CPXMIP_INFEASIBLE && unbounded) lp->result.stat = CPXMIP_INForUNBD;
  if (lp->result.stat == CPXMIP_INForUNBD || lp->result.stat == CPXMIP_UNBOUNDED) {
    lp->result.stat = provenUnbounded(env, *lp, feasible ? best.data() : nullptr)
                          ? CPXMIP_UNBOUNDED
                          : CPXMIP_INForUNBD;
  }
  // An unbounded problem keeps no incumbent: its fixed form would have an optimum.
  if (feasible && lp->result.stat != CPXMIP_UNBOUNDED) {
    readMipResult(d, best.data(), &lp->result);
    lp->incumbent = lp->result.x;
  }
  lp->result.itcnt = cbc.getIterationCount();
  return {true, cbc.getNodeCount(), cbc.getBestPossibleObjValue()};
}

}  // namespace
}  // namespace cpxcoin

extern "C" {

__attribute__((visibility("default"))) const char* cpxcoin_mip_version() {
  return cpxcoin::kMipModuleVersion;
}

__attribute__((visibility("default"))) int cpxcoin_mip_search(cpx_env* env, cpx_lp* lp,
                                                              cpxcoin::SearchTotals* totals,
                                                              std::string* error) {
  if (!cpxcoin::cbcDriverUsable(error)) return cpxcoin::kErrOptimizer;
  *totals = cpxcoin::searchTree(env, lp);
  return 0;
}

}  // extern "C"
