// The end phase: an equality-constrained quadratic step on the active set that a subproblem
// identified, the step of SLQP methods. Near an optimum that is not a vertex, where the
// linear subproblems' steps end on the trust region and converge slowly, it converges fast.
// The Hessian of the Lagrangian comes from differences of exact gradients, so the step is a
// Newton step; a Levenberg term keeps it inside its own radius and its reduced Hessian
// positive definite. Dense: for models with at most kMaxEndPhaseSize moving variables.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "dense.h"
#include "problem_view.h"

namespace refhost::slp {

constexpr int kMaxEndPhaseSize = 300;

class EqualityStep {
 public:
  /// Sets up the step at e from the working set of the subproblem's solution v, with its row
  /// multipliers for the Hessian: the rows at a bound there (or that v's linearization
  /// violates), the variables at a bound there and the integer variables. `guarded` marks rows
  /// without elastic variables, which the step must keep satisfied. False (with the reason)
  /// when there is no usable step.
  bool build(const ProblemView& view, const Evaluation& e, const std::vector<double>& v,
             const std::vector<double>& multipliers, const std::vector<char>& guarded,
             double tolerance, std::string& why);
  /// Computes the step: with an infinite radius the Newton step (when the reduced Hessian is
  /// positive definite), else the Levenberg step whose part along the rows stays within the
  /// radius (in each variable's scale). False (with the reason) when there is none.
  bool solve(const ProblemView& view, double radius, std::string& why);

  /// After a step that a bound or a guarded row blocked: holds it at that bound in the next
  /// build (the active set grows by it). False when nothing blocked or it was held already.
  bool holdBlocker(const ProblemView& view);

  /// The step (the fraction that keeps bounds and guarded rows) and its multipliers.
  const std::vector<double>& step() const { return step_; }
  const std::vector<double>& multipliers() const { return lambda_; }
  /// The decrease of the quadratic model of the merit function along `alpha` times the step.
  double predictedDecrease(const ProblemView& view, const Evaluation& e, double penalty,
                           double alpha = 1.0) const;
  /// The second-order correction at the trial point x + step: the least change of the free
  /// variables that puts the working rows back on their bounds. False when it leaves the
  /// bounds or a guarded row.
  bool correction(const ProblemView& view, const Evaluation& trial, std::vector<double>& x) const;

 private:
  bool inside(const ProblemView& view, const std::vector<double>& x) const;

  std::vector<int> rows_;       // working rows
  std::vector<double> target_;  // the bound each is held at
  std::vector<int> moving_;     // variables the step may change: the free ones, then those
  int numFree_ = 0;             //   moved onto a bound
  std::vector<int> slot_;       // per variable: its position in moving_, or -1
  Matrix h_;                    // the Lagrangian's Hessian on moving_
  Matrix z_;                    // a basis of the working rows' null space on the free ones
  Matrix reduced_, metric_;     // Zᵀ H Z, and Zᵀ D Z with D the variables' scales
  std::vector<double> reducedRhs_;
  double largest_ = 0.0;           // of the reduced Hessian's diagonal
  double hessianScale_ = 0.0;      // the Hessian's largest entry
  std::vector<double> dY_;         // the particular step on the free variables
  std::vector<double> fixedPart_;  // dY_ with the moves onto bounds, per variable
  Matrix factor_;                  // Cholesky factor of the reduced Hessian the step used
  std::vector<double> step_, lambda_;
  struct Blocker {
    bool row = false;
    int index = -1;  // none
    int side = 0;    // -1 lower, 1 upper
  };
  Blocker blocker_;
  // Bounds held by earlier blocks: per variable or row, -1 its lower bound, 1 its upper.
  std::vector<signed char> forcedVariables_, forcedRows_;
  std::vector<char> guarded_;
  const Evaluation* base_ = nullptr;  // the point the step starts from
  std::unique_ptr<PivotedQR>
      qr_;  // of the working rows' Jacobian on the free variables, transposed
};

}  // namespace refhost::slp
