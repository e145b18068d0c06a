// Stationarity of a point: the KKT residual of row multipliers, and the least-squares
// multipliers of an active set, for points where the subproblem's own multipliers are not the
// problem's (a trust region that binds takes up part of the gradient).
#pragma once

#include <vector>

#include "problem_view.h"

namespace refhost::slp {

/// The largest violation of the first-order conditions at e (which has derivatives) with row
/// multipliers λ of φ - λ·g: the gradient of the Lagrangian on the variables that are not at a
/// bound (at a bound only its wrong-signed part), and each inequality row's multiplier times
/// its distance (at most 1) from the bound the multiplier's sign calls for. Divided by
/// max(1, |∇φ|∞). Integer variables count as fixed. A row within `tolerance` (relative to
/// max(1, |bound|)) of a bound is at it; so is a variable, unless the gradient of the
/// Lagrangian promises more than `optimality` times max(1, |φ|) over the distance left to the
/// bound: -log x at x = 1e-7 lies within the tolerance of 0 but falls by 1 on the way there.
double kktResidual(const ProblemView& view, const Evaluation& e, const std::vector<double>& lambda,
                   double tolerance, double optimality);

struct KktResiduals {
  double absolute = 0.0;  // as kktResidual
  /// The same with each variable's part measured per relative change of the variable,
  /// max(1, |x_j|) times its gradient, against the objective's gradient measured alike. At a
  /// point far out, on a run to infinity, multipliers and with them the absolute residual can
  /// vanish while this one does not.
  double scaled = 0.0;
};
KktResiduals kktResiduals(const ProblemView& view, const Evaluation& e,
                          const std::vector<double>& lambda, double tolerance, double optimality);

/// Per variable: 1 when it is within `tolerance` of a bound (relative to max(1, |bound|)) or
/// integer.
std::vector<char> variablesAtBounds(const ProblemView& view, const std::vector<double>& x,
                                    double tolerance);
/// The rows that are equations or within `tolerance` of a bound at e.
std::vector<int> activeRows(const ProblemView& view, const Evaluation& e, double tolerance);

/// λ minimizing |∇φ - Jᵀλ| over the variables not marked in `fixed`, with λ_i = 0 outside
/// `rows`; rows with the wrong sign, and bounds whose multiplier has the wrong sign, are
/// dropped in a second pass when that gives the smaller residual (kktResidual's, with
/// `tolerance` and `optimality`). On models too large for a dense factorization the solution
/// is iterative, and may stop once the gradient of the Lagrangian on the free variables is at
/// most `enough` (in the gradient's own units), and starts from `guess` (one multiplier per
/// row, or empty) when that is nearer than zero.
std::vector<double> leastSquaresMultipliers(const ProblemView& view, const Evaluation& e,
                                            const std::vector<int>& rows,
                                            const std::vector<char>& fixed, double tolerance,
                                            double optimality, double enough = 0.0,
                                            const std::vector<double>& guess = {});

}  // namespace refhost::slp
