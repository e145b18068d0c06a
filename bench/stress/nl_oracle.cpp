/*
 * Hands a model to Ipopt through its callback interface and returns the point it ends at, judged
 * again by the model's own functions. oracleSolve sets the options and starts the run; Ipopt then
 * asks ModelNlp for sizes, bounds, a start and values, and finalize_solution leaves the answer in
 * `result`. The callbacks share one dense row-by-row Jacobian layout and one sign for the sense.
 */
#include "nl_oracle.h"

#include <IpIpoptApplication.hpp>
#include <IpTNLP.hpp>
#include <algorithm>
#include <cmath>

namespace stress {

namespace {

using Ipopt::Index;
using Ipopt::Number;

// The model as Ipopt's problem, dense: the models have a handful of variables and rows.
class ModelNlp : public Ipopt::TNLP {
 public:
  // The model is kept by reference and must outlive this object; the start and the box are copies.
  ModelNlp(const NlModel& model, const std::vector<double>& from, std::vector<double> lower,
           std::vector<double> upper)
      : m_(model), from_(from), lower_(std::move(lower)), upper_(std::move(upper)) {
    // Ipopt minimizes, so a maximized f is passed as -f. The value and the gradient must both take
    // this sign; the final objective is evaluated without it.
    sign_ = m_.maximize ? -1.0 : 1.0;
  }

  OracleResult result;

  bool get_nlp_info(Index& n, Index& m, Index& nnzJac, Index& nnzHess,
                    IndexStyleEnum& style) override {
    n = m_.n;
    m = m_.m();
    nnzJac = m_.n * m_.m();
    // No second derivatives are supplied, which works only together with the limited-memory option
    // in oracleSolve.
    nnzHess = 0;
    style = C_STYLE;
    return true;
  }

  bool get_bounds_info(Index n, Number* xl, Number* xu, Index m, Number* gl, Number* gu) override {
    for (Index j = 0; j < n; ++j) {
      const std::size_t k = static_cast<std::size_t>(j);
      // A box replaces the model's bounds here and is not intersected with them.
      xl[j] = lower_.empty() ? m_.lower[k] : lower_[k];
      xu[j] = upper_.empty() ? m_.upper[k] : upper_[k];
      // This comes after the box, so an integer variable is fixed at its rounded start even if the
      // box says otherwise.
      if (m_.integer[k]) xl[j] = xu[j] = std::round(from_[k]);
      // Ipopt's default treats magnitudes from 1e19 up as no bound, so 2e19 stands for an open
      // side.
      xl[j] = std::isfinite(xl[j]) ? xl[j] : -2e19;
      xu[j] = std::isfinite(xu[j]) ? xu[j] : 2e19;
    }
    for (Index i = 0; i < m; ++i) {
      const std::size_t k = static_cast<std::size_t>(i);
      gl[i] = std::isfinite(m_.rowLower[k]) ? m_.rowLower[k] : -2e19;
      gu[i] = std::isfinite(m_.rowUpper[k]) ? m_.rowUpper[k] : 2e19;
    }
    return true;
  }

  bool get_starting_point(Index n, bool, Number* x, bool, Number*, Number*, Index, bool,
                          Number*) override {
    for (Index j = 0; j < n; ++j) x[j] = from_[static_cast<std::size_t>(j)];
    return true;
  }

  bool eval_f(Index n, const Number* x, bool, Number& value) override {
    double f = 0.0;
    // False tells Ipopt that the function is undefined at this point, and its line search can then
    // try a shorter step.
    if (!evaluate(m_, m_.objective, point(n, x), &f, nullptr)) return false;
    value = sign_ * f;
    return true;
  }

  bool eval_grad_f(Index n, const Number* x, bool, Number* grad) override {
    double f = 0.0;
    std::vector<double> g;
    if (!evaluate(m_, m_.objective, point(n, x), &f, &g)) return false;
    for (Index j = 0; j < n; ++j) grad[j] = sign_ * g[static_cast<std::size_t>(j)];
    return true;
  }

