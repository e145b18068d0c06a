// The driver's loop: for each start, major iterations of a penalty SLP method with a trust
// region (one or more subproblems through the plug-in each), the steering of the penalty
// weight, the end phase, and the stopping tests; then the best point of all starts.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <memory>

#include "curvature.h"
#include "end_phase.h"
#include "kkt.h"
#include "problem_view.h"
#include "refhost/convergence_summary.h"
#include "refhost/slp.h"
#include "solver/rt_solver.h"
#include "start_points.h"
#include "subproblem.h"

namespace refhost::slp {

namespace {

constexpr double kMinRadius = 1e-9;
constexpr double kMaxRadius = 1e6;
constexpr double kMaxPenalty = 1e12;
constexpr double kAcceptRatio = 1e-4;    // of actual to predicted reduction, LP steps
constexpr double kGoodRatio = 0.75;      // grows the radius when the step reached it
constexpr double kPoorRatio = 0.25;      // shrinks it
constexpr double kEqpAcceptRatio = 0.1;  // end-phase steps must earn more of their model
constexpr double kSteerFraction = 0.1;   // of the best reduction of linearized violation
constexpr int kSteerTries = 6;           // penalty increases per major iteration
constexpr int kFailuresInARow = 3;
constexpr int kPenaltyRelaxations = 3;  // per start
constexpr int kEndPhaseHolds = 8;
constexpr double kPolishTarget = 1e-3;  // of the feasibility tolerance
constexpr int kPolishSteps = 8;         // blocking bounds added to an end-phase step's set       //
                                        // subproblems without a solution before giving up
constexpr int kAutoStarts = 20;
constexpr double kAutoSeconds = 10.0;
// The plug-in hands back no values at or beyond 1e12: a feasible run that takes a variable
// past this, with the objective falling, is running off to infinity.
constexpr double kUnbounded = 1e10;
// The optimizer's infinity: an objective beyond it at feasible points is running off too (x³
// gets there long before x passes kUnbounded, and its subproblems soon leave the optimizer's
// range).
constexpr double kUnboundedObjective = 1e20;
// The optimizer takes no objective coefficient beyond this, and the plug-in multiplies a
// variable's coefficient by its scale (a power of ten up to |x| + 1): a run off along a
// nonlinear variable (-t^2) makes its subproblems unacceptable to the optimizer while t is
// still far below kUnbounded. Where that happens at feasible points of an objective that is
// still falling and already beyond kRangeObjective in size, the run is running off too.
constexpr double kOptimizerRange = 1e15;
constexpr double kRangeObjective = 1e10;
// Of the objective's fall over the tenfold growth of the largest variable before: a fall that
// keeps this much of it from one tenfold to the next is a run to minus infinity.
constexpr double kSteadyFall = 0.999;
// How much further than the radius a linear variable may move once every variable is confined.
constexpr double kLinearReach = 1e3;
constexpr double kSmallStep = 1e-3;        // relative, of a last step before optimality
constexpr double kScaledKktFactor = 1e3;   // the scaled residual's allowance over the tolerance
constexpr double kActiveTolerance = 1e-7;  // of a bound, relative, in subproblem solutions
// Moves along a direction of negative curvature per start: each lowers the merit function, and
// the budget keeps a degenerate point from taking them for ever.
constexpr int kCurvatureMoves = 8;
// Entries of the model (variables, rows, Jacobian and objective entries) that the coordinate
// moves of a model beyond the dense end phase may evaluate in all: a second or so.
constexpr double kCoordinateWork = 1e8;
const double kNaN = std::numeric_limits<double>::quiet_NaN();

using Clock = std::chrono::steady_clock;

std::string shortNumber(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2g", value);
  return text;
}

double scaleOf(double x) { return std::max(1.0, std::fabs(x)); }

// What the starts of one run share.
struct Run {
  const ProblemView& view;
  RTMILSolver& solver;
  rt_cvgsum_t* summary;
  const Settings& settings;
  const Hooks& hooks;
  Result& result;
  Clock::time_point begin = Clock::now();
  bool solverStopped = false;  // the plug-in's stop mark is set: every later subproblem stops

  double elapsed() const { return std::chrono::duration<double>(Clock::now() - begin).count(); }
  bool interrupted() const { return hooks.stopRequested && hooks.stopRequested(); }
  bool outOfTime() const { return elapsed() >= settings.timeLimit; }
};

struct StartEnd {
  Status status = Status::kFailed;
  std::string reason, message;
  bool hasPoint = false;
  Evaluation point;
  std::vector<double> lambda;
  double kkt = kNaN;
};

enum class Next { kGoOn, kRetry, kEnd };

class Start {
 public:
  Start(Run& run, StartRecord& record, std::vector<double> x0)
      : run_(run), view_(run.view), s_(run.settings), rec_(record), x0_(std::move(x0)) {}

  StartEnd go();

 private:
  bool begin(StartEnd& end);
  bool iterate(StartEnd& end);
  Next solve(LpResult& lp, StartEnd& end);
  Next steer(LpResult& lp, double& linViol, double& pred, bool& stationaryInfeasible,
             StartEnd& end);
  double linearTolerance() const;
  void relaxPenalty(const LpResult& lp, double linViol);
  bool stationary() const;
  bool outOfRange() const;
  double largestCoefficient(int& column) const;
  void setBounds(double radius);
  bool trustBinds(const std::vector<double>& v) const;
  double stepNorm(const std::vector<double>& d) const;
  std::vector<double> trialPoint(const std::vector<double>& x) const;
  bool tryEndPhase(const EqualityStep& q, double merit, double predTol, std::vector<double>& chosen,
                   double& chosenMerit, const char*& kind, std::vector<double>& chosenLambda);
  bool tinyNewtonStep(const EqualityStep& q, double merit, double predTol,
                      std::vector<double>& chosen, double& chosenMerit, const char*& kind,
                      std::vector<double>& chosenLambda);
  void measureKkt(const std::vector<std::vector<double>>& candidates);
  bool accept(const std::vector<double>& x);
  bool integersWhole() const;
  void noteSize();
  bool nudge();
  std::vector<double> integerMove(const std::vector<double>& x,
                                  const std::function<double(const Evaluation&)>& measure,
                                  double below) const;
  bool escapeByIntegers();
  bool checkIntegers(double radiusUsed);
  bool probe(double merit, double predTol);
  bool probeCoordinates(double merit, double predTol);
  bool followCurvature(double merit, double predTol);
  bool probeIntegers(double merit, double predTol);
  double objectiveAtSize(double level) const;
  StartEnd runOff(double largest);
  void record(bool accepted, const char* step, double radius);
  StartEnd finish(Status status, const std::string& reason, const std::string& message);

