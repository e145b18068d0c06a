// Diagnosis of a solved CLP model: the condition number of the final basis, the index along
// which an unbounded or infeasible simplex result diverges, and a minimal conflict of an
// infeasible LP. Used by CPXgetdblquality, CPXgetijdiv and CPXrefineconflict / CPXgetconflict.
#pragma once

#include <vector>

class ClpSimplex;

namespace cpxcoin {

/// 1-norm condition number estimate of the final basis of `model` (solved, with its
/// factorization still in place). false when there is no basis to measure.
bool estimateConditionNumber(ClpSimplex& model, double* kappa);

/// After an unbounded or infeasible simplex result of `model`: the column (in *col) or the row
/// (in *row, for a slack) along which the objective or the infeasibility diverges; the other
/// is -1. false when no single index is known.
bool divergingIndex(ClpSimplex& model, int* row, int* col);

/// Conflict status values.
constexpr int kConflictMinimal = 31;
constexpr int kConflictStoppedEarly = 33;  // a time limit stopped the refinement: not minimal

struct Conflict {
  std::vector<int> rows;       // 0-based row indices
  std::vector<int> rowStatus;  // 3: member
  std::vector<int> cols;       // 0-based column indices
  std::vector<int> colStatus;  // 4 lower bound, 5 upper bound, 3 both
  int status = kConflictMinimal;
};

/// A minimal infeasible subsystem of rows and column bounds of the LP `model` (integrality is
/// ignored). false when the LP is feasible or no conflict could be found; the refinement stops
/// after `timeLimitSeconds` and then reports kConflictStoppedEarly with what it has.
bool refineConflict(const ClpSimplex& model, double timeLimitSeconds, Conflict* conflict);

}  // namespace cpxcoin