  bool eval_g(Index n, const Number* x, bool, Index m, Number* g) override {
    const std::vector<double> p = point(n, x);
    for (Index i = 0; i < m; ++i) {
      if (!evaluate(m_, m_.rows[static_cast<std::size_t>(i)], p, &g[i], nullptr)) return false;
    }
    return true;
  }

  bool eval_jac_g(Index n, const Number* x, bool, Index m, Index, Index* rows, Index* cols,
                  Number* values) override {
    // Ipopt asks first for the positions, with null values, and later for the numbers. Both
    // answers must use the index i * n + j: with 3 variables, row 1 and column 2 go to entry 5.
    if (values == nullptr) {
      for (Index i = 0; i < m; ++i) {
        for (Index j = 0; j < n; ++j) rows[i * n + j] = i, cols[i * n + j] = j;
      }
      return true;
    }
    const std::vector<double> p = point(n, x);
    for (Index i = 0; i < m; ++i) {
      double v = 0.0;
      std::vector<double> g;
      if (!evaluate(m_, m_.rows[static_cast<std::size_t>(i)], p, &v, &g)) return false;
      for (Index j = 0; j < n; ++j) values[i * n + j] = g[static_cast<std::size_t>(j)];
    }
    return true;
  }

  void finalize_solution(Ipopt::SolverReturn status, Index n, const Number* x, const Number*,
                         const Number*, Index, const Number*, const Number*, Number,
                         const Ipopt::IpoptData*, Ipopt::IpoptCalculatedQuantities*) override {
    result.status = "Ipopt return " + std::to_string(static_cast<int>(status));
    result.x = point(n, x);
    // Ipopt may stop a hair outside a bound; the bounds are the model's own.
    for (int j = 0; j < m_.n; ++j) {
      const std::size_t k = static_cast<std::size_t>(j);
      result.x[k] = std::clamp(result.x[k], m_.lower[k], m_.upper[k]);
      if (m_.integer[k]) result.x[k] = std::round(result.x[k]);
    }
    double f = 0.0;
    // Judged after clamping and rounding, since either can move a row's value. The objective is
    // evaluated separately because violation looks only at bounds, integrality and rows.
    result.feasible =
        evaluate(m_, m_.objective, result.x, &f, nullptr) && violation(m_, result.x) <= 1e-8;
    result.objective = f;
  }

 private:
  static std::vector<double> point(Index n, const Number* x) { return {x, x + n}; }

  const NlModel& m_;
  std::vector<double> from_, lower_, upper_;
  double sign_ = 1.0;
};

}  // namespace

OracleResult oracleSolve(const NlModel& model, const std::vector<double>& from,
                         const std::vector<double>& lower, const std::vector<double>& upper) {
  Ipopt::SmartPtr<ModelNlp> nlp = new ModelNlp(model, from, lower, upper);
  Ipopt::SmartPtr<Ipopt::IpoptApplication> app = IpoptApplicationFactory();
  app->Options()->SetIntegerValue("print_level", 0);
  app->Options()->SetStringValue("sb", "yes");
  app->Options()->SetStringValue("hessian_approximation", "limited-memory");
  app->Options()->SetNumericValue("tol", 1e-10);
  app->Options()->SetNumericValue("constr_viol_tol", 1e-10);
  app->Options()->SetIntegerValue("max_iter", 3000);
  app->Options()->SetStringValue("mu_strategy", "adaptive");
  // The tolerances on the model as it stands, not on a scaled copy, and bounds not relaxed:
  // the point must satisfy the model as the driver's does.
  app->Options()->SetStringValue("nlp_scaling_method", "none");
  app->Options()->SetNumericValue("bound_relax_factor", 0.0);
  if (app->Initialize() != Ipopt::Solve_Succeeded) {
    OracleResult none;
    none.status = "Ipopt did not start";
    return none;
  }
  // The return code is not read: the verdict is in `result`, which says infeasible until
  // finalize_solution fills it.
  app->OptimizeTNLP(nlp);
  return nlp->result;
}

}  // namespace stress