  Run& run_;
  const ProblemView& view_;
  const Settings& s_;
  StartRecord& rec_;
  std::vector<double> x0_;
  std::unique_ptr<Subproblem> sub_;
  Evaluation cur_;
  std::vector<char> guarded_;  // rows without elastic variables
  std::vector<double> lower_, upper_;
  std::vector<double> lambda_;
  std::vector<double> leastSquares_;  // the last least-squares multipliers, where the next start
  double kkt_ = kNaN, kktScaled_ = kNaN;
  double radius_ = 1.0, eqpRadius_ = 1.0, penalty_ = 1.0;
  bool confineAll_ = false;
  bool moved_ = false;            // a step was taken, or the start point nudged
  bool probed_ = false;           // the probe of a first-order point was made
  bool fallingFeasible_ = false;  // the last step was taken at feasible points, downhill
  int integerReach_ = 0;          // the least move of the integers in the next subproblem
  bool integersAlone_ = false;    // the next subproblem holds the continuous variables
  int curvatureMoves_ = 0;        // steps along directions of negative curvature taken
  // At feasible points, in order: the decimal logarithm of the largest variable's size (at
  // least 0) and the objective.
  std::vector<std::pair<double, double>> sizes_;
  std::vector<double> checkedPoint_;       // where that subproblem last let them move
  std::vector<double> infeasibleChecked_;  // where escapeByIntegers last looked
  std::vector<double> integersProbed_;     // where probeIntegers last looked
  int major_ = 0, failures_ = 0, relaxations_ = 0, polishes_ = 0;
  int iterationLps_ = 0, iterationLpIterations_ = 0;
};

// Whether the subproblem at the current point, reached downhill at feasible points, carries an
// objective coefficient that the optimizer cannot take once the plug-in has scaled it.
bool Start::outOfRange() const {
  if (!fallingFeasible_ || !(cur_.phi <= -kRangeObjective)) return false;
  for (int j = 0; j < view_.numVariables(); ++j) {
    if (std::fabs(cur_.gradient[j]) * (std::fabs(cur_.x[j]) + 1.0) > kOptimizerRange) return true;
  }
  return false;
}

// The largest coefficient of the subproblem at the current point, objective or row, as the
// plug-in scales it (by up to |x| + 1), and the variable it belongs to.
double Start::largestCoefficient(int& column) const {
  double largest = 0.0;
  auto consider = [&](int j, double coefficient) {
    const double scaled = std::fabs(coefficient) * (std::fabs(cur_.x[j]) + 1.0);
    if (scaled > largest) largest = scaled, column = j;
  };
  for (int j = 0; j < view_.numVariables(); ++j) consider(j, cur_.gradient[j]);
  const SparsePattern& pattern = view_.pattern();
  for (int e = 0; e < pattern.entries() && e < static_cast<int>(cur_.jacobian.size()); ++e) {
    consider(pattern.columns[e], cur_.jacobian[e]);
  }
  return largest;
}

StartEnd Start::finish(Status status, const std::string& reason, const std::string& message) {
  StartEnd end;
  // Every feasible point of a problem without an objective is a solution.
  end.status =
      status == Status::kLocallyOptimal && view_.feasibilityOnly() ? Status::kFeasible : status;
  end.reason = reason;
  end.message = message;
  end.hasPoint = !cur_.x.empty();
  end.point = cur_;
  end.lambda = lambda_;
  end.kkt = kkt_;
  return end;
}

// The start point, nudged into the interior when a function is undefined at it.
bool Start::begin(StartEnd& end) {
  const auto& vars = view_.variables();
  std::string error, first;
  for (int attempt = 0; attempt < 3; ++attempt) {
    std::vector<double> x = x0_;
    for (int j = 0; j < view_.numVariables() && attempt > 0; ++j) {
      const double lo = vars[j].lower, hi = vars[j].upper;
      if (lo == hi || view_.isInteger(j)) continue;
      if (attempt == 1) {
        const double step = 1e-4 * scaleOf(x[j]);
        x[j] = finiteBound(hi) && x[j] + step > hi ? x[j] - step : x[j] + step;
      } else if (finiteBound(lo) && finiteBound(hi)) {
        x[j] = 0.5 * (lo + hi);
      }
      if (finiteBound(lo)) x[j] = std::max(x[j], lo);
      if (finiteBound(hi)) x[j] = std::min(x[j], hi);
    }
    Evaluation e;
    if (!view_.evaluate(x, false, e, error)) {
      if (attempt == 0) first = error;
      continue;
    }
    sub_ = std::make_unique<Subproblem>(view_, e, s_.elastic);
    if (!sub_->moveTo(x, cur_, error)) {
      if (attempt == 0) first = error;
      continue;
    }
    guarded_.assign(view_.numRows(), 0);
    for (int i = 0; i < view_.numRows(); ++i) guarded_[i] = !sub_->hasElastic(i);
    double gradient = 0.0;
    for (double g : cur_.gradient) gradient = std::max(gradient, std::fabs(g));
    penalty_ = s_.penalty > 0.0 ? s_.penalty : std::max(1.0, 10.0 * gradient);
    radius_ = eqpRadius_ = rec_.radius;
    noteSize();
    lower_.assign(view_.numVariables(), 0.0);
    upper_.assign(view_.numVariables(), 0.0);
    return true;
  }
  end = finish(Status::kFailed, "domain",
               "the functions cannot be evaluated at the start point or near it: " + first);
  return false;
}

void Start::setBounds(double radius) {
  const auto& vars = view_.variables();
  for (int j = 0; j < view_.numVariables(); ++j) {
    const double x = cur_.x[j];
    double lo = vars[j].lower, hi = vars[j].upper;
    // A variable that enters only linearly is exact in the linearization: the trust region
    // need not confine it. Once every variable is confined (see solve), the linear ones reach
    // kLinearReach times further, so that a model unbounded along them still runs off at
    // feasible points and is found so, rather than held where the box ends.
    if (integerReach_ > 0 && integersAlone_ && !view_.isInteger(j)) {
      lo = hi = x;
    } else if (confineAll_ || vars[j].nonlinear) {
      double r = radius * scaleOf(x) * (vars[j].nonlinear ? 1.0 : kLinearReach);
      double a = x - r, b = x + r;
      if (view_.isInteger(j)) {
        if (std::fabs(x - std::round(x)) <= 1e-9) {
          r = std::max(std::floor(r + 1e-9), static_cast<double>(integerReach_));
          a = std::round(x) - r;
          b = std::round(x) + r;
        } else {
          a = std::floor(a);
          b = std::ceil(b);
        }
      }
      lo = finiteBound(lo) ? std::max(lo, a) : a;
      hi = finiteBound(hi) ? std::min(hi, b) : b;
    }
    lower_[j] = lo;
    upper_[j] = hi;
  }
  sub_->setBounds(lower_, upper_);
}

bool Start::trustBinds(const std::vector<double>& v) const {
  const auto& vars = view_.variables();
  for (int j = 0; j < view_.numVariables(); ++j) {
    if (view_.isInteger(j)) continue;
    const double tol = kActiveTolerance * scaleOf(v[j]);
    if ((std::fabs(v[j] - lower_[j]) <= tol && lower_[j] != vars[j].lower) ||
        (std::fabs(v[j] - upper_[j]) <= tol && upper_[j] != vars[j].upper)) {
      return true;
    }
  }
  return false;
}

double Start::stepNorm(const std::vector<double>& d) const {
  double norm = 0.0;
  for (int j = 0; j < view_.numVariables(); ++j) {
    const bool nonlinear = view_.variables()[j].nonlinear;
    if (view_.isInteger(j) || !(confineAll_ || nonlinear)) continue;
    norm = std::max(norm, std::fabs(d[j]) / scaleOf(cur_.x[j]) / (nonlinear ? 1.0 : kLinearReach));
  }
  return norm;
}

// A subproblem's point inside the model's bounds, integer values exactly integer.
std::vector<double> Start::trialPoint(const std::vector<double>& v) const {
  const auto& vars = view_.variables();
  std::vector<double> x = v;
  for (int j = 0; j < view_.numVariables(); ++j) {
    if (view_.isInteger(j) && std::fabs(x[j] - std::round(x[j])) <= 1e-5) x[j] = std::round(x[j]);
    if (finiteBound(vars[j].lower)) x[j] = std::max(x[j], vars[j].lower);
    if (finiteBound(vars[j].upper)) x[j] = std::min(x[j], vars[j].upper);
  }
  return x;
}

Next Start::solve(LpResult& lp, StartEnd& end) {
  lp = sub_->solve(run_.solver, run_.summary);
  run_.result.lpSeconds += lp.report.seconds;
  ++iterationLps_;
  if (lp.report.hasIterations) iterationLpIterations_ += lp.report.lpIterations;
  if ((lp.ending == LpEnding::kNoSolution || lp.ending == LpEnding::kFailed) && outOfRange()) {
    end = finish(Status::kUnbounded, "",
                 "the objective passed " + shortNumber(kRangeObjective) +
                     " in size at feasible points, still falling, where its subproblems leave "
                     "the optimizer's range");
    return Next::kEnd;
  }
  int column = -1;
  if ((lp.ending == LpEnding::kNoSolution || lp.ending == LpEnding::kFailed) &&
      largestCoefficient(column) > kOptimizerRange) {
    // The optimizer refused the subproblem's data; a smaller radius would not change them.
    const double largest = largestCoefficient(column);
    end = finish(Status::kFailed, "range",
                 "the subproblem of major iteration " + std::to_string(major_) +
                     " has a coefficient beyond the optimizer's range of " +
                     shortNumber(kOptimizerRange) + " once the plug-in scales it by the size of " +
                     "its variable (" + shortNumber(largest) + ", of " +
                     view_.variables()[column].name + " at " + shortNumber(cur_.x[column]) + ")");
    return Next::kEnd;
  }
  switch (lp.ending) {
    case LpEnding::kSolved:
    case LpEnding::kLimit:
      failures_ = 0;
      return Next::kGoOn;
    case LpEnding::kStopped:
      run_.solverStopped = true;
      end = run_.outOfTime() ? finish(Status::kLimit, "time", "the time limit ended the run")
                             : finish(Status::kStopped, "interrupted", "stopped on request");
      return Next::kEnd;
    case LpEnding::kNoSolution:
      // Linear variables the trust region left free, with too low a penalty, can make the
      // subproblem unbounded: confine every variable and raise the penalty once.
      if (!confineAll_) {
        confineAll_ = true;
        penalty_ = std::min(kMaxPenalty, penalty_ * 10.0);
        return Next::kRetry;
      }
      run_.result.linearizationFailed = true;
      end = finish(Status::kFailed, "linearization",
                   "the subproblem of major iteration " + std::to_string(major_) +
                       " is infeasible or unbounded" +
                       (sub_->anyElastic() ? " although its rows are elastic"
                                           : " (elastic variables are off)") +
                       "; the plug-in wrote its report file in the log folder");
      return Next::kEnd;
    case LpEnding::kFailed:
      break;
  }
  // The plug-in gives no solution for a MIP whose relaxation is unbounded either.
  if (!confineAll_ && view_.numVariables() > 0 && !view_.continuous()) {
    confineAll_ = true;
    return Next::kRetry;
  }
  if (++failures_ < kFailuresInARow) {
    radius_ = std::max(kMinRadius, 0.5 * radius_);
    return Next::kRetry;
  }
  const IterationReport& r = lp.report;
  end = finish(Status::kFailed, "plug-in",
               "the plug-in ended " + std::to_string(kFailuresInARow) +
                   " subproblems in a row without a solution (last: outcome " +
                   (r.outcome == kOutcomeNotWritten ? std::string("not written")
                                                    : std::to_string(r.outcome)) +
                   ", STATUS " + (r.hasStatus ? std::to_string(r.status) : "not written") + ")");
  return Next::kEnd;
}

// The steering rules of Byrd, Nocedal and Waltz: when the subproblem leaves its linearization
// violated, a feasibility subproblem tells how much could be achieved, and the penalty rises
// until the step achieves a fair part of it.
Next Start::steer(LpResult& lp, double& linViol, double& pred, bool& stationaryInfeasible,
                  StartEnd& end) {
  const double epsLin = linearTolerance();
  if (!sub_->anyElastic() || linViol <= epsLin) return Next::kGoOn;
  const double v0 = cur_.violationSum;
  sub_->setFeasibilityMode();
  LpResult best;
  const Next next = solve(best, end);
  sub_->setPenalty(penalty_);
  if (next != Next::kGoOn) return next;
  std::vector<double> d(view_.numVariables());
  for (int j = 0; j < view_.numVariables(); ++j) d[j] = best.v[j] - cur_.x[j];
  const double least = view_.linearizedViolation(cur_, d);
  stationaryInfeasible = v0 - least <= std::max(epsLin, 1e-8 * v0);
  for (int attempt = 0; attempt < kSteerTries && penalty_ < kMaxPenalty; ++attempt) {
    const bool enough = least <= epsLin        ? linViol <= epsLin
                        : v0 - least <= epsLin ? true
                                               : v0 - linViol >= kSteerFraction * (v0 - least);
    const bool descent = pred >= kSteerFraction * penalty_ * (v0 - linViol);
    if (enough && descent) break;
    penalty_ = std::min(kMaxPenalty, penalty_ * 10.0);
    sub_->setPenalty(penalty_);
    const Next again = solve(lp, end);
    if (again != Next::kGoOn) return again;
    for (int j = 0; j < view_.numVariables(); ++j) d[j] = lp.v[j] - cur_.x[j];
    linViol = view_.linearizedViolation(cur_, d);
    double slope = 0.0;
    for (int j = 0; j < view_.numVariables(); ++j) slope += cur_.gradient[j] * d[j];
    pred = penalty_ * (v0 - linViol) - slope;
  }
  return Next::kGoOn;
}

// A penalty far above the multipliers makes every step pay for the least violation it causes:
// at a feasible point whose subproblem held its linearization, it comes down to ten times the
// largest multiplier, a few times per start (steering raises it again where needed).
void Start::relaxPenalty(const LpResult& lp, double linViol) {
  if (relaxations_ >= kPenaltyRelaxations || cur_.violationMax > s_.feasibilityTol ||
      linViol > linearTolerance()) {
    return;
  }
  double largest = 1.0;
  for (double y : lp.lambda) largest = std::max(largest, std::fabs(y));
  if (penalty_ > 100.0 * largest) {
    penalty_ = 10.0 * largest;
    ++relaxations_;
  }
}

// Below this the violation of the linearized rows is the rounding of their values.
double Start::linearTolerance() const {
  double size = 0.0;
  for (int i = 0; i < view_.numRows(); ++i) size += std::fabs(cur_.rows[i]);
  return 1e-3 * s_.feasibilityTol + 1e-14 * size;
}

void Start::measureKkt(const std::vector<std::vector<double>>& candidates) {
  kkt_ = kNaN;
  const auto consider = [&](std::vector<double>& lambda) {
    const KktResiduals r = kktResiduals(view_, cur_, lambda, s_.feasibilityTol, s_.optimalityTol);
    if (std::isnan(kkt_) || r.absolute < kkt_) {
      kkt_ = r.absolute;
      kktScaled_ = r.scaled;
      lambda_.swap(lambda);
    }
  };
  for (std::vector<double> lambda : candidates) {
    if (lambda.size() == static_cast<std::size_t>(view_.numRows())) consider(lambda);
  }
  if (stationary()) return;
  // The subproblem's multipliers carry the trust region's share of the gradient: the
  // least-squares multipliers of the active set are the better estimate there.
  const std::vector<int> rows = activeRows(view_, cur_, kActiveTolerance);
  const std::vector<char> fixed = variablesAtBounds(view_, cur_.x, 1e-9);
  // An iterative solution may stop well inside both stationarity tests: the plain one against
  // max(1, |∇φ|∞), and the scaled one, which weighs a variable's part by its size.
  double gradient = 1.0, size = 1.0;
  for (int j = 0; j < view_.numVariables(); ++j) {
    gradient = std::max(gradient, std::fabs(cur_.gradient[j]));
    size = std::max(size, std::fabs(cur_.x[j]));
  }
  const double enough = 1e-2 * s_.optimalityTol * gradient * std::min(1.0, 1e4 / size);
  std::vector<double> ls = leastSquaresMultipliers(view_, cur_, rows, fixed, s_.feasibilityTol,
                                                   s_.optimalityTol, enough, leastSquares_);
  leastSquares_ = ls;
  consider(ls);
}

bool Start::stationary() const {
  return !std::isnan(kkt_) && kkt_ <= s_.optimalityTol &&
         kktScaled_ <= kScaledKktFactor * s_.optimalityTol;
}

bool Start::accept(const std::vector<double>& x) {
  Evaluation e;
  std::string error;
  if (!sub_->moveTo(x, e, error)) return false;
  cur_ = std::move(e);
  noteSize();
  return true;
}

// Every integer variable within the feasibility tolerance of a whole number.
bool Start::integersWhole() const {
  for (int j = 0; j < view_.numVariables(); ++j) {
    if (view_.isInteger(j) && std::fabs(cur_.x[j] - std::round(cur_.x[j])) > s_.feasibilityTol) {
      return false;
    }
  }
  return true;
}

void Start::noteSize() {
  if (cur_.violationMax > s_.feasibilityTol) return;
  double largest = 1.0;
  for (double x : cur_.x) largest = std::max(largest, std::fabs(x));
  sizes_.emplace_back(std::log10(largest), cur_.phi);
}

void Start::record(bool accepted, const char* step, double radius) {
  IterationRecord r;
  r.start = rec_.start;
  r.major = major_;
  r.objective = view_.sigma() * cur_.phi;
  r.violation = cur_.violationMax;
  r.kkt = kkt_;
  r.radius = radius;
  r.penalty = penalty_;
  r.accepted = accepted;
  r.step = step;
  r.lps = iterationLps_;
  r.lpIterations = iterationLpIterations_;
  r.seconds = run_.elapsed();
  rec_.majors = major_;
  rec_.lps += iterationLps_;
  rec_.lpIterations += iterationLpIterations_;
  run_.result.history.push_back(r);
  if (run_.hooks.onIteration) run_.hooks.onIteration(r);
}

// The end phase's step, backtracked: the full step and its second-order correction, then
// shorter steps. Takes it in place of `chosen` when it is acceptable and better. False when
// the step's model promised no decrease.
bool Start::tryEndPhase(const EqualityStep& q, double merit, double predTol,
                        std::vector<double>& chosen, double& chosenMerit, const char*& kind,
                        std::vector<double>& chosenLambda) {
  const int n = view_.numVariables();
  bool tried = false;
  std::string error;
  for (double alpha = 1.0; alpha >= 0.2; alpha *= 0.5) {
    const double pred = q.predictedDecrease(view_, cur_, penalty_, alpha);
    if (pred <= predTol) {
      // Too small a change for the merit function to show: the Newton step is taken when it
      // makes the point more nearly stationary and no less feasible.
      if (alpha == 1.0 &&
          tinyNewtonStep(q, merit, predTol, chosen, chosenMerit, kind, chosenLambda)) {
        tried = true;
      }
      break;
    }
    tried = true;
    std::vector<double> x(n);
    for (int j = 0; j < n; ++j) x[j] = cur_.x[j] + alpha * q.step()[j];
    x = trialPoint(x);
    Evaluation trial;
    if (!view_.evaluate(x, false, trial, error)) continue;
    double m = view_.merit(trial, penalty_);
    const char* what = "eqp";
    if (alpha == 1.0 && (merit - m) / pred < kEqpAcceptRatio) {
      // The second-order correction, where the rows' curvature spoiled the step.
      std::vector<double> xs;
      Evaluation corrected;
      if (q.correction(view_, trial, xs) && view_.evaluate(xs, false, corrected, error) &&
          view_.merit(corrected, penalty_) < m) {
        x = xs;
        m = view_.merit(corrected, penalty_);
        what = "soc";
      }
    }
    if ((merit - m) / pred >= kEqpAcceptRatio) {
      if (m < chosenMerit) {
        chosen = x;
        chosenMerit = m;
        kind = what;
        chosenLambda = q.multipliers();
      }
      break;
    }
  }
  return tried;
}

bool Start::tinyNewtonStep(const EqualityStep& q, double merit, double predTol,
                           std::vector<double>& chosen, double& chosenMerit, const char*& kind,
                           std::vector<double>& chosenLambda) {
  if (std::isnan(kkt_) || stationary() || !chosen.empty()) return false;
  const int n = view_.numVariables();
  std::vector<double> x(n);
  for (int j = 0; j < n; ++j) x[j] = cur_.x[j] + q.step()[j];
  x = trialPoint(x);
  Evaluation trial;
  std::string error;
  if (!view_.evaluate(x, true, trial, error)) return false;
  const double m = view_.merit(trial, penalty_);
  if (m > merit + 10.0 * predTol ||
      trial.violationMax > std::max(cur_.violationMax, 0.1 * s_.feasibilityTol)) {
    return false;
  }
  if (kktResiduals(view_, trial, q.multipliers(), s_.feasibilityTol, s_.optimalityTol).absolute >=
      0.5 * kkt_) {
    return false;
  }
  chosen = x;
  chosenMerit = m;
  kind = "eqp";
  chosenLambda = q.multipliers();
  return true;
}

// A start point where the first subproblem predicts nothing may be one where the functions'
// gradients vanish (x² or x y at 0, where variables without a start value begin): a maximum
// or a saddle of the objective or of the violation as often as a minimum. Once per start,
// before any step, the nonlinear continuous variables move by 1e-4 of their scale, in
// alternating directions so that a symmetric start leaves its line of symmetry, and the run
// goes on; at a minimum it comes back. The nonlinear integer variables cannot move by less
// than 1, and their linearization says nothing there either (x y >= 1 over binaries at 0):
// moves by 1 within their bounds (all up, all down, alternating, and one at a time) are
// tried, and the one of least merit is taken with the continuous move when it lowers the
// merit function. False when nothing moved.
bool Start::nudge() {
  if (moved_) return false;
  moved_ = true;
  const auto& vars = view_.variables();
  const int n = view_.numVariables();
  std::vector<double> x = cur_.x;
  bool integers = false;
  int moving = 0;
  for (int j = 0; j < n; ++j) {
    const double lo = vars[j].lower, hi = vars[j].upper;
    if (!vars[j].nonlinear || lo == hi) continue;
    if (view_.isInteger(j)) {
      integers = true;
      continue;
    }
    const double step = (moving++ % 2 == 0 ? 1e-4 : -1e-4) * scaleOf(x[j]);
    const bool blocked =
        (finiteBound(hi) && x[j] + step > hi) || (finiteBound(lo) && x[j] + step < lo);
    x[j] = blocked ? x[j] - step : x[j] + step;
    if (finiteBound(lo)) x[j] = std::max(x[j], lo);
    if (finiteBound(hi)) x[j] = std::min(x[j], hi);
  }
  if (integers) {
    const double here = view_.merit(cur_, penalty_);
    std::vector<double> y = integerMove(
        x, [&](const Evaluation& t) { return view_.merit(t, penalty_); },
        here - 1e-13 * scaleOf(here));
    if (!y.empty()) x = std::move(y);
  }
  return x != cur_.x && accept(x);
}

// Moves of the nonlinear integer variables by 1 from x within their bounds: all up, all down,
// alternating, and (for at most kMaxEndPhaseSize of them) each one alone each way, a move
// that a bound blocks turned round. The point of least `measure` below `below`, or none.
std::vector<double> Start::integerMove(const std::vector<double>& x,
                                       const std::function<double(const Evaluation&)>& measure,
                                       double below) const {
  const auto& vars = view_.variables();
  std::vector<int> integers;
  for (int j = 0; j < view_.numVariables(); ++j) {
    if (view_.isInteger(j) && vars[j].nonlinear && vars[j].lower != vars[j].upper) {
      integers.push_back(j);
    }
  }
  std::vector<double> best;
  double least = below;
  std::string error;
  const auto inside = [&](int j, double value) {
    return !(finiteBound(vars[j].upper) && value > vars[j].upper) &&
           !(finiteBound(vars[j].lower) && value < vars[j].lower);
  };
  // +1 or -1 per integer; 0 leaves it.
  const auto tryMove = [&](const std::vector<int>& signs) {
    std::vector<double> y = x;
    for (std::size_t k = 0; k < integers.size(); ++k) {
      const int j = integers[k];
      if (inside(j, y[j] + signs[k])) {
        y[j] += signs[k];
      } else if (inside(j, y[j] - signs[k])) {
        y[j] -= signs[k];
      }
    }
    Evaluation trial;
    if (y == x || !view_.evaluate(y, false, trial, error)) return;
    const double m = measure(trial);
    if (m < least) {
      least = m;
      best = std::move(y);
    }
  };
  const int count = static_cast<int>(integers.size());
  std::vector<int> signs(count);
  for (const int pattern : {1, -1, 0}) {
    for (int k = 0; k < count; ++k) signs[k] = pattern != 0 ? pattern : (k % 2 == 0 ? 1 : -1);
    tryMove(signs);
  }
  if (count <= kMaxEndPhaseSize) {
    for (int k = 0; k < count; ++k) {
      for (const int sign : {1, -1}) {
        std::fill(signs.begin(), signs.end(), 0);
        signs[k] = sign;
        tryMove(signs);
      }
    }
  }
  return best;
}

// The feasibility subproblem linearizes the rows, and where their gradients along the
// integers vanish (x y >= 1 over binaries at 0) it sees no move of them that helps. Before a
// start ends infeasible, the moves of integerMove are judged on the rows themselves: one that
// lowers the violation is taken and the run goes on (once per point).
bool Start::escapeByIntegers() {
  if (view_.continuous() || cur_.x == infeasibleChecked_) return false;
  infeasibleChecked_ = cur_.x;
  const std::vector<double> y = integerMove(
      cur_.x, [](const Evaluation& t) { return t.violationSum; },
      cur_.violationSum - linearTolerance());
  return !y.empty() && accept(y);
}

// Below a radius of 1 the integers are fixed, and "no subproblem within the final trust region
// improved the point" would say nothing of them. Before a start with integer variables ends
// locally optimal, the next subproblem lets every integer move by 1 from this point (the
// continuous variables within the radius); the start ends when that one finds nothing
// either. False when there is nothing to check: no integers, this point checked already, or
// the subproblem just solved from it let every integer move.
bool Start::checkIntegers(double radiusUsed) {
  if (view_.continuous()) return false;
  if (cur_.x == checkedPoint_) {
    // The check found no step to take; one whose continuous variables had to move with it may
    // have left a function's domain (x log x at x = 0) and said nothing of the integers. A
    // second check lets the integers alone move by 1.
    if (integersAlone_) return false;
    integersAlone_ = true;
    integerReach_ = 1;
    return true;
  }
  const auto& vars = view_.variables();
  bool fixed = false;
  for (int j = 0; j < view_.numVariables() && !fixed; ++j) {
    fixed = view_.isInteger(j) && vars[j].lower != vars[j].upper &&
            std::floor(radiusUsed * scaleOf(cur_.x[j]) + 1e-9) < 1.0;
  }
  if (!fixed) return false;
  integerReach_ = 1;
  integersAlone_ = false;
  checkedPoint_ = cur_.x;
  return true;
}

// The tests of a locally optimal point are of the first order: x³ at 0 and -x² at 0 pass
// them, and so does a saddle of the objective on the rows. Before a start ends there, moves
// along single variables and a direction of negative curvature on the rows get their chance
// to lower the merit function; true when one did and the run goes on.
bool Start::probe(double merit, double predTol) {
  return probeCoordinates(merit, predTol) || followCurvature(merit, predTol) ||
         probeIntegers(merit, predTol);
}

// The subproblems see the integers through the linearization, which says nothing where the
// gradients along them vanish (-x y over binaries at 0): before a start ends at a point, the
// moves of integerMove are judged on the merit function, and one that lowers it is taken
// (once per point).
bool Start::probeIntegers(double merit, double predTol) {
  if (view_.continuous() || cur_.x == integersProbed_) return false;
  integersProbed_ = cur_.x;
  const std::vector<double> y = integerMove(
      cur_.x, [&](const Evaluation& t) { return view_.merit(t, penalty_); }, merit - predTol);
  return !y.empty() && accept(y);
}

// The first time a start would end at a first-order point, each nonlinear continuous variable
// is moved on its own by a short step (1e-3 of its scale) each way within its bounds; the move
// that lowers the merit function most, above its rounding, is taken (once per start: at a
// degenerate point such moves can shave the violation's last digits for ever). A row the move
// leaves costs the penalty, so this finds maxima and inflections along the variables that the
// rows leave free, not saddles of the rows. Two evaluations per nonlinear continuous
// variable: made while they touch at most kCoordinateWork entries of the model in all (every
// model of up to 300 variables, and sparse ones of a few thousand).
bool Start::probeCoordinates(double merit, double predTol) {
  const auto& vars = view_.variables();
  const int n = view_.numVariables();
  if (probed_) return false;
  int moving = 0;
  for (int j = 0; j < n; ++j) {
    moving += vars[j].nonlinear && vars[j].lower != vars[j].upper && !view_.isInteger(j);
  }
  const double evaluation = static_cast<double>(n) + view_.numRows() + view_.pattern().entries() +
                            view_.problem().objectivePattern().size();
  if (n > kMaxEndPhaseSize && 2.0 * moving * evaluation > kCoordinateWork) return false;
  probed_ = true;
  std::vector<double> best;
  double bestMerit = merit - predTol;
  std::string error;
  for (int j = 0; j < n; ++j) {
    if (!vars[j].nonlinear || vars[j].lower == vars[j].upper || view_.isInteger(j)) continue;
    for (const double sign : {-1.0, 1.0}) {
      std::vector<double> x = cur_.x;
      x[j] += sign * kSmallStep * scaleOf(x[j]);
      if ((finiteBound(vars[j].lower) && x[j] < vars[j].lower) ||
          (finiteBound(vars[j].upper) && x[j] > vars[j].upper)) {
        continue;
      }
      Evaluation trial;
      if (!view_.evaluate(x, false, trial, error)) continue;
      const double m = view_.merit(trial, penalty_);
      if (m < bestMerit) {
        bestMerit = m;
        best = std::move(x);
      }
    }
  }
  return !best.empty() && accept(best);
}

// A saddle that the rows' own steps reach passes every first-order test, and moves along
// single variables leave the rows. The Hessian of the Lagrangian on the null space of the
// active rows' and bounds' gradients tells: a direction of negative curvature there is
// followed, each way and at relative lengths from 1 down to 1e-4, each trial also with the
// least correction that puts the active rows back on their bounds (the rows curve too); the
// point of lowest merit below this one's, above its rounding, is taken and the run goes on.
// Guarded rows (linear, without elastic variables) must stay satisfied. Dense models only.
bool Start::followCurvature(double merit, double predTol) {
  if (curvatureMoves_ >= kCurvatureMoves || !cur_.hasDerivatives) return false;
  NegativeCurvature nc;
  if (!nc.find(view_, cur_, lambda_, std::max(kActiveTolerance, s_.feasibilityTol),
               kMaxEndPhaseSize)) {
    return false;
  }
  const int n = view_.numVariables();
  std::vector<double> best;
  double bestMerit = merit - predTol, bestLength = 0.0;
  std::string error;
  const auto keepsGuarded = [&](const Evaluation& t) {
    for (int i = 0; i < view_.numRows(); ++i) {
      if (guarded_[i] && view_.violation(i, t.rows[i]) > view_.violation(i, cur_.rows[i]) &&
          view_.violation(i, t.rows[i]) > 1e-3 * s_.feasibilityTol) {
        return false;
      }
    }
    return true;
  };
  const auto consider = [&](const std::vector<double>& x, const Evaluation& trial, double length) {
    const double m = view_.merit(trial, penalty_);
    if (m < bestMerit && keepsGuarded(trial)) {
      bestMerit = m;
      best = x;
      bestLength = length;
    }
  };
  double length = 1.0;
  for (int tenth = 0; tenth <= 4 && best.empty(); ++tenth, length *= 0.1) {
    // The longest length that gains is the one to take: shorter ones gain less along a
    // direction of negative curvature.
    for (const double sign : {1.0, -1.0}) {
      std::vector<double> x(n);
      for (int j = 0; j < n; ++j) x[j] = cur_.x[j] + sign * length * nc.direction()[j];
      x = trialPoint(x);
      Evaluation trial, corrected;
      if (!view_.evaluate(x, false, trial, error)) continue;
      consider(x, trial, length);
      std::vector<double> c = nc.correction(view_, trial);
      for (int j = 0; j < n; ++j) c[j] += x[j];
      const std::vector<double> xc = trialPoint(c);
      if (view_.evaluate(xc, false, corrected, error)) consider(xc, corrected, length);
    }
  }
  if (best.empty() || !accept(best)) return false;
  ++curvatureMoves_;
  // The subproblems go on from there at the length that served.
  radius_ = std::max(radius_, bestLength);
  eqpRadius_ = std::max(eqpRadius_, bestLength);
  polishes_ = 0;
  return true;
}

// One major iteration; false when the start ends (with `end` filled).
bool Start::iterate(StartEnd& end) {
  const int n = view_.numVariables();
  iterationLps_ = iterationLpIterations_ = 0;
  const double radiusUsed = radius_;
  setBounds(radius_);
  integerReach_ = 0;
  sub_->setPenalty(penalty_);
  LpResult lp;
  Next next = solve(lp, end);
  if (next == Next::kEnd) {
    // The iteration that ended the start counts, as the message that names it says.
    record(false, "lp", radiusUsed);
    return false;
  }
  if (next == Next::kRetry) {
    record(false, "lp", radiusUsed);
    return true;
  }
  std::vector<double> d(n);
  for (int j = 0; j < n; ++j) d[j] = lp.v[j] - cur_.x[j];
  double linViol = view_.linearizedViolation(cur_, d);
  double slope = 0.0;
  for (int j = 0; j < n; ++j) slope += cur_.gradient[j] * d[j];
  double pred = penalty_ * (cur_.violationSum - linViol) - slope;
  bool stationaryInfeasible = !sub_->anyElastic();
  next = steer(lp, linViol, pred, stationaryInfeasible, end);
  if (next == Next::kEnd) {
    record(false, "lp", radiusUsed);
    return false;
  }
  if (next == Next::kRetry) {
    record(false, "lp", radiusUsed);
    return true;
  }
  for (int j = 0; j < n; ++j) d[j] = lp.v[j] - cur_.x[j];

  const double merit = view_.merit(cur_, penalty_);
  // Above the rounding of the merit function's value.
  const double predTol = 1e-13 * scaleOf(merit);
  const bool feasible = cur_.violationMax <= s_.feasibilityTol;
  if (pred <= predTol) {
    // No step improves the model of the merit function: a stationary point of it.
    if (feasible) {
      measureKkt({lp.lambda, lambda_});
      if (stationary()) {
        record(false, "lp", radiusUsed);
        // A start point may give the integers fractions, and such a point is no solution
        // however stationary: the run goes on from the subproblem's point, where they are whole.
        if (!integersWhole() && accept(trialPoint(lp.v))) return true;
        if (nudge() || checkIntegers(radiusUsed) || probe(merit, predTol)) return true;
        end = finish(Status::kLocallyOptimal, "", "");
        return false;
      }
    } else if (stationaryInfeasible) {
      record(false, "lp", radiusUsed);
      if (nudge() || escapeByIntegers()) return true;
      end = finish(Status::kInfeasible, "violation",
                   "no step reduces the violation here: a local minimum of the violation, "
                   "largest " +
                       shortNumber(cur_.violationMax));
      return false;
    } else {
      penalty_ = std::min(kMaxPenalty, penalty_ * 10.0);
    }
  }

  // The subproblem's step, and near a non-vertex point the end phase's.
  const char* kind = "lp";
  std::vector<double> chosen;
  double chosenMerit = std::numeric_limits<double>::infinity();
  double lpRatio = -std::numeric_limits<double>::infinity();
  std::vector<double> chosenLambda = lp.lambda;
  Evaluation trial;
  std::string error;
  const std::vector<double> xl = trialPoint(lp.v);
  if (pred > predTol && view_.evaluate(xl, false, trial, error)) {
    const double m = view_.merit(trial, penalty_);
    lpRatio = (merit - m) / pred;
    if (lpRatio >= kAcceptRatio) {
      chosen = xl;
      chosenMerit = m;
    }
  }
  bool eqpTried = false;
  // Near a point that is not a vertex the subproblem's step ends on the trust region, or it
  // serves badly (the point is nearly stationary, and the step noise).
  if (s_.endPhase && (trustBinds(lp.v) || lpRatio < kGoodRatio)) {
    // A bound or row that blocks a step joins the active set, and the steps are tried again.
    EqualityStep q;
    std::string why;
    for (int hold = 0; hold < kEndPhaseHolds; ++hold) {
      if (!q.build(view_, cur_, lp.v, lp.lambda, guarded_, kActiveTolerance, why)) break;
      bool blocked = false;
      // The Newton step, and one within the end phase's radius.
      for (const double radius :
           {std::numeric_limits<double>::infinity(), std::max(eqpRadius_, radius_)}) {
        if (!q.solve(view_, radius, why)) {
          blocked = blocked || q.holdBlocker(view_);
          continue;
        }
        // Each acceptable step competes with the others on the merit function.
        eqpTried =
            tryEndPhase(q, merit, predTol, chosen, chosenMerit, kind, chosenLambda) || eqpTried;
      }
      if (!blocked || std::string(kind) != "lp") break;
    }
  }
  if (eqpTried) {
    eqpRadius_ = std::string(kind) == "lp" ? std::max(kMinRadius, 0.5 * eqpRadius_)
                                           : std::min(kMaxRadius, 2.0 * eqpRadius_);
  }

  // The trust region follows the subproblem's own step.
  const double norm = stepNorm(d);
  if (lpRatio < kAcceptRatio) {
    radius_ = 0.5 * (norm > 0.0 ? std::min(radius_, norm) : radius_);
  } else if (lpRatio < kPoorRatio) {
    radius_ *= 0.5;
  } else if (lpRatio >= kGoodRatio && norm >= 0.9 * radiusUsed) {
    radius_ = std::min(kMaxRadius, 2.0 * radius_);
  }

  const std::vector<double> from = cur_.x;
  const double previousPhi = cur_.phi;
  bool taken = !chosen.empty() && accept(chosen);
  if (!taken && std::string(kind) != "lp" && lpRatio >= kAcceptRatio) {
    // The end phase's point has values but no derivatives (the slope of sqrt at 0, where a
    // bound cut its step back): the subproblem's own step, acceptable, is taken instead, or
    // the same end-phase step comes back in every major iteration.
    chosen = xl;
    kind = "lp";
    chosenLambda = lp.lambda;
    eqpRadius_ = std::max(kMinRadius, 0.25 * eqpRadius_);  // it was doubled for that step
    taken = accept(chosen);
  }
  double takenNorm = 0.0;
  bool integersMoved = false;
  if (!chosen.empty()) {
    std::vector<double> step(n);
    for (int j = 0; j < n; ++j) {
      step[j] = chosen[j] - from[j];
      integersMoved = integersMoved || (view_.isInteger(j) && step[j] != 0.0);
    }
    takenNorm = stepNorm(step);
  }
  if (taken && std::string(kind) != "lp") {
    // The subproblems may go as far as the end phase went.
    radius_ = std::max(radius_, takenNorm);
  }
  if (!taken) {
    fallingFeasible_ = false;
    if (!chosen.empty()) {
      // The step's values were fine, its derivatives not: rejected like any other step, or
      // the next subproblem proposes it again.
      radius_ = 0.5 * std::min(radiusUsed, takenNorm > 0.0 ? takenNorm : radiusUsed);
    }
    record(false, eqpTried ? "eqp" : "lp", radiusUsed);
    // A polishing step that fails leaves a point that met the tolerances.
    if (polishes_ > 0 && feasible && stationary()) {
      if (checkIntegers(radiusUsed) || probe(merit, predTol)) return true;
      end = finish(Status::kLocallyOptimal, "", "");
      return false;
    }
    if (radius_ < kMinRadius) {
      end = finish(Status::kLimit, "trust region",
                   std::string("no further progress: the trust region fell below ") +
                       shortNumber(kMinRadius) +
                       (feasible ? " at a feasible point" : " at an infeasible point"));
      return false;
    }
    return true;
  }
  moved_ = true;
  measureKkt({lp.lambda, chosenLambda});
  relaxPenalty(lp, linViol);
  record(true, kind, radiusUsed);
  fallingFeasible_ = cur_.violationMax <= s_.feasibilityTol && cur_.phi < previousPhi;
  if (cur_.violationMax <= s_.feasibilityTol) {
    // A long last step says the iterates still travel (a run off to infinity can have
    // multipliers, and so a residual, that vanish): the next subproblem decides. So does a
    // step that changed an integer: the residual counts the integers as fixed and the
    // step's length leaves them out, and the run may be travelling along them.
    if (stationary() && takenNorm <= kSmallStep && !integersMoved) {
      // Near such a point the steps converge fast: a few more take the violation well below
      // the tolerance, and the objective with it to its value at the solution.
      if (cur_.violationMax > kPolishTarget * s_.feasibilityTol && polishes_ < kPolishSteps) {
        ++polishes_;
        return true;
      }
      // The subproblem just solved started from the point before.
      if (checkIntegers(0.0)) return true;
      const double here = view_.merit(cur_, penalty_);
      if (probe(here, 1e-13 * scaleOf(here))) return true;
      end = finish(Status::kLocallyOptimal, "", "");
      return false;
    }
    if (cur_.phi <= -kUnboundedObjective && cur_.phi < previousPhi) {
      end = finish(Status::kUnbounded, "",
                   "the objective passed " + shortNumber(kUnboundedObjective) +
                       " in size at feasible points, still falling");
      return false;
    }
    double largest = 0.0;
    for (double x : cur_.x) largest = std::max(largest, std::fabs(x));
    if (largest >= kUnbounded && cur_.phi < previousPhi) {
      end = runOff(largest);
      return false;
    }
  }
  return true;
}

// The objective where the largest variable first reached 10^level at a feasible point,
// interpolated in the logarithm of that size; NaN when the run began beyond it.
double Start::objectiveAtSize(double level) const {
  for (std::size_t k = 1; k < sizes_.size(); ++k) {
    const double a = sizes_[k - 1].first, b = sizes_[k].first;
    if (a < level && b >= level) {
      const double fa = sizes_[k - 1].second, fb = sizes_[k].second;
      return fa + (fb - fa) * (level - a) / (b - a);
    }
  }
  return kNaN;
}

// A variable passed kUnbounded at feasible points of a falling objective. The objective falls
// without bound when it falls by as much over the last tenfold growth of the largest variable
// as over the one before (-x by ten times more, -log x by as much); when the fall shrinks (1/x,
// by ten times) it levels off, and the run has found no least value but no run to minus
// infinity either.
StartEnd Start::runOff(double largest) {
  const double level = std::log10(largest);
  const double before = objectiveAtSize(level - 2.0) - objectiveAtSize(level - 1.0);
  const double last = objectiveAtSize(level - 1.0) - cur_.phi;
  if (std::isnan(before) || std::isnan(last) || (last > 0.0 && last >= kSteadyFall * before)) {
    return finish(Status::kUnbounded, "",
                  "a variable passed " + shortNumber(kUnbounded) +
                      " at feasible points of a falling objective");
  }
  return finish(Status::kLimit, "run-off",
                "a variable passed " + shortNumber(kUnbounded) +
                    " at feasible points while the objective levelled off: it fell by " +
                    shortNumber(last) + " over the last tenfold growth of the largest variable, " +
                    shortNumber(before) +
                    " over the one before; the objective has no least value along this run");
}

StartEnd Start::go() {
  StartEnd end;
  if (!begin(end)) return end;
  // Without an objective any point within the tolerance is a solution, the start point too
  // when its integers are whole; the multipliers of a constant objective are 0.
  const auto solved = [&] {
    if (!view_.feasibilityOnly() || cur_.violationMax > s_.feasibilityTol) return false;
    if (!integersWhole()) return false;
    lambda_.assign(view_.numRows(), 0.0);
    kkt_ = 0.0;
    return true;
  };
  for (major_ = 1; major_ <= s_.maxMajor; ++major_) {
    if (solved()) return finish(Status::kFeasible, "", "");
    if (run_.interrupted()) return finish(Status::kStopped, "interrupted", "stopped on request");
    if (run_.outOfTime()) return finish(Status::kLimit, "time", "the time limit ended the run");
    if (!iterate(end)) return end;
  }
  if (solved()) return finish(Status::kFeasible, "", "");
  major_ = s_.maxMajor;
  return finish(Status::kLimit, "iterations",
                "the limit of " + std::to_string(s_.maxMajor) +
                    (s_.maxMajor == 1 ? " major iteration" : " major iterations"));
}

bool feasibleEnd(const StartEnd& e, double tolerance) {
  return e.hasPoint && e.point.violationMax <= tolerance;
}

// Feasible before infeasible, then the lower objective, then a locally optimal end.
bool better(const StartEnd& a, const StartEnd& b, double tolerance) {
  if (!a.hasPoint || !b.hasPoint) return a.hasPoint;
  const bool fa = feasibleEnd(a, tolerance), fb = feasibleEnd(b, tolerance);
  if (fa != fb) return fa;
  if (!fa) return a.point.violationMax < b.point.violationMax;
  // A slightly lower objective bought with a far larger violation (a degenerate row, where a
  // violation v moves the objective by about the square root of v) is not the better point.
  const double va = a.point.violationMax, vb = b.point.violationMax;
  const double near = 1e-4 * scaleOf(b.point.phi), small = kPolishTarget * tolerance;
  if (va > small && va > 100.0 * vb && a.point.phi > b.point.phi - near) return false;
  if (vb > small && vb > 100.0 * va && b.point.phi > a.point.phi - near) return true;
  const double tie = 1e-9 * scaleOf(b.point.phi);
  if (a.point.phi < b.point.phi - tie) return true;
  if (a.point.phi > b.point.phi + tie) return false;
  return a.status == Status::kLocallyOptimal && b.status != Status::kLocallyOptimal;
}

// The first bound pair that admits no value, as "name: why"; empty when there is none. The
// plug-in refuses every subproblem of such a model, and no point within its bounds exists.
std::string emptyBounds(const ProblemView& view) {
  const auto bounds = [](double lo, double hi) {
    return " (" + shortNumber(lo) + " to " + shortNumber(hi) + ")";
  };
  for (const NlVariable& v : view.variables()) {
    if (v.lower > v.upper) {
      return v.name + ": its lower bound is above its upper" + bounds(v.lower, v.upper);
    }
    const bool integer = v.type == RT_VAR_INTEGER || v.type == RT_VAR_BINARY;
    if (integer && std::ceil(v.lower - 1e-9) > std::floor(v.upper + 1e-9)) {
      return v.name + ": an integer variable with no whole number within its bounds" +
             bounds(v.lower, v.upper);
    }
  }
  for (const NlRow& r : view.rows()) {
    if (r.lower > r.upper) {
      return r.name + ": its lower bound is above its upper" + bounds(r.lower, r.upper);
    }
  }
  return "";
}

}  // namespace

Result solve(NonlinearProblem& problem, RTMILSolver& solver, const Settings& settings,
             const Hooks& hooks) {
  Result result;
  const ProblemView view(problem);
  const std::string empty = emptyBounds(view);
  if (!empty.empty()) {
    result.status = Status::kInfeasible;
    result.reason = "bounds";
    result.message = "no point satisfies the bounds: " + empty;
    return result;
  }
  rt_cvgsum_t* summary = rtocvgsum_create();
  solver.setConvergenceSummary(summary);
  solver.preSolve();
  Run run{view, solver, summary, settings, hooks, result};

  const std::vector<double> given = givenStart(view);
  StartGenerator generator(settings.seed);
  const int planned = settings.starts > 0 ? settings.starts : kAutoStarts;
  const double budget =
      settings.starts > 0 ? settings.timeLimit : std::min(settings.timeLimit, kAutoSeconds);
  double longest = 0.0;
  StartEnd best;
  // A stop or the time limit that ended a start, or the run between starts: the run ends so,
  // whatever the best start's own ending was.
  StartEnd cut;
  bool wasCut = false;
  for (int s = 1; s <= planned; ++s) {
    if (s > 1 && run.interrupted()) {
      cut.status = Status::kStopped;
      cut.reason = "interrupted";
      cut.message = "stopped on request";
      wasCut = true;
      break;
    }
    if (s > 1 && (run.solverStopped || run.elapsed() + longest > budget)) break;
    StartRecord record;
    record.start = s;
    std::vector<double> x0 = given;
    record.radius = settings.trustRegion;
    if (s == 1) {
      record.origin = "given";
    } else if (s <= 3) {
      // The given point with a smaller, then a larger first radius: the first steps decide
      // which basin a nonconvex model's run ends in.
      record.radius = s == 2 ? settings.trustRegion / 10.0 : settings.trustRegion * 10.0;
      record.origin = "given";
    } else {
      x0 = generator.perturbed(view, given);
      record.origin = "perturbed";
    }
    if (hooks.onStartBegin) hooks.onStartBegin(record);
    const double began = run.elapsed();
    StartEnd end = Start(run, record, x0).go();
    record.seconds = run.elapsed() - began;
    longest = std::max(longest, record.seconds);
    record.status = end.status;
    record.message = end.message;
    record.hasPoint = end.hasPoint;
    if (end.hasPoint) {
      record.objective = view.sigma() * end.point.phi;
      record.violation = end.point.violationMax;
    }
    record.kkt = end.kkt;
    result.starts.push_back(record);
    if (hooks.onStartEnd) hooks.onStartEnd(record);
    if (end.status == Status::kStopped || (end.status == Status::kLimit && end.reason == "time")) {
      cut.status = end.status;
      cut.reason = end.reason;
      cut.message = end.message;
      wasCut = true;
    }
    const bool solved = end.status == Status::kFeasible;
    if (result.bestStart == 0 || better(end, best, settings.feasibilityTol)) {
      best = std::move(end);
      result.bestStart = s;
    }
    // No start finds a better point of a feasibility problem.
    if (solved) break;
    if (result.starts.back().status == Status::kStopped ||
        (result.starts.back().status == Status::kLimit && run.outOfTime())) {
      break;
    }
  }
  solver.postSolve();
  solver.setSosProvider(nullptr);
  solver.setConvergenceSummary(nullptr);
  rtocvgsum_free(summary);

  result.status = best.status;
  result.reason = best.reason;
  result.hasPoint = best.hasPoint;
  for (const StartRecord& r : result.starts) {
    result.majors += r.majors;
    result.lps += r.lps;
    result.lpIterations += r.lpIterations;
  }
  if (best.hasPoint) {
    const Evaluation& p = best.point;
    result.x = p.x;
    result.rowValues = p.rows;
    result.objective = view.sigma() * p.phi;
    result.violation = p.violationMax;
    result.kkt = best.kkt;
    std::vector<double> lambda = best.lambda;
    lambda.resize(view.numRows(), 0.0);
    result.multipliers.resize(view.numRows());
    for (int i = 0; i < view.numRows(); ++i) result.multipliers[i] = view.sigma() * lambda[i];
    result.reducedCosts.assign(view.numVariables(), 0.0);
    if (p.hasDerivatives) {
      const std::vector<double> r = view.lagrangianGradient(p, lambda);
      for (int j = 0; j < view.numVariables(); ++j) result.reducedCosts[j] = view.sigma() * r[j];
    }
  }
  result.message = best.message;
  if (wasCut && (best.status != cut.status || best.reason != cut.reason) &&
      best.status != Status::kUnbounded) {
    // The run did not finish: the best point's own ending goes into the message.
    result.status = cut.status;
    result.reason = cut.reason;
    result.message = cut.message + "; the best point, from start " +
                     std::to_string(result.bestStart) + ", ended " + statusWord(best.status) +
                     (best.message.empty() ? "" : " (" + best.message + ")");
  }
  result.seconds = run.elapsed();
  return result;
}

}  // namespace refhost::slp
