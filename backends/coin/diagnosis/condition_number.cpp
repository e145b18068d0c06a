// Condition number of the final basis: ||B||_1 * ||B^-1||_1, with ||B^-1||_1 estimated by
// Hager's method as refined by Higham (a handful of FTRAN/BTRAN pairs instead of an inverse).
//
// The basis is factorized afresh from the model's basis status over the unscaled matrix. CLP's
// own factorization is of the scaled matrix, is released at the end of a solve, and does not
// exist for a basis that came back through postsolve or crossover; a fresh factorization of
// the columns the status marks basic serves all of these alike and leaves the model untouched.
#include <ClpSimplex.hpp>
#include <CoinFactorization.hpp>
#include <CoinIndexedVector.hpp>
#include <CoinPackedMatrix.hpp>
#include <algorithm>
#include <cmath>
#include <vector>

#include "diagnosis/diagnosis.h"
#include "diagnosis/quiet_copy.h"

namespace cpxcoin {
namespace {

// Hager-Higham stops after this many FTRAN/BTRAN pairs; LAPACK uses the same bound.
constexpr int kMaxEstimateSteps = 5;

// The basis of a model as CoinFactorization wants it: a flag per row and column, >= 0 basic.
struct BasisFlags {
  std::vector<int> row;
  std::vector<int> col;
  int basicCount = 0;
};

BasisFlags basisFlags(const ClpSimplex& model) {
  BasisFlags flags;
  flags.row.assign(model.numberRows(), -1);
  flags.col.assign(model.numberColumns(), -1);
  for (int i = 0; i < model.numberRows(); ++i) {
    if (model.getRowStatus(i) == ClpSimplex::basic) {
      flags.row[i] = 1;
      ++flags.basicCount;
    }
  }
  for (int j = 0; j < model.numberColumns(); ++j) {
    if (model.getColumnStatus(j) == ClpSimplex::basic) {
      flags.col[j] = 1;
      ++flags.basicCount;
    }
  }
  return flags;
}

// Largest column sum of |B|; a basic row contributes its slack, a unit column.
double basisOneNorm(const CoinPackedMatrix& matrix, const BasisFlags& flags) {
  double norm = 0.0;
  for (int i = 0; i < static_cast<int>(flags.row.size()); ++i) {
    if (flags.row[i] >= 0) norm = std::max(norm, 1.0);
  }
  const CoinBigIndex* start = matrix.getVectorStarts();
  const int* length = matrix.getVectorLengths();
  const double* value = matrix.getElements();
  for (int j = 0; j < static_cast<int>(flags.col.size()); ++j) {
    if (flags.col[j] < 0) continue;
    double sum = 0.0;
    for (CoinBigIndex k = start[j]; k < start[j] + length[j]; ++k) sum += std::fabs(value[k]);
    norm = std::max(norm, sum);
  }
  return norm;
}

// Solves with B or B^T over dense vectors. The two solves index basic variables by the same
// pivot positions, which is all the estimate needs: permuting the columns of B permutes the
// rows of B^-1 and leaves its 1-norm alone.
class BasisSolver {
 public:
  explicit BasisSolver(const CoinFactorization& factor, int rows) : factor_(factor) {
    work_.reserve(rows);
    rhs_.reserve(rows);
  }

  void ftran(std::vector<double>& x) { solve(x, false); }
  void btran(std::vector<double>& x) { solve(x, true); }

 private:
  void solve(std::vector<double>& x, bool transpose) {
    rhs_.clear();
    for (int i = 0; i < static_cast<int>(x.size()); ++i) {
      if (x[i] != 0.0) rhs_.insert(i, x[i]);
    }
    if (transpose) {
      factor_.updateColumnTranspose(&work_, &rhs_);
    } else {
      factor_.updateColumn(&work_, &rhs_);
    }
    const double* dense = rhs_.denseVector();
    std::copy(dense, dense + x.size(), x.begin());
  }

