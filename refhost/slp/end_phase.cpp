#include "end_phase.h"

#include <algorithm>
#include <cmath>

#include "curvature.h"

namespace refhost::slp {

namespace {

constexpr double kMaxNewtonStep = 1e6;  // in the variables' scales

double scaleOf(double x) { return std::max(1.0, std::fabs(x)); }

bool atBound(double value, double bound, double tolerance) {
  return finiteBound(bound) && std::fabs(value - bound) <= tolerance * scaleOf(bound);
}

}  // namespace

bool EqualityStep::build(const ProblemView& view, const Evaluation& e, const std::vector<double>& v,
                         const std::vector<double>& multipliers, const std::vector<char>& guarded,
                         double tolerance, std::string& why) {
  const int n = view.numVariables(), m = view.numRows();
  const auto& vars = view.variables();
  base_ = &e;
  guarded_ = guarded;
  std::vector<double> d(n, 0.0), lp(n);
  for (int j = 0; j < n; ++j) lp[j] = v[j] - e.x[j];

  // Variables: integer and fixed ones stay, those the subproblem put on a bound go there.
  std::vector<int> onBound;
  moving_.clear();
  for (int j = 0; j < n; ++j) {
    if (view.isInteger(j)) {
      if (std::fabs(lp[j]) > 0.5) {
        why = "the subproblem changes an integer variable";
        return false;
      }
      continue;
    }
    if (vars[j].lower == vars[j].upper) continue;
    const int forced = forcedVariables_.empty() ? 0 : forcedVariables_[j];
    if (forced < 0 || (forced == 0 && atBound(v[j], vars[j].lower, tolerance))) {
      d[j] = vars[j].lower - e.x[j];
    } else if (forced > 0 || atBound(v[j], vars[j].upper, tolerance)) {
      d[j] = vars[j].upper - e.x[j];
    } else {
      moving_.push_back(j);
      continue;
    }
    if (d[j] != 0.0) onBound.push_back(j);
  }
  numFree_ = static_cast<int>(moving_.size());
  moving_.insert(moving_.end(), onBound.begin(), onBound.end());
  if (numFree_ == 0 || static_cast<int>(moving_.size()) > kMaxEndPhaseSize) {
    why = numFree_ == 0 ? "no free variable" : "too many variables for the dense end phase";
    return false;
  }
  slot_.assign(n, -1);
  for (int k = 0; k < static_cast<int>(moving_.size()); ++k) slot_[moving_[k]] = k;

  // Rows: those the subproblem's linearization holds at a bound or violates.
  const std::vector<double> lin = view.linearizedRows(e, lp);
  rows_.clear();
  target_.clear();
  for (int i = 0; i < m; ++i) {
    const NlRow& r = view.rows()[i];
    const int forced = forcedRows_.empty() ? 0 : forcedRows_[i];
    const bool lower = forced < 0 || (forced == 0 && finiteBound(r.lower) &&
                                      lin[i] <= r.lower + tolerance * scaleOf(r.lower));
    const bool upper = forced > 0 || (forced == 0 && finiteBound(r.upper) &&
                                      lin[i] >= r.upper - tolerance * scaleOf(r.upper));
    if (!lower && !upper) continue;
    rows_.push_back(i);
    target_.push_back(
        lower && upper
            ? (std::fabs(lin[i] - r.lower) <= std::fabs(lin[i] - r.upper) ? r.lower : r.upper)
        : lower ? r.lower
                : r.upper);
  }
  const int w = static_cast<int>(rows_.size());
  if (w > 2 * kMaxEndPhaseSize) {
    why = "too many active rows for the dense end phase";
    return false;
  }

  // Aᵀ: the working rows' gradients on the free variables, and the rows' targets less the
  // part that the moves onto bounds take.
  const SparsePattern& p = view.pattern();
  Matrix at(numFree_, w);
  std::vector<double> c(w);
  for (int k = 0; k < w; ++k) {
    const int i = rows_[k];
    c[k] = target_[k] - e.rows[i];
    for (int q = p.start[i]; q < p.start[i + 1]; ++q) {
      const int j = p.columns[q];
      if (slot_[j] >= 0 && slot_[j] < numFree_) {
        at(slot_[j], k) += e.jacobian[q];
      } else {
        c[k] -= e.jacobian[q] * d[j];
      }
    }
  }
  qr_ = std::make_unique<PivotedQR>(at, 1e-10);
  const PivotedQR& qr = *qr_;
  const int rank = qr.rank();

  // The subproblem's multipliers give the Hessian of the Lagrangian: far from a stationary
  // point they are the estimate that the linearization supports, as least squares are not.
  if (!lagrangianHessian(view, e, multipliers, moving_, h_, why)) return false;

  // Particular solution d_Y of the working rows.
  std::vector<double> cp(rank);
  for (int k = 0; k < rank; ++k) cp[k] = c[qr.permutation()[k]];
  dY_ = qr.solveRt(cp);
  dY_.resize(numFree_, 0.0);
  qr.applyQ(dY_);
  for (int k = 0; k < numFree_; ++k) d[moving_[k]] = dY_[k];
  fixedPart_ = d;

  // The null space of the working rows and the reduced problem on it:
  //   (Zᵀ H Z) q = -Zᵀ (∇φ + H d), d the particular step and the moves onto bounds.
  const int nz = numFree_ - rank;
  const int mv = static_cast<int>(moving_.size());
  std::vector<double> g(numFree_);
  for (int a = 0; a < numFree_; ++a) {
    double t = e.gradient[moving_[a]];
    for (int b = 0; b < mv; ++b) t += h_(a, b) * d[moving_[b]];
    g[a] = t;
  }
  z_ = Matrix(numFree_, nz);
  for (int k = 0; k < nz; ++k) {
    std::vector<double> unit(numFree_, 0.0);
    unit[rank + k] = 1.0;
    qr.applyQ(unit);
    for (int a = 0; a < numFree_; ++a) z_(a, k) = unit[a];
  }
  Matrix hz(numFree_, nz);
  for (int k = 0; k < nz; ++k) {
    for (int a = 0; a < numFree_; ++a) {
      double t = 0.0;
      for (int b = 0; b < numFree_; ++b) t += h_(a, b) * z_(b, k);
      hz(a, k) = t;
    }
  }
  hessianScale_ = 0.0;
  for (double h : h_.a) hessianScale_ = std::max(hessianScale_, std::fabs(h));
  reduced_ = Matrix(nz, nz);
  metric_ = Matrix(nz, nz);
  reducedRhs_.assign(nz, 0.0);
  largest_ = 0.0;
  for (int k = 0; k < nz; ++k) {
    for (int l = 0; l < nz; ++l) {
      double t = 0.0, u = 0.0;
      for (int a = 0; a < numFree_; ++a) {
        t += z_(a, k) * hz(a, l);
        const double scale = scaleOf(e.x[moving_[a]]);
        u += z_(a, k) * z_(a, l) / (scale * scale);
      }
      reduced_(k, l) = t;
      metric_(k, l) = u;
    }
    largest_ = std::max(largest_, std::fabs(reduced_(k, k)));
    for (int a = 0; a < numFree_; ++a) reducedRhs_[k] -= z_(a, k) * g[a];
  }
  return true;
}

bool EqualityStep::solve(const ProblemView& view, double radius, std::string& why) {
  blocker_ = Blocker();
  const Evaluation& e = *base_;
  const int n = view.numVariables(), m = view.numRows();
  const auto& vars = view.variables();
  const PivotedQR& qr = *qr_;
  const int rank = qr.rank(), nz = z_.cols;
  const int mv = static_cast<int>(moving_.size());
  std::vector<double> d = fixedPart_;
  if (nz > 0) {
    // The Newton step when the radius is infinite and the reduced Hessian positive definite;
    // else Levenberg: the least τ (of a few tried) that gives a positive definite reduced
    // Hessian and a step along the rows within the radius.
    const bool newton = !std::isfinite(radius);
    double tau = 0.0;
    bool found = false;
    std::vector<double> q;
    for (int attempt = 0; attempt < 40 && !found; ++attempt) {
      factor_ = reduced_;
      for (std::size_t k = 0; k < factor_.a.size(); ++k) factor_.a[k] += tau * metric_.a[k];
      if (cholesky(factor_, 1e-13 * hessianScale_)) {
        q = reducedRhs_;
        choleskySolve(factor_, q);
        double size = 0.0;
        for (int a = 0; a < numFree_; ++a) {
          double t = 0.0;
          for (int k = 0; k < nz; ++k) t += z_(a, k) * q[k];
          size = std::max(size, std::fabs(t) / scaleOf(e.x[moving_[a]]));
        }
        // A Newton step of that length comes of a direction without curvature (a
        // semidefinite reduced Hessian that rounding made positive).
        found = newton ? size <= kMaxNewtonStep : size <= radius;
      }
      if (!found && newton) break;
      if (!found) tau = tau == 0.0 ? 1e-8 * (1.0 + largest_ + hessianScale_) : tau * 10.0;
    }
    if (!found) {
      why = newton ? "the reduced Hessian is not positive definite"
                   : "no positive definite reduced Hessian";
      return false;
    }
    for (int a = 0; a < numFree_; ++a) {
      double t = dY_[a];
      for (int k = 0; k < nz; ++k) t += z_(a, k) * q[k];
      d[moving_[a]] = t;
    }
  }

  // Within a finite radius the whole step is: the part that satisfies the working rows, a
  // Newton step of its own, can be as long as the null-space part.
  if (std::isfinite(radius)) {
    double size = 0.0;
    for (int j : moving_) size = std::max(size, std::fabs(d[j]) / scaleOf(e.x[j]));
    if (size > radius) {
      for (int j : moving_) d[j] *= radius / size;
    }
  }

  // Multipliers of the step: Aᵀλ = ∇φ + H d on the free variables.
  lambda_.assign(m, 0.0);
  {
    std::vector<double> b(numFree_);
    for (int a = 0; a < numFree_; ++a) {
      double t = e.gradient[moving_[a]];
      for (int bb = 0; bb < mv; ++bb) t += h_(a, bb) * d[moving_[bb]];
      b[a] = t;
    }
    qr.applyQt(b);
    b.resize(rank);
    const std::vector<double> u = qr.solveR(b);
    for (int k = 0; k < rank; ++k) lambda_[rows_[qr.permutation()[k]]] = u[k];
  }

  // The fraction of the step that keeps the bounds and the rows the point satisfies, and what
  // blocks it.
  double alpha = 1.0;
  const auto limit = [&](double room, double rate, Blocker blocker) {
    const double fraction = std::max(0.0, room) / rate;
    if (fraction < alpha) {
      alpha = fraction;
      blocker_ = blocker;
    }
  };
  for (int k = 0; k < numFree_; ++k) {
    const int j = moving_[k];
    if (d[j] > 0.0 && finiteBound(vars[j].upper)) {
      limit(vars[j].upper - e.x[j], d[j], {false, j, 1});
    }
    if (d[j] < 0.0 && finiteBound(vars[j].lower)) {
      limit(e.x[j] - vars[j].lower, -d[j], {false, j, -1});
    }
  }
  const std::vector<double> change = view.linearizedRows(e, d);
  std::vector<char> working(m, 0);
  for (int i : rows_) working[i] = 1;
  for (int i = 0; i < m; ++i) {
    // A working row's linear value is its target: the step holds it there. Another row that
    // the point satisfies blocks the step where its linearization leaves its bounds (a guarded
    // row for good; an elastic one joins the working set on the next try).
    if (working[i] || view.violation(i, e.rows[i]) > 0.0) continue;
    const NlRow& r = view.rows()[i];
    const double a = change[i] - e.rows[i];
    if (a > 0.0 && finiteBound(r.upper)) limit(r.upper - e.rows[i], a, {true, i, 1});
    if (a < 0.0 && finiteBound(r.lower)) limit(e.rows[i] - r.lower, -a, {true, i, -1});
  }
  if (alpha < 0.01) {
    why = "a bound blocks the step";
    return false;
  }
  step_.assign(n, 0.0);
  for (int j = 0; j < n; ++j) step_[j] = alpha * d[j];
  return true;
}

bool EqualityStep::holdBlocker(const ProblemView& view) {
  if (blocker_.index < 0) return false;
  std::vector<signed char>& held = blocker_.row ? forcedRows_ : forcedVariables_;
  if (held.empty()) held.assign(blocker_.row ? view.numRows() : view.numVariables(), 0);
  if (held[blocker_.index] != 0) return false;
  held[blocker_.index] = static_cast<signed char>(blocker_.side);
  return true;
}

double EqualityStep::predictedDecrease(const ProblemView& view, const Evaluation& e, double penalty,
                                       double alpha) const {
  const int mv = static_cast<int>(moving_.size());
  double linear = 0.0, curvature = 0.0;
  for (int j = 0; j < view.numVariables(); ++j) linear += e.gradient[j] * step_[j];
  for (int a = 0; a < mv; ++a) {
    for (int b = 0; b < mv; ++b) curvature += step_[moving_[a]] * h_(a, b) * step_[moving_[b]];
  }
  std::vector<double> d = step_;
  for (double& v : d) v *= alpha;
  return penalty * (e.violationSum - view.linearizedViolation(e, d)) - alpha * linear -
         0.5 * alpha * alpha * curvature;
}

bool EqualityStep::inside(const ProblemView& view, const std::vector<double>& x) const {
  const auto& vars = view.variables();
  for (int j = 0; j < view.numVariables(); ++j) {
    if ((finiteBound(vars[j].lower) && x[j] < vars[j].lower) ||
        (finiteBound(vars[j].upper) && x[j] > vars[j].upper)) {
      return false;
    }
  }
  std::vector<double> d(x.size());
  for (std::size_t j = 0; j < x.size(); ++j) d[j] = x[j] - base_->x[j];
  const std::vector<double> rows = view.linearizedRows(*base_, d);
  for (int i = 0; i < view.numRows(); ++i) {
    // A guarded row is linear: its linearization is its value.
    if (guarded_[i] && view.violation(i, rows[i]) > view.violation(i, base_->rows[i])) {
      return false;
    }
  }
  return true;
}

bool EqualityStep::correction(const ProblemView& view, const Evaluation& trial,
                              std::vector<double>& x) const {
  const PivotedQR& qr = *qr_;
  const int rank = qr.rank();
  std::vector<double> c(rank);
  for (int k = 0; k < rank; ++k) {
    const int w = qr.permutation()[k];
    c[k] = target_[w] - trial.rows[rows_[w]];
  }
  std::vector<double> s = qr.solveRt(c);
  s.resize(numFree_, 0.0);
  qr.applyQ(s);
  // Of the corrections that do so, the one the quadratic model likes best: along the rows the
  // least, across them as the Hessian says (a variable without curvature takes it up).
  const int nz = z_.cols;
  if (nz > 0) {
    std::vector<double> q(nz, 0.0);
    for (int k = 0; k < nz; ++k) {
      for (int a = 0; a < numFree_; ++a) {
        double hs = 0.0;
        for (int b = 0; b < numFree_; ++b) hs += h_(a, b) * s[b];
        q[k] -= z_(a, k) * hs;
      }
    }
    choleskySolve(factor_, q);
    for (int a = 0; a < numFree_; ++a) {
      for (int k = 0; k < nz; ++k) s[a] += z_(a, k) * q[k];
    }
  }
  x = trial.x;
  for (int a = 0; a < numFree_; ++a) x[moving_[a]] += s[a];
  return inside(view, x);
}

}  // namespace refhost::slp
