#include "kkt.h"

#include <algorithm>
#include <cmath>

#include "dense.h"

namespace refhost::slp {

namespace {

double scaleOf(double x) { return std::max(1.0, std::fabs(x)); }

bool near(double value, double bound, double tolerance) {
  return finiteBound(bound) &&
         std::fabs(value - bound) <= tolerance * std::max(1.0, std::fabs(bound));
}

// Rows of J restricted to the free variables, as columns of a dense matrix.
Matrix freeTransposedJacobian(const ProblemView& view, const Evaluation& e,
                              const std::vector<int>& rows, const std::vector<int>& freeIndex,
                              int numFree) {
  Matrix at(numFree, static_cast<int>(rows.size()));
  const SparsePattern& p = view.pattern();
  for (int c = 0; c < static_cast<int>(rows.size()); ++c) {
    const int i = rows[c];
    for (int k = p.start[i]; k < p.start[i + 1]; ++k) {
      const int f = freeIndex[p.columns[k]];
      if (f >= 0) at(f, c) += e.jacobian[k];
    }
  }
  return at;
}

// Conjugate gradients on the normal equations (CGLS) for models too large for the dense QR.
std::vector<double> sparseLeastSquares(const ProblemView& view, const Evaluation& e,
                                       const std::vector<int>& rows,
                                       const std::vector<char>& fixed) {
  const SparsePattern& p = view.pattern();
  const int n = view.numVariables();
  const int w = static_cast<int>(rows.size());
  const auto times = [&](const std::vector<double>& y) {  // Aᵀ y on the free variables
    std::vector<double> out(n, 0.0);
    for (int c = 0; c < w; ++c) {
      const int i = rows[c];
      for (int k = p.start[i]; k < p.start[i + 1]; ++k) {
        if (!fixed[p.columns[k]]) out[p.columns[k]] += e.jacobian[k] * y[c];
      }
    }
    return out;
  };
  const auto timesT = [&](const std::vector<double>& r) {  // A r
    std::vector<double> out(w, 0.0);
    for (int c = 0; c < w; ++c) {
      const int i = rows[c];
      for (int k = p.start[i]; k < p.start[i + 1]; ++k) {
        if (!fixed[p.columns[k]]) out[c] += e.jacobian[k] * r[p.columns[k]];
      }
    }
    return out;
  };
  std::vector<double> y(w, 0.0), r(n, 0.0);
  for (int j = 0; j < n; ++j) r[j] = fixed[j] ? 0.0 : e.gradient[j];
  std::vector<double> s = timesT(r), d = s;
  double gamma = 0.0;
  for (double v : s) gamma += v * v;
  const double stop = gamma * 1e-24;
  for (int it = 0; it < 2 * w + 10 && gamma > stop; ++it) {
    const std::vector<double> q = times(d);
    double qq = 0.0;
    for (double v : q) qq += v * v;
    if (qq <= 0.0) break;
    const double alpha = gamma / qq;
    for (int c = 0; c < w; ++c) y[c] += alpha * d[c];
    for (int j = 0; j < n; ++j) r[j] -= alpha * q[j];
    s = timesT(r);
    double next = 0.0;
    for (double v : s) next += v * v;
    for (int c = 0; c < w; ++c) d[c] = s[c] + (next / gamma) * d[c];
    gamma = next;
  }
  return y;
}

std::vector<double> multipliersOn(const ProblemView& view, const Evaluation& e,
                                  const std::vector<int>& rows, const std::vector<char>& fixed) {
  const int n = view.numVariables();
  std::vector<double> lambda(view.numRows(), 0.0);
  if (rows.empty()) return lambda;
  std::vector<int> freeIndex(n, -1);
  int numFree = 0;
  for (int j = 0; j < n; ++j) {
    if (!fixed[j]) freeIndex[j] = numFree++;
  }
  if (numFree == 0) return lambda;
  std::vector<double> y;
  if (static_cast<double>(numFree) * rows.size() <= 4e5) {
    const PivotedQR qr(freeTransposedJacobian(view, e, rows, freeIndex, numFree), 1e-11);
    std::vector<double> b(numFree);
    for (int j = 0; j < n; ++j) {
      if (freeIndex[j] >= 0) b[freeIndex[j]] = e.gradient[j];
    }
    qr.applyQt(b);
    b.resize(qr.rank());
    const std::vector<double> u = qr.solveR(b);
    y.assign(rows.size(), 0.0);
    for (int k = 0; k < qr.rank(); ++k) y[qr.permutation()[k]] = u[k];
  } else {
    y = sparseLeastSquares(view, e, rows, fixed);
  }
  for (std::size_t c = 0; c < rows.size(); ++c) lambda[rows[c]] = std::isfinite(y[c]) ? y[c] : 0.0;
  return lambda;
}

}  // namespace

std::vector<char> variablesAtBounds(const ProblemView& view, const std::vector<double>& x,
                                    double tolerance) {
  const auto& vars = view.variables();
  std::vector<char> fixed(x.size(), 0);
  for (std::size_t j = 0; j < x.size(); ++j) {
    fixed[j] = view.isInteger(static_cast<int>(j)) || near(x[j], vars[j].lower, tolerance) ||
               near(x[j], vars[j].upper, tolerance);
  }
  return fixed;
}

std::vector<int> activeRows(const ProblemView& view, const Evaluation& e, double tolerance) {
  std::vector<int> rows;
  for (int i = 0; i < view.numRows(); ++i) {
    const NlRow& r = view.rows()[i];
    if (near(e.rows[i], r.lower, tolerance) || near(e.rows[i], r.upper, tolerance) ||
        (finiteBound(r.lower) && r.lower == r.upper)) {
      rows.push_back(i);
    }
  }
  return rows;
}

double kktResidual(const ProblemView& view, const Evaluation& e, const std::vector<double>& lambda,
                   double tolerance, double optimality) {
  return kktResiduals(view, e, lambda, tolerance, optimality).absolute;
}

KktResiduals kktResiduals(const ProblemView& view, const Evaluation& e,
                          const std::vector<double>& lambda, double tolerance, double optimality) {
  const std::vector<double> r = view.lagrangianGradient(e, lambda);
  double gradientNorm = 0.0, scaledGradientNorm = 0.0;
  for (int j = 0; j < view.numVariables(); ++j) {
    gradientNorm = std::max(gradientNorm, std::fabs(e.gradient[j]));
    scaledGradientNorm = std::max(scaledGradientNorm, std::fabs(e.gradient[j]) * scaleOf(e.x[j]));
  }
  double residual = 0.0, scaled = 0.0;
  const auto& vars = view.variables();
  // What moving onto a bound may gain and still leave the point optimal, in the objective's
  // units: within the tolerance of a bound a steep function can still fall by any amount
  // (-log x, 1e-7 from 0, falls by 1 on the way; without end below).
  const double promised = optimality * scaleOf(e.phi);
  for (int j = 0; j < view.numVariables(); ++j) {
    if (view.isInteger(j)) continue;
    bool atLower = near(e.x[j], vars[j].lower, tolerance) || e.x[j] < vars[j].lower;
    bool atUpper = near(e.x[j], vars[j].upper, tolerance) || e.x[j] > vars[j].upper;
    // A variable the gradient pushes onto a bound is on it only when the rest of the way
    // promises no more than that; otherwise it is free, and its whole gradient counts.
    if (atLower && r[j] > 0.0 && r[j] * (e.x[j] - vars[j].lower) > promised) atLower = false;
    if (atUpper && r[j] < 0.0 && -r[j] * (vars[j].upper - e.x[j]) > promised) atUpper = false;
    if (atLower && atUpper) continue;
    const double part = std::max(0.0, atLower ? -r[j] : atUpper ? r[j] : std::fabs(r[j]));
    residual = std::max(residual, part);
    scaled = std::max(scaled, part * scaleOf(e.x[j]));
  }
  for (int i = 0; i < view.numRows(); ++i) {
    const NlRow& row = view.rows()[i];
    const double y = lambda[i];
    if (y == 0.0 || (finiteBound(row.lower) && row.lower == row.upper)) continue;
    // λ > 0 holds the row at its lower bound, λ < 0 at its upper bound.
    const double bound = y > 0.0 ? row.lower : row.upper;
    const double gap = !finiteBound(bound) ? 1.0 : std::min(1.0, std::fabs(e.rows[i] - bound));
    residual = std::max(residual, std::fabs(y) * gap);
  }
  KktResiduals out;
  out.absolute = residual / std::max(1.0, gradientNorm);
  out.scaled = std::max(out.absolute, scaled / std::max(1.0, scaledGradientNorm));
  return out;
}

std::vector<double> leastSquaresMultipliers(const ProblemView& view, const Evaluation& e,
                                            const std::vector<int>& rows,
                                            const std::vector<char>& fixed, double tolerance,
                                            double optimality) {
  std::vector<double> best = multipliersOn(view, e, rows, fixed);
  double bestResidual = kktResidual(view, e, best, tolerance, optimality);
  // One correction of the active set: rows and bounds whose multipliers have the wrong sign.
  std::vector<int> kept;
  for (int i : rows) {
    const NlRow& row = view.rows()[i];
    const bool equation = finiteBound(row.lower) && row.lower == row.upper;
    const bool lowerActive = std::fabs(e.rows[i] - row.lower) <= std::fabs(e.rows[i] - row.upper);
    if (equation || best[i] == 0.0 || (best[i] > 0.0) == lowerActive) kept.push_back(i);
  }
  const std::vector<double> r = view.lagrangianGradient(e, best);
  std::vector<char> released = fixed;
  const auto& vars = view.variables();
  for (int j = 0; j < view.numVariables(); ++j) {
    if (!fixed[j] || view.isInteger(j)) continue;
    const bool atLower = std::fabs(e.x[j] - vars[j].lower) <= std::fabs(e.x[j] - vars[j].upper);
    if ((atLower && r[j] < 0.0) || (!atLower && r[j] > 0.0)) released[j] = 0;
  }
  if (kept.size() == rows.size() && released == fixed) return best;
  std::vector<double> second = multipliersOn(view, e, kept, released);
  if (kktResidual(view, e, second, tolerance, optimality) < bestResidual) best.swap(second);
  return best;
}

}  // namespace refhost::slp