  const CoinFactorization& factor_;
  CoinIndexedVector work_;
  CoinIndexedVector rhs_;
};

double oneNorm(const std::vector<double>& x) {
  double sum = 0.0;
  for (double v : x) sum += std::fabs(v);
  return sum;
}

int largestEntry(const std::vector<double>& z) {
  int best = 0;
  for (int i = 1; i < static_cast<int>(z.size()); ++i) {
    if (std::fabs(z[i]) > std::fabs(z[best])) best = i;
  }
  return best;
}

std::vector<double> signs(const std::vector<double>& y) {
  std::vector<double> s(y.size());
  for (size_t i = 0; i < y.size(); ++i) s[i] = y[i] >= 0.0 ? 1.0 : -1.0;
  return s;
}

// Higham's extra probe x_i = (-1)^i (1 + i/(n-1)) catches matrices that fool the power steps.
double alternatingEstimate(BasisSolver& solver, int n) {
  std::vector<double> x(n);
  for (int i = 0; i < n; ++i) {
    x[i] = (i % 2 == 0 ? 1.0 : -1.0) * (1.0 + static_cast<double>(i) / (n - 1));
  }
  solver.ftran(x);
  return 2.0 * oneNorm(x) / (3.0 * n);
}

// On a small basis the exact value costs no more than a few estimate steps would: one FTRAN
// per unit vector, the largest column sum of B^-1.
constexpr int kExactUpTo = 64;

double inverseOneNormExact(BasisSolver& solver, int n) {
  double norm = 0.0;
  std::vector<double> e(n);
  for (int j = 0; j < n; ++j) {
    std::fill(e.begin(), e.end(), 0.0);
    e[j] = 1.0;
    solver.ftran(e);
    norm = std::max(norm, oneNorm(e));
  }
  return norm;
}

double inverseOneNormEstimate(BasisSolver& solver, int n) {
  if (n <= kExactUpTo) return inverseOneNormExact(solver, n);
  std::vector<double> x(n, 1.0 / n);
  solver.ftran(x);
  if (n == 1) return std::fabs(x[0]);
  double estimate = oneNorm(x);
  std::vector<double> xi = signs(x);
  std::vector<double> z = xi;
  solver.btran(z);
  int j = largestEntry(z);
  for (int step = 2; step <= kMaxEstimateSteps; ++step) {
    std::vector<double> y(n, 0.0);
    y[j] = 1.0;
    solver.ftran(y);
    const double norm = oneNorm(y);
    std::vector<double> yi = signs(y);
    // A step that does not improve ends the search; the best value found so far stands.
    if (yi == xi || norm <= estimate) break;
    estimate = norm;
    xi = std::move(yi);
    z = xi;
    solver.btran(z);
    const int last = j;
    j = largestEntry(z);
    if (std::fabs(z[last]) >= std::fabs(z[j])) break;
  }
  return std::max(estimate, alternatingEstimate(solver, n));
}

}  // namespace

bool estimateConditionNumber(ClpSimplex& model, double* kappa) {
  if (kappa == nullptr || !hasStatusArray(model)) return false;
  const int rows = model.numberRows();
  const CoinPackedMatrix* matrix = model.matrix();
  if (rows <= 0 || matrix == nullptr) return false;
  BasisFlags flags = basisFlags(model);
  if (flags.basicCount != rows) return false;
  const double normB = basisOneNorm(*matrix, flags);

  try {
    CoinFactorization factor;
    factor.messageLevel(0);
    if (factor.factorize(*matrix, flags.row.data(), flags.col.data()) != 0) return false;
    BasisSolver solver(factor, rows);
    const double estimate = normB * inverseOneNormEstimate(solver, rows);
    if (!std::isfinite(estimate)) return false;
    *kappa = estimate;
    return true;
  } catch (...) {  // CoinError and allocation failures alike: no estimate
    return false;
  }
}

}  // namespace cpxcoin
