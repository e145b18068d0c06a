// Small dense linear algebra for the driver's end phase and multiplier estimates: a pivoted
// Householder QR (ranges, null spaces, least squares) and a Cholesky factorization. The sizes
// are those of a model's free variables and active rows, a few hundred at most.
#pragma once

#include <vector>

namespace refhost::slp {

/// Column-major.
struct Matrix {
  Matrix() = default;
  Matrix(int r, int c) : rows(r), cols(c), a(static_cast<std::size_t>(r) * c, 0.0) {}
  double& operator()(int i, int j) { return a[i + static_cast<std::size_t>(j) * rows]; }
  double operator()(int i, int j) const { return a[i + static_cast<std::size_t>(j) * rows]; }
  int rows = 0, cols = 0;
  std::vector<double> a;
};

/// M P = Q R with the columns of M taken in the order of decreasing remaining norm; the rank
/// is the number of diagonal entries of R above `tolerance` times the first.
class PivotedQR {
 public:
  explicit PivotedQR(Matrix m, double tolerance = 1e-10);

  int rank() const { return rank_; }
  int rows() const { return m_.rows; }
  /// Column k of M P is column permutation()[k] of M.
  const std::vector<int>& permutation() const { return perm_; }
  /// v := Qᵀ v and v := Q v (v has rows() entries).
  void applyQt(std::vector<double>& v) const;
  void applyQ(std::vector<double>& v) const;
  /// u solving R₁ᵀ u = c and R₁ u = c, R₁ the leading rank() × rank() block of R.
  std::vector<double> solveRt(const std::vector<double>& c) const;
  std::vector<double> solveR(const std::vector<double>& c) const;

 private:
  Matrix m_;  // R on and above the diagonal
  std::vector<std::vector<double>> householder_;
  std::vector<double> beta_;
  std::vector<int> perm_;
  int rank_ = 0;
};

/// The lower factor L of M = L Lᵀ in place of M; false when M is not positive definite: when a
/// pivot is at or below `least` (a matrix known only to some accuracy is not positive definite
/// on the evidence of a pivot at the level of its errors).
bool cholesky(Matrix& m, double least = 0.0);
/// b := M⁻¹ b with the factor cholesky left.
void choleskySolve(const Matrix& factor, std::vector<double>& b);

/// The least eigenvalue of the symmetric M and a unit eigenvector of it (cyclic Jacobi
/// rotations, to the rounding of M's entries). M must have at least one row.
double leastEigenpair(Matrix m, std::vector<double>& vector);

}  // namespace refhost::slp
