#include "curvature.h"

#include <algorithm>
#include <cmath>

#include "kkt.h"

namespace refhost::slp {

namespace {

double scaleOf(double x) { return std::max(1.0, std::fabs(x)); }

}  // namespace

bool lagrangianHessian(const ProblemView& view, const Evaluation& e,
                       const std::vector<double>& lambda, const std::vector<int>& columns,
                       Matrix& h, std::string& why) {
  const int mv = static_cast<int>(columns.size());
  const auto& vars = view.variables();
  const std::vector<double> base = view.lagrangianGradient(e, lambda);
  h = Matrix(mv, mv);
  Evaluation shifted;
  std::string error;
  for (int b = 0; b < mv; ++b) {
    const int j = columns[b];
    if (!vars[j].nonlinear) continue;
    // Forward, or backward where the bound or the domain ends.
    const double size = 3e-8 * scaleOf(e.x[j]);
    std::vector<double> x = e.x;
    double step = 0.0;
    bool ok = false;
    for (int side = 0; side < 2 && !ok; ++side) {
      const double d = side == 0 ? size : -size;
      if ((d > 0.0 && finiteBound(vars[j].upper) && e.x[j] + d > vars[j].upper) ||
          (d < 0.0 && finiteBound(vars[j].lower) && e.x[j] + d < vars[j].lower)) {
        continue;
      }
      x[j] = e.x[j] + d;
      ok = view.evaluate(x, true, shifted, error);
      step = d;
    }
    if (!ok) {
      why = "no difference of gradients near the point: " + error;
      return false;
    }
    const std::vector<double> moved = view.lagrangianGradient(shifted, lambda);
    for (int a = 0; a < mv; ++a) h(a, b) = (moved[columns[a]] - base[columns[a]]) / step;
  }
  for (int a = 0; a < mv; ++a) {
    for (int b = a + 1; b < mv; ++b) {
      const double s = 0.5 * (h(a, b) + h(b, a));
      h(a, b) = h(b, a) = s;
    }
  }
  return true;
}

bool NegativeCurvature::find(const ProblemView& view, const Evaluation& e,
                             const std::vector<double>& lambda, double tolerance, int maxFree) {
  const int n = view.numVariables();
  const auto& vars = view.variables();
  const std::vector<char> fixed = variablesAtBounds(view, e.x, tolerance);
  free_.clear();
  bool curved = false;
  for (int j = 0; j < n; ++j) {
    if (fixed[j] || vars[j].lower == vars[j].upper) continue;
    free_.push_back(j);
    curved = curved || vars[j].nonlinear;
  }
  const int nf = static_cast<int>(free_.size());
  if (!curved || nf > maxFree || lambda.size() != static_cast<std::size_t>(view.numRows())) {
    return false;
  }
  std::vector<int> slot(n, -1);
  scale_.resize(nf);
  for (int a = 0; a < nf; ++a) {
    slot[free_[a]] = a;
    scale_[a] = scaleOf(e.x[free_[a]]);
  }

  // The active rows' gradients on the free variables, in their scales, as columns.
  rows_ = activeRows(view, e, tolerance);
  target_.clear();
  for (int i : rows_) {
    const NlRow& r = view.rows()[i];
    const bool lower =
        finiteBound(r.lower) &&
        (!finiteBound(r.upper) || std::fabs(e.rows[i] - r.lower) <= std::fabs(e.rows[i] - r.upper));
    target_.push_back(lower ? r.lower : r.upper);
  }
  const int w = static_cast<int>(rows_.size());
  const SparsePattern& p = view.pattern();
  Matrix at(nf, w);
  for (int k = 0; k < w; ++k) {
    const int i = rows_[k];
    for (int q = p.start[i]; q < p.start[i + 1]; ++q) {
      const int a = slot[p.columns[q]];
      if (a >= 0) at(a, k) += e.jacobian[q] * scale_[a];
    }
  }
  qr_ = std::make_unique<PivotedQR>(at, 1e-10);
  const int rank = qr_->rank(), nz = nf - rank;
  if (nz == 0) return false;

  Matrix h;
  std::string why;
  if (!lagrangianHessian(view, e, lambda, free_, h, why)) return false;
  double hessianScale = 0.0, gradientScale = 0.0;
  for (int a = 0; a < nf; ++a) {
    for (int b = 0; b < nf; ++b) {
      h(a, b) *= scale_[a] * scale_[b];
      hessianScale = std::max(hessianScale, std::fabs(h(a, b)));
    }
    gradientScale = std::max(gradientScale, std::fabs(e.gradient[free_[a]]) * scale_[a]);
  }

  // Z, a basis of the null space, and Zᵀ H Z.
  Matrix z(nf, nz);
  for (int k = 0; k < nz; ++k) {
    std::vector<double> unit(nf, 0.0);
    unit[rank + k] = 1.0;
    qr_->applyQ(unit);
    for (int a = 0; a < nf; ++a) z(a, k) = unit[a];
  }
  Matrix hz(nf, nz);
  for (int k = 0; k < nz; ++k) {
    for (int a = 0; a < nf; ++a) {
      double t = 0.0;
      for (int b = 0; b < nf; ++b) t += h(a, b) * z(b, k);
      hz(a, k) = t;
    }
  }
  Matrix reduced(nz, nz);
  for (int k = 0; k < nz; ++k) {
    for (int l = 0; l < nz; ++l) {
      double t = 0.0;
      for (int a = 0; a < nf; ++a) t += z(a, k) * hz(a, l);
      reduced(k, l) = t;
    }
  }
  std::vector<double> q;
  curvature_ = leastEigenpair(reduced, q);
  // The differences carry errors of about 1e-8 of the gradients' size in the variables'
  // scales: curvature at that level is no evidence.
  if (!(curvature_ < -1e-6 * std::max({1.0, hessianScale, gradientScale}))) return false;

  direction_.assign(n, 0.0);
  double largest = 0.0;
  for (int a = 0; a < nf; ++a) {
    double t = 0.0;
    for (int k = 0; k < nz; ++k) t += z(a, k) * q[k];
    direction_[free_[a]] = t * scale_[a];
    largest = std::max(largest, std::fabs(t));
  }
  if (!(largest > 0.0)) return false;
  for (double& d : direction_) d /= largest;
  curvature_ /= largest * largest;
  return true;
}

std::vector<double> NegativeCurvature::correction(const ProblemView& view,
                                                  const Evaluation& trial) const {
  std::vector<double> change(view.numVariables(), 0.0);
  const int rank = qr_->rank(), nf = static_cast<int>(free_.size());
  if (rank == 0) return change;
  std::vector<double> c(rank);
  for (int k = 0; k < rank; ++k) {
    const int w = qr_->permutation()[k];
    c[k] = target_[w] - trial.rows[rows_[w]];
  }
  std::vector<double> s = qr_->solveRt(c);
  s.resize(nf, 0.0);
  qr_->applyQ(s);
  for (int a = 0; a < nf; ++a) change[free_[a]] = s[a] * scale_[a];
  return change;
}

}  // namespace refhost::slp
