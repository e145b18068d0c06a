#include "subproblem.h"

#include <cmath>

#include "solver/rt_solver.h"

namespace refhost::slp {

Subproblem::Subproblem(const ProblemView& view, const Evaluation& start, bool elastic)
    : view_(view), lin_(view.problem(), model_), providers_(model_) {
  const auto& rows = view.rows();
  elasticOf_.assign(rows.size(), -1);
  if (!elastic) return;
  for (int i = 0; i < view.numRows(); ++i) {
    if (!rows[i].nonlinear && view.violation(i, start.rows[i]) == 0.0) continue;
    const int relation = model_.relation(lin_.equationOf(i));
    if (relation == RT_EQN_FREE) continue;
    // "_FEAS" in the name keeps the plug-in from scaling them: their values are violations.
    const bool up = relation != RT_EQN_LE, down = relation != RT_EQN_GE;
    if (up) {
      elastic_.push_back(model_.addVariable(rows[i].name + "_FEASP", 0.0, kInfinity));
      model_.addTerm(lin_.equationOf(i), elastic_.back(), 1.0);
      elasticOf_[i] = elastic_.back();
    }
    if (down) {
      elastic_.push_back(model_.addVariable(rows[i].name + "_FEASN", 0.0, kInfinity));
      model_.addTerm(lin_.equationOf(i), elastic_.back(), -1.0);
      if (elasticOf_[i] < 0) elasticOf_[i] = elastic_.back();
    }
  }
}

bool Subproblem::moveTo(const std::vector<double>& x, Evaluation& e, std::string& error) {
  if (!lin_.update(x.data(), error)) return false;
  e.x = x;
  e.phi = view_.sigma() * lin_.objective();
  e.rows = lin_.rowValues();
  e.jacobian = lin_.jacobianValues();
  e.gradient.assign(view_.numVariables(), 0.0);
  const std::vector<int>& columns = view_.problem().objectivePattern();
  const std::vector<double>& g = lin_.objectiveGradient();
  bool finite = std::isfinite(e.phi);
  for (std::size_t k = 0; k < columns.size(); ++k) {
    e.gradient[columns[k]] += view_.sigma() * g[k];
    finite = finite && std::isfinite(g[k]);
  }
  for (double r : e.rows) finite = finite && std::isfinite(r);
  for (double j : e.jacobian) finite = finite && std::isfinite(j);
  if (!finite) {
    error = "a value or derivative that is not a finite number";
    return false;
  }
  e.hasDerivatives = true;
  view_.measure(e);
  base_ = model_.values();
  for (int v : elastic_) base_[v] = 0.0;
  objectiveZeroed_ = false;
  return true;
}

void Subproblem::setBounds(const std::vector<double>& lower, const std::vector<double>& upper) {
  for (int j = 0; j < view_.numVariables(); ++j) {
    model_.lower()[j] = lower[j];
    model_.upper()[j] = upper[j];
  }
}

void Subproblem::setElasticCost(double cost) {
  // The plug-in maximizes a maximization's objective: there the violation costs negatively.
  for (int v : elastic_) model_.setObjective(v, view_.sigma() * cost);
}

void Subproblem::setPenalty(double penalty) {
  if (objectiveZeroed_) {
    const std::vector<int>& columns = view_.problem().objectivePattern();
    const std::vector<double>& g = lin_.objectiveGradient();
    // As the linearization writes it.
    for (std::size_t k = 0; k < columns.size(); ++k) model_.setObjective(columns[k], g[k]);
    objectiveZeroed_ = false;
  }
  setElasticCost(penalty);
}

void Subproblem::setFeasibilityMode() {
  for (int j = 0; j < view_.numVariables(); ++j) model_.setObjective(j, 0.0);
  objectiveZeroed_ = true;
  setElasticCost(1.0);
}

LpResult Subproblem::solve(RTMILSolver& solver, rt_cvgsum_t* summary) {
  LpResult result;
  model_.values() = base_;
  solver.setSosProvider(&providers_.sets);
  result.report = runMajorIteration(solver, model_, providers_, summary);
  const IterationReport& r = result.report;
  if (r.hasStatus && r.status == 8) {
    result.ending = LpEnding::kStopped;
    return result;
  }
  if (!r.finished || r.completed != 1) return result;
  if (r.outcome == 1 && r.hasStatus && r.status == 7) {
    result.ending = LpEnding::kNoSolution;
    return result;
  }
  // The plug-in writes outcome 0 only with the solution in the host's hands. At a limit it
  // hands back the point it stopped at, or the host's own values when it has none: either is
  // a point the driver may try.
  if (r.outcome == 0) {
    result.ending = LpEnding::kSolved;
  } else if (r.outcome == 1 && r.hasStatus && r.status == 2) {
    result.ending = LpEnding::kLimit;
  } else {
    return result;
  }
  const int n = view_.numVariables(), m = view_.numRows();
  result.v.assign(model_.values().begin(), model_.values().begin() + n);
  result.lambda.resize(m);
  for (int i = 0; i < m; ++i) {
    result.lambda[i] = view_.sigma() * model_.multipliers()[lin_.equationOf(i)];
  }
  for (double x : result.v) {
    if (!std::isfinite(x)) result.ending = LpEnding::kFailed;
  }
  for (double& y : result.lambda) {
    if (!std::isfinite(y)) y = 0.0;
  }
  return result;
}

}  // namespace refhost::slp
