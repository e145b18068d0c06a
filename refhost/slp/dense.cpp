/*
 * Factors small dense matrices and solves with the factors. The PivotedQR constructor leaves R in
 * m_ and the reflections in householder_ and beta_; the apply and solve methods only read these,
 * so one factorization serves many right-hand sides. Least squares takes applyQt, a cut to rank()
 * entries, solveR, then a scatter through permutation(). cholesky must succeed before
 * choleskySolve reads its factor, while leastEigenpair works on its own copy.
 */
#include "dense.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace refhost::slp {

PivotedQR::PivotedQR(Matrix m, double tolerance) : m_(std::move(m)) {
  const int rows = m_.rows, cols = m_.cols;
  perm_.resize(cols);
  for (int j = 0; j < cols; ++j) perm_[j] = j;
  std::vector<double> norms(cols, 0.0);
  for (int j = 0; j < cols; ++j) {
    for (int i = 0; i < rows; ++i) norms[j] += m_(i, j) * m_(i, j);
  }
  double first = 0.0;
  const int steps = std::min(rows, cols);
  for (int k = 0; k < steps; ++k) {
    // The remaining column of largest norm comes next; norms are recomputed rather than
    // downdated, which the sizes here allow and which keeps them exact.
    int best = k;
    for (int j = k; j < cols; ++j) {
      double s = 0.0;
      for (int i = k; i < rows; ++i) s += m_(i, j) * m_(i, j);
      norms[j] = s;
      if (norms[j] > norms[best]) best = j;
    }
    const double norm = std::sqrt(norms[best]);
    if (k == 0) first = norm;
    // Stopping here leaves rank_ equal to the number of stored reflections and every kept diagonal
    // entry of R nonzero, which the triangular solves divide by.
    if (norm <= tolerance * first || norm == 0.0) break;
    if (best != k) {
      // Whole columns move, since the rows above k already hold entries of R.
      for (int i = 0; i < rows; ++i) std::swap(m_(i, k), m_(i, best));
      std::swap(perm_[k], perm_[best]);
    }
    // The reflection that maps column k below the diagonal onto -sign(a_kk) |a| e_k.
    std::vector<double> v(rows - k);
    for (int i = k; i < rows; ++i) v[i - k] = m_(i, k);
    // The sign opposite to v[0] makes the subtraction below add magnitudes, so nothing cancels.
    // Column (3, 4) has norm 5: alpha is -5, v is (8, 4), beta is 2/80, and the column becomes
    // (-5, 0).
    const double alpha = v[0] >= 0.0 ? -norm : norm;
    v[0] -= alpha;
    double vv = 0.0;
    for (double e : v) vv += e * e;
    const double beta = vv > 0.0 ? 2.0 / vv : 0.0;
    for (int j = k; j < cols; ++j) {
      double s = 0.0;
      for (int i = k; i < rows; ++i) s += v[i - k] * m_(i, j);
      s *= beta;
      for (int i = k; i < rows; ++i) m_(i, j) -= s * v[i - k];
    }
    householder_.push_back(std::move(v));
    beta_.push_back(beta);
    rank_ = k + 1;
  }
}

void PivotedQR::applyQt(std::vector<double>& x) const {
  for (std::size_t k = 0; k < householder_.size(); ++k) {
    const std::vector<double>& v = householder_[k];
    double s = 0.0;
    for (std::size_t i = 0; i < v.size(); ++i) s += v[i] * x[k + i];
    s *= beta_[k];
    for (std::size_t i = 0; i < v.size(); ++i) x[k + i] -= s * v[i];
  }
}

void PivotedQR::applyQ(std::vector<double>& x) const {
  // Each reflection is its own inverse, so running them in reverse undoes applyQt.
  for (std::size_t k = householder_.size(); k-- > 0;) {
    const std::vector<double>& v = householder_[k];
    double s = 0.0;
    for (std::size_t i = 0; i < v.size(); ++i) s += v[i] * x[k + i];
    s *= beta_[k];
    for (std::size_t i = 0; i < v.size(); ++i) x[k + i] -= s * v[i];
  }
}

std::vector<double> PivotedQR::solveRt(const std::vector<double>& c) const {
  std::vector<double> u(rank_);
  // Forward substitution, reading R's upper triangle as the lower triangle of its transpose; c
  // needs at least rank_ entries.
  for (int i = 0; i < rank_; ++i) {
    double s = c[i];
    for (int k = 0; k < i; ++k) s -= m_(k, i) * u[k];
    u[i] = s / m_(i, i);
  }
  return u;
}

