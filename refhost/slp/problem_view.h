// The nonlinear problem as the driver works on it: always a minimization of φ = σ·f (σ = -1
// for a maximization), with the row violations, the l1 merit function, the gradient of the
// Lagrangian φ - λ·g and the linearized rows computed in one place.
#pragma once

#include <string>
#include <vector>

#include "refhost/nonlinear_problem.h"

namespace refhost::slp {

/// The problem's functions at one point.
struct Evaluation {
  std::vector<double> x;
  double phi = 0.0;          // σ·f
  std::vector<double> rows;  // g_i(x)
  bool hasDerivatives = false;
  std::vector<double> gradient;  // ∇φ, one entry per variable
  std::vector<double> jacobian;  // ∇g in the order of the Jacobian's pattern
  double violationSum = 0.0;     // Σ_i violation_i
  double violationMax = 0.0;
};

class ProblemView {
 public:
  explicit ProblemView(NonlinearProblem& problem);

  NonlinearProblem& problem() const { return problem_; }
  int numVariables() const { return n_; }
  int numRows() const { return m_; }
  double sigma() const { return sigma_; }
  const std::vector<NlVariable>& variables() const { return problem_.variables(); }
  const std::vector<NlRow>& rows() const { return problem_.rows(); }
  const SparsePattern& pattern() const { return problem_.jacobianPattern(); }
  bool isInteger(int j) const;
  /// No variable is integer.
  bool continuous() const { return integers_ == 0; }
  /// The objective depends on no variable (the model has none, or none was chosen): a
  /// problem of finding a point within the rows and bounds.
  bool feasibilityOnly() const { return problem_.objectivePattern().empty(); }

  /// Evaluates at x (values only, or with derivatives). False with the problem's message on an
  /// evaluation outside a function's domain or a value that is not finite.
  bool evaluate(const std::vector<double>& x, bool derivatives, Evaluation& e,
                std::string& error) const;
  /// Fills the violations of e from its row values.
  void measure(Evaluation& e) const;
  /// How far a value of row i lies outside the row's bounds.
  double violation(int row, double value) const;

  double merit(const Evaluation& e, double penalty) const {
    return e.phi + penalty * e.violationSum;
  }
  /// ∇φ - Jᵀλ at e (which has derivatives).
  std::vector<double> lagrangianGradient(const Evaluation& e,
                                         const std::vector<double>& lambda) const;
  /// g(x) + J(x) d for every row.
  std::vector<double> linearizedRows(const Evaluation& e, const std::vector<double>& d) const;
  /// Σ violation of the linearized rows at d.
  double linearizedViolation(const Evaluation& e, const std::vector<double>& d) const;

 private:
  NonlinearProblem& problem_;
  int n_ = 0, m_ = 0, integers_ = 0;
  double sigma_ = 1.0;
};

bool finiteBound(double bound);

}  // namespace refhost::slp
