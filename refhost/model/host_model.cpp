#include "refhost/host_model.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace refhost {

int HostModel::addVariable(std::string_view varName, double lower, double upper, int type) {
  varNames_.add(varName);
  values_.push_back(0.0);
  lower_.push_back(lower);
  upper_.push_back(upper);
  reducedCosts_.push_back(0.0);
  varHandles_.push_back(varKinds_.handleOf(type, 0));
  objective_.push_back(0.0);
  return numVariables() - 1;
}

int HostModel::addEquation(std::string_view eqnName, int relation, double rhs) {
  eqnNames_.add(eqnName);
  rhs_.push_back(rhs);
  scales_.push_back(1.0);
  multipliers_.push_back(0.0);
  residuals_.push_back(0.0);
  eqnHandles_.push_back(eqnKinds_.handleOf(relation, 1));
  return numEquations() - 1;
}

int HostModel::addTerm(int equation, int variable, double coefficient) {
  if (equation < 0 || equation >= numEquations() || variable < 0 || variable >= numVariables()) {
    throw std::out_of_range("term outside the model");
  }
  termRows_.push_back(equation + 1);
  termCols_.push_back(variable + 1);
  termVals_.push_back(coefficient);
  return numTerms() - 1;
}

void HostModel::setObjective(int variable, double coefficient) {
  objective_.at(variable) = coefficient;
}

double HostModel::objectiveCoefficient(int variable) const { return objective_.at(variable); }

int HostModel::numIntegerVariables() const {
  int count = 0;
  for (int j = 0; j < numVariables(); ++j) {
    const int type = variableType(j);
    if (type == RT_VAR_INTEGER || type == RT_VAR_BINARY) ++count;
  }
  return count;
}

void HostModel::evaluateResiduals() {
  for (int i = 0; i < numEquations(); ++i) residuals_[i] = -rhs_[i];
  for (int e = 0; e < numTerms(); ++e) {
    residuals_[termRows_[e] - 1] += termVals_[e] * values_[termCols_[e] - 1];
  }
}

int HostModel::numObjectiveEntries() const {
  return static_cast<int>(
      std::count_if(objective_.begin(), objective_.end(), [](double c) { return c != 0.0; }));
}

// The derivative provider hands out the term arrays themselves, and the objective provider reads
// the coefficients: a gradient copy of its own cost 12 bytes per entry for the whole run.
// The plug-in multiplies the gradient by the sense; for a maximization it hands the optimizer
// the negated gradient again, and so maximizes c·x.
void HostModel::objectiveEntries(int* columns, double* gradient) const {
  const double sign = maximize_ ? -1.0 : 1.0;
  int k = 0;
  for (int j = 0; j < numVariables(); ++j) {
    if (objective_[j] == 0.0) continue;
    if (columns != nullptr) columns[k] = j + 1;
    if (gradient != nullptr) gradient[k] = sign * objective_[j];
    ++k;
  }
}

double HostModel::objectiveValue() const {
  double value = objectiveConstant_;
  for (int j = 0; j < numVariables(); ++j) value += objective_[j] * values_[j];
  return value;
}

std::vector<double> HostModel::activities() const {
  std::vector<double> rows(rhs_.size(), 0.0);
  for (int e = 0; e < numTerms(); ++e) {
    rows[termRows_[e] - 1] += termVals_[e] * values_[termCols_[e] - 1];
  }
  return rows;
}

bool HostModel::feasible(double tolerance) const {
  const auto beyond = [tolerance](double excess, double bound) {
    return !(excess <= tolerance * std::max(1.0, std::fabs(bound)));  // NaN is beyond
  };
  for (int j = 0; j < numVariables(); ++j) {
    const double x = values_[j];
    if (lower_[j] > -kInfinity && beyond(lower_[j] - x, lower_[j])) return false;
    if (upper_[j] < kInfinity && beyond(x - upper_[j], upper_[j])) return false;
    const int type = variableType(j);
    if ((type == RT_VAR_INTEGER || type == RT_VAR_BINARY) &&
        beyond(std::fabs(x - std::round(x)), 0.0)) {
      return false;
    }
  }
  const std::vector<double> rows = activities();
  for (int i = 0; i < numEquations(); ++i) {
    if (!included(i)) continue;
    const double a = rows[i], b = rhs_[i];
    switch (relation(i)) {
      case RT_EQN_EQ:
        if (beyond(std::fabs(a - b), b)) return false;
        break;
      case RT_EQN_LT:
      case RT_EQN_LE:
        if (beyond(a - b, b)) return false;
        break;
      case RT_EQN_GT:
      case RT_EQN_GE:
        if (beyond(b - a, b)) return false;
        break;
      default:
        break;
    }
  }
  return true;
}

}  // namespace refhost
