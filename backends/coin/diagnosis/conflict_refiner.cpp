// A minimal infeasible subsystem of rows and column bounds, by a deletion filter.
//
// The filter relaxes one constraint at a time on a copy of the model and solves again: if the
// rest is still infeasible the constraint stays out, else it goes back in and is a member. A
// constraint kept that way is needed by every smaller set the filter can reach later, so the
// set it ends with is minimal. Rows go first, then column bounds.
//
// The copy has a zero objective: only feasibility matters, and every basis is then dual
// feasible, so each solve is a warm-started dual simplex that either repairs the primal
// infeasibilities or ends with a Farkas ray. CLP's dual simplex, warm-started on a changed
// model, now and then calls a feasible system infeasible; so "infeasible" is believed only
// when the ray checks out as a proof over the current bounds (below), "feasible" only when
// the point found satisfies them, and a primal simplex settles every other case. Constraints
// outside the support of a proof play no part in it, so they all leave at once (confirmed by one
// more solve); on random LPs this removes most rows before the one-at-a-time filter starts.
//
// The proof: with y the ray and d = A^T y, the rows give d x = y A x <= U and the column
// bounds give d x >= L; L > U is a contradiction. U takes row i's upper side where y_i > 0
// and its lower side where y_i < 0; L takes column j's lower bound where d_j > 0 and its upper
// bound where d_j < 0. CLP's sign for y is taken as whichever of the two gives a proof.
#include <ClpSimplex.hpp>
#include <CoinPackedMatrix.hpp>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

#include "diagnosis/diagnosis.h"
#include "diagnosis/quiet_copy.h"

namespace cpxcoin {
namespace {

using Clock = std::chrono::steady_clock;

// CLP's status() values that this file reads.
constexpr int kOptimal = 0;
constexpr int kPrimalInfeasible = 1;

// A ray entry this small next to the ray's largest is a zero of the proof.
constexpr double kRayZero = 1e-9;

// Warm starts of the dual simplex keep CLP's work areas and factorization at the end of a solve
// (startFinishOptions 1) and reuse them at the start of the next (+ 2 + 4): the filter changes
// bounds only, never which variables are basic, and this halves the time of a refinement. The
// first solve, and the first after a primal simplex, build them afresh.
constexpr int kKeepWorkAreas = 1;
constexpr int kReuseWorkAreas = 7;

// A point fits the bounds within this, relative to the size of the terms.
constexpr double kFitTolerance = 1e-6;

// L - U must exceed rounding noise by this much, relative to the size of the terms.
constexpr double kProofMargin = 1e-9;

// Limits this long or longer are no limit at all (and would overflow the clock).
constexpr double kUnlimitedSeconds = 1e9;

constexpr int kRowMember = 3;
constexpr int kBothBounds = 3;
constexpr int kLowerBound = 4;
constexpr int kUpperBound = 5;

enum class Verdict { kInfeasible, kFeasible, kUndecided };

// One constraint the filter may relax: a row, or one bound of a column.
struct Constraint {
  enum Kind { kRow, kLower, kUpper };
  Kind kind;
  int index;
};

bool isFinite(double bound) { return std::fabs(bound) < COIN_DBL_MAX; }

class Deadline {
 public:
  explicit Deadline(double seconds)
      : unlimited_(seconds >= kUnlimitedSeconds),
        // A limit that is not a positive number leaves no time at all.
        end_(Clock::now() +
             std::chrono::duration_cast<Clock::duration>(
                 std::chrono::duration<double>((seconds > 0.0 && !unlimited_) ? seconds : 0.0))) {}

  bool passed() const { return !unlimited_ && Clock::now() >= end_; }

  // What CLP's wall-clock limit should be for the next solve; -1 is CLP's "none".
  double clpSeconds() const {
    if (unlimited_) return -1.0;
    return std::max(std::chrono::duration<double>(end_ - Clock::now()).count(), 1e-6);
  }

 private:
  bool unlimited_;
  Clock::time_point end_;
};

class ConflictSearch {
 public:
  ConflictSearch(const ClpSimplex& model, double seconds);

