// Curvature of the Lagrangian: its Hessian from differences of exact gradients (the end
// phase's model and the second-order test of a point share it), and the test itself: a
// direction of negative curvature on the null space of the active rows' and bounds' gradients,
// which a first-order point that is a saddle or a maximum along the rows still has.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "dense.h"
#include "problem_view.h"

namespace refhost::slp {

/// The Hessian of the Lagrangian φ - λ·g at e (which has derivatives) on the variables
/// `columns`, in that order, symmetrized: one evaluation with derivatives per nonlinear
/// variable among them (steps of 3e-8 max(1, |x_j|), backwards where a bound or the domain
/// ends). A variable that enters every function linearly has no curvature and costs nothing.
/// False (with the reason) when no difference can be taken near e.
bool lagrangianHessian(const ProblemView& view, const Evaluation& e,
                       const std::vector<double>& lambda, const std::vector<int>& columns,
                       Matrix& h, std::string& why);

class NegativeCurvature {
 public:
  /// Looks at e for a direction along which the active rows (equations and rows within
  /// `tolerance` of a bound) stay on their bounds to the first order, the variables at a bound
  /// (and the integers) stay, and the Lagrangian with multipliers λ curves downwards by more
  /// than the differences' accuracy. Measured in the variables' scales max(1, |x_j|). False
  /// when there is none (or nothing to look at: no free nonlinear variable, more than
  /// `maxFree` free variables).
  bool find(const ProblemView& view, const Evaluation& e, const std::vector<double>& lambda,
            double tolerance, int maxFree);
  /// The direction, its largest part max(1, |x_j|) in size; the curvature along it per unit.
  const std::vector<double>& direction() const { return direction_; }
  double curvature() const { return curvature_; }
  /// The least change of the free variables, in their scales, that puts the active rows back
  /// on their bounds at `trial` (to the first order, with the Jacobian of the point searched).
  std::vector<double> correction(const ProblemView& view, const Evaluation& trial) const;

 private:
  std::vector<int> free_, rows_;
  std::vector<double> target_, scale_;
  std::unique_ptr<PivotedQR> qr_;  // of the scaled active rows' Jacobian, transposed
  std::vector<double> direction_;
  double curvature_ = 0.0;
};

}  // namespace refhost::slp