std::vector<double> PivotedQR::solveR(const std::vector<double>& c) const {
  std::vector<double> u(rank_);
  for (int i = rank_; i-- > 0;) {
    double s = c[i];
    for (int k = i + 1; k < rank_; ++k) s -= m_(i, k) * u[k];
    u[i] = s / m_(i, i);
  }
  return u;
}

bool cholesky(Matrix& m, double least) {
  const int n = m.rows;
  for (int j = 0; j < n; ++j) {
    double d = m(j, j);
    for (int k = 0; k < j; ++k) d -= m(j, k) * m(j, k);
    // The negated test also rejects a NaN pivot. On failure the columns before j are already
    // overwritten, so a retry needs a fresh matrix.
    if (!(d > least)) return false;
    d = std::sqrt(d);
    m(j, j) = d;
    for (int i = j + 1; i < n; ++i) {
      double s = m(i, j);
      for (int k = 0; k < j; ++k) s -= m(i, k) * m(j, k);
      m(i, j) = s / d;
    }
  }
  return true;
}

void choleskySolve(const Matrix& l, std::vector<double>& b) {
  const int n = l.rows;
  for (int i = 0; i < n; ++i) {
    double s = b[i];
    for (int k = 0; k < i; ++k) s -= l(i, k) * b[k];
    b[i] = s / l(i, i);
  }
  for (int i = n; i-- > 0;) {
    double s = b[i];
    // The transposed factor is read from below the diagonal, because cholesky leaves the entries
    // above it as they were.
    for (int k = i + 1; k < n; ++k) s -= l(k, i) * b[k];
    b[i] = s / l(i, i);
  }
}

double leastEigenpair(Matrix m, std::vector<double>& vector) {
  const int n = m.rows;
  Matrix v(n, n);
  for (int i = 0; i < n; ++i) v(i, i) = 1.0;
  double scale = 0.0;
  for (double a : m.a) scale = std::max(scale, std::fabs(a));
  // Sweeps until the off-diagonal part is at the rounding of the entries; a few for the sizes
  // of the end phase.
  for (int sweep = 0; sweep < 60; ++sweep) {
    double off = 0.0;
    for (int p = 0; p < n; ++p) {
      for (int q = p + 1; q < n; ++q) off = std::max(off, std::fabs(m(p, q)));
    }
    if (off <= 1e-15 * scale) break;
    for (int p = 0; p < n; ++p) {
      for (int q = p + 1; q < n; ++q) {
        const double apq = m(p, q);
        if (std::fabs(apq) <= 1e-300) continue;
        const double theta = (m(q, q) - m(p, p)) / (2.0 * apq);
        // The smaller root of t² + 2θt - 1 = 0 keeps the rotation within 45 degrees. With both
        // diagonals 2 and apq 1, θ is 0, t is 1, and the diagonals become 1 and 3.
        const double t =
            (theta >= 0.0 ? 1.0 : -1.0) / (std::fabs(theta) + std::sqrt(theta * theta + 1.0));
        const double c = 1.0 / std::sqrt(t * t + 1.0), s = t * c;
        for (int k = 0; k < n; ++k) {
          const double mkp = m(k, p), mkq = m(k, q);
          m(k, p) = c * mkp - s * mkq;
          m(k, q) = s * mkp + c * mkq;
        }
        // The rows must use the columns just rotated: together the two loops form JᵀMJ, which
        // keeps the eigenvalues.
        for (int k = 0; k < n; ++k) {
          const double mpk = m(p, k), mqk = m(q, k);
          m(p, k) = c * mpk - s * mqk;
          m(q, k) = s * mpk + c * mqk;
        }
        for (int k = 0; k < n; ++k) {
          const double vkp = v(k, p), vkq = v(k, q);
          v(k, p) = c * vkp - s * vkq;
          v(k, q) = s * vkp + c * vkq;
        }
      }
    }
  }
  int least = 0;
  for (int i = 1; i < n; ++i) {
    if (m(i, i) < m(least, least)) least = i;
  }
  vector.assign(n, 0.0);
  // Column `least` of v belongs to that diagonal entry and has unit length, v being a product of
  // rotations.
  for (int k = 0; k < n; ++k) vector[k] = v(k, least);
  return m(least, least);
}

}  // namespace refhost::slp