  // Solves the whole system once, without a time limit: false unless it is infeasible.
  bool start();
  // Runs the filters; false when the time limit stopped them.
  bool refine();
  // The constraints still in the set.
  void report(int status, Conflict* conflict) const;

 private:
  Verdict solve();
  Verdict solveOnce(bool bounded);
  Verdict verdictOfLastSolve();
  bool solutionFits() const;
  bool proven();
  bool hasCrossedBounds() const;

  bool isMember(const Constraint& c) const;
  void relax(const Constraint& c);
  void restore(const Constraint& c);
  void fitStatusToBounds(int sequence);

  bool filter(const std::vector<Constraint>& candidates);
  void dropOutsideRay();
  std::vector<Constraint> outsideRay() const;
  std::vector<double> combination(const std::vector<double>& weight) const;
  int proofSign(const std::vector<double>& weight, const std::vector<double>& d) const;
  std::vector<Constraint> rowCandidates() const;
  std::vector<Constraint> boundCandidates() const;

  SilentHandler handler_;
  std::unique_ptr<ClpSimplex> lp_;
  Deadline deadline_;
  int rows_;
  int cols_;
  std::vector<double> rowLower_, rowUpper_, colLower_, colUpper_;
  std::vector<char> rowIn_, lowerIn_, upperIn_;
  std::vector<double> ray_;             // Farkas ray of the last infeasible solve; empty when none
  std::vector<double> rayCombination_;  // A^T ray_
  int proofSign_ = 0;                   // the sign that makes ray_ a proof; 0 when it is none
  bool undecided_ = false;              // a solve reached no verdict: the set may not be minimal
  bool workAreasKept_ = false;
};

ConflictSearch::ConflictSearch(const ClpSimplex& model, double seconds)
    : lp_(quietCopy(model, &handler_)),
      deadline_(seconds),
      rows_(model.numberRows()),
      cols_(model.numberColumns()),
      rowLower_(model.getRowLower(), model.getRowLower() + rows_),
      rowUpper_(model.getRowUpper(), model.getRowUpper() + rows_),
      colLower_(model.getColLower(), model.getColLower() + cols_),
      colUpper_(model.getColUpper(), model.getColUpper() + cols_),
      rowIn_(rows_),
      lowerIn_(cols_),
      upperIn_(cols_) {
  for (int j = 0; j < cols_; ++j) lp_->setObjectiveCoefficient(j, 0.0);
  for (int i = 0; i < rows_; ++i) rowIn_[i] = isFinite(rowLower_[i]) || isFinite(rowUpper_[i]);
  for (int j = 0; j < cols_; ++j) {
    lowerIn_[j] = isFinite(colLower_[j]);
    upperIn_[j] = isFinite(colUpper_[j]);
  }
}

bool ConflictSearch::start() {
  lp_->setMaximumWallSeconds(-1.0);
  return solveOnce(false) == Verdict::kInfeasible;
}

bool ConflictSearch::refine() {
  if (deadline_.passed()) return false;
  dropOutsideRay();
  return filter(rowCandidates()) && filter(boundCandidates());
}

Verdict ConflictSearch::solve() {
  if (deadline_.passed()) return Verdict::kUndecided;
  lp_->setMaximumWallSeconds(deadline_.clpSeconds());
  const Verdict verdict = solveOnce(true);
  if (verdict == Verdict::kUndecided && !deadline_.passed()) undecided_ = true;
  return verdict;
}

Verdict ConflictSearch::solveOnce(bool bounded) {
  lp_->dual(0, workAreasKept_ ? kReuseWorkAreas : kKeepWorkAreas);
  workAreasKept_ = true;
  const Verdict verdict = verdictOfLastSolve();
  if (verdict != Verdict::kUndecided || (bounded && deadline_.passed())) return verdict;
  lp_->primal();
  workAreasKept_ = false;
  return verdictOfLastSolve();
}

// Neither of CLP's answers is taken on trust: "feasible" needs a point that satisfies the
// current bounds, "infeasible" a proof.
Verdict ConflictSearch::verdictOfLastSolve() {
  if (lp_->status() == kOptimal && solutionFits()) return Verdict::kFeasible;
  if (lp_->status() == kPrimalInfeasible && proven()) return Verdict::kInfeasible;
  return Verdict::kUndecided;
}

bool ConflictSearch::solutionFits() const {
  const double* x = lp_->getColSolution();
  if (x == nullptr) return false;
  const double* colLower = lp_->getColLower();
  const double* colUpper = lp_->getColUpper();
  for (int j = 0; j < cols_; ++j) {
    const double tolerance = kFitTolerance * std::max(1.0, std::fabs(x[j]));
    if (x[j] < colLower[j] - tolerance || x[j] > colUpper[j] + tolerance) return false;
  }
  std::vector<double> activity(rows_, 0.0);
  std::vector<double> size(rows_, 0.0);
  const CoinPackedMatrix& matrix = *lp_->matrix();
  const CoinBigIndex* start = matrix.getVectorStarts();
  const int* length = matrix.getVectorLengths();
  const int* index = matrix.getIndices();
  const double* value = matrix.getElements();
  for (int j = 0; j < cols_; ++j) {
    for (CoinBigIndex k = start[j]; k < start[j] + length[j]; ++k) {
      activity[index[k]] += value[k] * x[j];
      size[index[k]] += std::fabs(value[k] * x[j]);
    }
  }
  const double* rowLower = lp_->getRowLower();
  const double* rowUpper = lp_->getRowUpper();
  for (int i = 0; i < rows_; ++i) {
    const double tolerance = kFitTolerance * std::max(1.0, size[i]);
    if (activity[i] < rowLower[i] - tolerance || activity[i] > rowUpper[i] + tolerance) {
      return false;
    }
  }
  return true;
}

// Keeps the last solve's ray (with entries negligible next to its largest set to zero) and
// tells whether it, or a crossed pair of bounds, proves the current system infeasible.
bool ConflictSearch::proven() {
  ray_.clear();
  rayCombination_.clear();
  proofSign_ = 0;
  std::unique_ptr<double[]> ray(lp_->infeasibilityRay());
  if (ray && rows_ > 0) {
    const double largest = *std::max_element(ray.get(), ray.get() + rows_, [](double a, double b) {
      return std::fabs(a) < std::fabs(b);
    });
    ray_.assign(rows_, 0.0);
    for (int i = 0; i < rows_; ++i) {
      if (std::fabs(ray[i]) > kRayZero * std::fabs(largest)) ray_[i] = ray[i];
    }
    rayCombination_ = combination(ray_);
    proofSign_ = proofSign(ray_, rayCombination_);
  }
  return proofSign_ != 0 || hasCrossedBounds();
}

bool ConflictSearch::hasCrossedBounds() const {
  const double tolerance = lp_->primalTolerance();
  for (int i = 0; i < rows_; ++i) {
    if (lp_->getRowLower()[i] > lp_->getRowUpper()[i] + tolerance) return true;
  }
  for (int j = 0; j < cols_; ++j) {
    if (lp_->getColLower()[j] > lp_->getColUpper()[j] + tolerance) return true;
  }
  return false;
}

bool ConflictSearch::isMember(const Constraint& c) const {
  switch (c.kind) {
    case Constraint::kRow:
      return rowIn_[c.index] != 0;
    case Constraint::kLower:
      return lowerIn_[c.index] != 0;
    case Constraint::kUpper:
      return upperIn_[c.index] != 0;
  }
  return false;
}

void ConflictSearch::relax(const Constraint& c) {
  const int i = c.index;
  switch (c.kind) {
    case Constraint::kRow:
      rowIn_[i] = 0;
      lp_->setRowBounds(i, -COIN_DBL_MAX, COIN_DBL_MAX);
      fitStatusToBounds(cols_ + i);
      return;
    case Constraint::kLower:
      lowerIn_[i] = 0;
      lp_->setColumnLower(i, -COIN_DBL_MAX);
      break;
    case Constraint::kUpper:
      upperIn_[i] = 0;
      lp_->setColumnUpper(i, COIN_DBL_MAX);
      break;
  }
  fitStatusToBounds(i);
}

void ConflictSearch::restore(const Constraint& c) {
  const int i = c.index;
  switch (c.kind) {
    case Constraint::kRow:
      rowIn_[i] = 1;
      lp_->setRowBounds(i, rowLower_[i], rowUpper_[i]);
      fitStatusToBounds(cols_ + i);
      return;
    case Constraint::kLower:
      lowerIn_[i] = 1;
      lp_->setColumnLower(i, colLower_[i]);
      break;
    case Constraint::kUpper:
      upperIn_[i] = 1;
      lp_->setColumnUpper(i, colUpper_[i]);
      break;
  }
  fitStatusToBounds(i);
}

// A nonbasic variable must sit at a bound it has, or be free. A relaxed row stays nonbasic:
// marking it basic would leave one basic variable too many, and CLP's repair of such a basis
// has let the dual simplex report a feasible system infeasible.
void ConflictSearch::fitStatusToBounds(int sequence) {
  const bool row = sequence >= cols_;
  const int k = row ? sequence - cols_ : sequence;
  const double lower = row ? lp_->getRowLower()[k] : lp_->getColLower()[k];
  const double upper = row ? lp_->getRowUpper()[k] : lp_->getColUpper()[k];
  const ClpSimplex::Status status = row ? lp_->getRowStatus(k) : lp_->getColumnStatus(k);
  if (status == ClpSimplex::basic) return;
  ClpSimplex::Status fitted = ClpSimplex::isFree;
  if (status == ClpSimplex::atUpperBound && isFinite(upper)) {
    fitted = ClpSimplex::atUpperBound;
  } else if (isFinite(lower)) {
    fitted = ClpSimplex::atLowerBound;
  } else if (isFinite(upper)) {
    fitted = ClpSimplex::atUpperBound;
  }
  if (row) {
    lp_->setRowStatus(k, fitted);
  } else {
    lp_->setColumnStatus(k, fitted);
  }
}

bool ConflictSearch::filter(const std::vector<Constraint>& candidates) {
  for (const Constraint& c : candidates) {
    if (!isMember(c)) continue;  // left with a batch outside a ray
    if (deadline_.passed()) return false;
    relax(c);
    const Verdict verdict = solve();
    if (verdict == Verdict::kInfeasible) {
      dropOutsideRay();
      continue;
    }
    restore(c);
    if (verdict == Verdict::kUndecided && deadline_.passed()) return false;
  }
  return true;
}

// Relaxes every constraint the last ray does not use, and keeps them relaxed if the rest is
// still infeasible.
void ConflictSearch::dropOutsideRay() {
  std::vector<Constraint> batch = outsideRay();
  if (batch.empty()) return;
  for (const Constraint& c : batch) relax(c);
  if (solve() != Verdict::kInfeasible) {
    for (const Constraint& c : batch) restore(c);
  }
}

// A row with y_i = 0 and a column with d_j = 0 play no part in the proof; of a column with
// d_j != 0 only one bound does. Without a proof only the zeros are trusted. A column whose
// bounds cross is left alone, since its bounds alone may be the proof.
std::vector<Constraint> ConflictSearch::outsideRay() const {
  std::vector<Constraint> batch;
  if (ray_.empty()) return batch;
  for (int i = 0; i < rows_; ++i) {
    if (rowIn_[i] && ray_[i] == 0.0) batch.push_back({Constraint::kRow, i});
  }
  const std::vector<double>& d = rayCombination_;
  for (int j = 0; j < cols_; ++j) {
    if (colLower_[j] > colUpper_[j]) continue;
    const bool lowerUnused = d[j] == 0.0 || proofSign_ * d[j] < 0.0;
    const bool upperUnused = d[j] == 0.0 || proofSign_ * d[j] > 0.0;
    if (lowerIn_[j] && lowerUnused) batch.push_back({Constraint::kLower, j});
    if (upperIn_[j] && upperUnused) batch.push_back({Constraint::kUpper, j});
  }
  return batch;
}

// d = A^T y, with entries that cancel to rounding noise set to zero.
std::vector<double> ConflictSearch::combination(const std::vector<double>& weight) const {
  const CoinPackedMatrix& matrix = *lp_->matrix();
  const CoinBigIndex* start = matrix.getVectorStarts();
  const int* length = matrix.getVectorLengths();
  const int* index = matrix.getIndices();
  const double* value = matrix.getElements();
  std::vector<double> d(cols_, 0.0);
  for (int j = 0; j < cols_; ++j) {
    double sum = 0.0;
    double size = 0.0;
    for (CoinBigIndex k = start[j]; k < start[j] + length[j]; ++k) {
      sum += weight[index[k]] * value[k];
      size += std::fabs(weight[index[k]] * value[k]);
    }
    d[j] = std::fabs(sum) > kRayZero * size ? sum : 0.0;
  }
  return d;
}

// +1 or -1: the sign under which y proves infeasibility from the current bounds, with a
// margin above rounding noise; 0 when neither sign does.
int ConflictSearch::proofSign(const std::vector<double>& y, const std::vector<double>& d) const {
  const double* rowLower = lp_->getRowLower();
  const double* rowUpper = lp_->getRowUpper();
  const double* colLower = lp_->getColLower();
  const double* colUpper = lp_->getColUpper();
  for (int sign : {1, -1}) {
    double gap = 0.0;   // L - U
    double size = 0.0;  // sum of the terms' magnitudes
    bool finite = true;
    for (int i = 0; i < rows_ && finite; ++i) {
      const double yi = sign * y[i];
      if (yi == 0.0) continue;
      const double side = yi > 0.0 ? rowUpper[i] : rowLower[i];
      finite = isFinite(side);
      gap -= yi * side;
      size += std::fabs(yi * side);
    }
    for (int j = 0; j < cols_ && finite; ++j) {
      const double dj = sign * d[j];
      if (dj == 0.0) continue;
      const double bound = dj > 0.0 ? colLower[j] : colUpper[j];
      finite = isFinite(bound);
      gap += dj * bound;
      size += std::fabs(dj * bound);
    }
    if (finite && gap > kProofMargin * size) return sign;
  }
  return 0;
}

std::vector<Constraint> ConflictSearch::rowCandidates() const {
  std::vector<Constraint> list;
  for (int i = 0; i < rows_; ++i) {
    if (rowIn_[i]) list.push_back({Constraint::kRow, i});
  }
  return list;
}

std::vector<Constraint> ConflictSearch::boundCandidates() const {
  std::vector<Constraint> list;
  for (int j = 0; j < cols_; ++j) {
    if (lowerIn_[j]) list.push_back({Constraint::kLower, j});
    if (upperIn_[j]) list.push_back({Constraint::kUpper, j});
  }
  return list;
}

void ConflictSearch::report(int status, Conflict* conflict) const {
  *conflict = Conflict();
  for (int i = 0; i < rows_; ++i) {
    if (!rowIn_[i]) continue;
    conflict->rows.push_back(i);
    conflict->rowStatus.push_back(kRowMember);
  }
  for (int j = 0; j < cols_; ++j) {
    if (!lowerIn_[j] && !upperIn_[j]) continue;
    conflict->cols.push_back(j);
    conflict->colStatus.push_back(lowerIn_[j] && upperIn_[j] ? kBothBounds
                                  : lowerIn_[j]              ? kLowerBound
                                                             : kUpperBound);
  }
  conflict->status = (status == kConflictMinimal && undecided_) ? kConflictStoppedEarly : status;
}

}  // namespace

bool refineConflict(const ClpSimplex& model, double timeLimitSeconds, Conflict* conflict) {
  if (conflict == nullptr) return false;
  try {
    ConflictSearch search(model, timeLimitSeconds);
    if (!search.start()) return false;
    const bool complete = search.refine();
    search.report(complete ? kConflictMinimal : kConflictStoppedEarly, conflict);
    return true;
  } catch (...) {  // CoinError and allocation failures alike: no conflict found
    return false;
  }
}

}  // namespace cpxcoin
