// The index along which an unbounded or infeasible simplex result diverges.
//
// Primal simplex proves unboundedness with an entering variable that no row blocks; CLP leaves
// it in sequenceIn(). Dual simplex proves infeasibility with a leaving variable that no column
// can bring back within its bounds; CLP leaves it in sequenceOut(). Dual simplex ending with an
// unbounded result names no variable, so a primal simplex on a copy, warm-started from the
// final basis, supplies it. Indices at or past the column count name a row's slack.
//
// The indices are checked against the final solution before they are reported: a variable
// carried over from an earlier solve or from a presolved model would not fit it.
#include <ClpSimplex.hpp>
#include <memory>

#include "diagnosis/diagnosis.h"
#include "diagnosis/quiet_copy.h"

namespace cpxcoin {
namespace {

// CLP's status() values that this file reads.
constexpr int kPrimalInfeasible = 1;
constexpr int kDualInfeasible = 2;

bool isVariable(const ClpSimplex& model, int sequence) {
  return sequence >= 0 && sequence < model.numberColumns() + model.numberRows();
}

ClpSimplex::Status statusOf(const ClpSimplex& model, int sequence) {
  const int cols = model.numberColumns();
  return sequence < cols ? model.getColumnStatus(sequence) : model.getRowStatus(sequence - cols);
}

// A basic variable outside its bounds: the one the dual simplex could not repair.
bool isInfeasibleBasic(const ClpSimplex& model, int sequence) {
  if (!isVariable(model, sequence) || statusOf(model, sequence) != ClpSimplex::basic) return false;
  const int cols = model.numberColumns();
  const bool column = sequence < cols;
  const int k = column ? sequence : sequence - cols;
  const double* value = column ? model.getColSolution() : model.getRowActivity();
  const double* lower = column ? model.getColLower() : model.getRowLower();
  const double* upper = column ? model.getColUpper() : model.getRowUpper();
  if (value == nullptr || lower == nullptr || upper == nullptr) return false;
  const double tolerance = model.primalTolerance();
  return value[k] < lower[k] - tolerance || value[k] > upper[k] + tolerance;
}

// An entering variable that did not enter: unboundedness is found before the pivot.
bool isEnteringCandidate(const ClpSimplex& model, int sequence) {
  return isVariable(model, sequence) && statusOf(model, sequence) != ClpSimplex::basic;
}

// A model without a basis status (presolve found the LP unbounded) still gets its index: the
// copy then starts from a slack basis.
int unboundedIndex(const ClpSimplex& model) {
  if (hasStatusArray(model) && model.algorithm() > 0 &&
      isEnteringCandidate(model, model.sequenceIn())) {
    return model.sequenceIn();
  }
  SilentHandler handler;
  std::unique_ptr<ClpSimplex> copy = quietCopy(model, &handler);
  copy->primal();
  if (copy->status() == kDualInfeasible && isEnteringCandidate(*copy, copy->sequenceIn())) {
    return copy->sequenceIn();
  }
  return -1;
}

// Secondary status 1 is an objective cutoff reached, not a proof of infeasibility.
int infeasibleIndex(const ClpSimplex& model) {
  if (model.algorithm() < 0 && model.secondaryStatus() != 1 &&
      isInfeasibleBasic(model, model.sequenceOut())) {
    return model.sequenceOut();
  }
  return -1;
}

}  // namespace

bool divergingIndex(ClpSimplex& model, int* row, int* col) {
  if (row == nullptr || col == nullptr) return false;
  try {
    int sequence = -1;
    if (model.status() == kDualInfeasible) sequence = unboundedIndex(model);
    if (model.status() == kPrimalInfeasible && hasStatusArray(model)) {
      sequence = infeasibleIndex(model);
    }
    if (sequence < 0) return false;
    const int cols = model.numberColumns();
    *col = sequence < cols ? sequence : -1;
    *row = sequence < cols ? -1 : sequence - cols;
    return true;
  } catch (...) {  // CoinError and allocation failures alike: no index known
    return false;
  }
}

}  // namespace cpxcoin
