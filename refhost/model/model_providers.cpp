#include "refhost/model_providers.h"

#include <algorithm>

namespace refhost {

void writeName(std::string_view name, int width, char* buffer) {
  if (buffer == nullptr || width <= 0) return;
  const std::size_t n = std::min(name.size(), static_cast<std::size_t>(width - 1));
  name.copy(buffer, n);  // an empty view may have no data at all
  buffer[n] = '\0';
}

int ModelVars::inqNumVars() { return model_.numVariables(); }
double* ModelVars::values() { return model_.values().data(); }
const double* ModelVars::lowerBounds() { return model_.lower().data(); }
const double* ModelVars::upperBounds() { return model_.upper().data(); }
double* ModelVars::reducedCosts() { return model_.reducedCosts().data(); }

rt_handle_t* ModelVars::handles() { return model_.variableHandles(); }

// A name request outside 1..n gets the empty name rather than someone else's.
void ModelVars::names(int first, int, int width, char* buffer) {
  const bool known = first >= 1 && first <= model_.numVariables();
  writeName(known ? model_.variableName(first - 1) : std::string_view(), width, buffer);
}

int ModelEqns::inqNumEqns() { return model_.numEquations(); }
const double* ModelEqns::residuals() { return model_.residuals().data(); }
const double* ModelEqns::scales() { return model_.scales().data(); }
double* ModelEqns::multipliers() { return model_.multipliers().data(); }

rt_handle_t* ModelEqns::handles() { return model_.equationHandles(); }

void ModelEqns::names(int first, int, int width, char* buffer) {
  const bool known = first >= 1 && first <= model_.numEquations();
  writeName(known ? model_.equationName(first - 1) : std::string_view(), width, buffer);
}

int ModelDerivs::inqNumNonzeros() { return static_cast<int>(model_.jacobianValues().size()); }
const int* ModelDerivs::rowIndices() { return model_.jacobianRows().data(); }
const int* ModelDerivs::columnIndices() { return model_.jacobianColumns().data(); }
const double* ModelDerivs::values() { return model_.jacobianValues().data(); }

int ModelObj::prepare(int*) { return 0; }
int ModelObj::inqNumEntries() { return model_.numObjectiveEntries(); }

void ModelObj::indices(int* columns) { model_.objectiveEntries(columns, nullptr); }

int ModelObj::sense() { return model_.objectiveSense(); }

void ModelObj::coefficients(double* gradient, double* second, int*) {
  model_.objectiveEntries(nullptr, gradient);
  // The model is linear: no second-order part.
  if (second != nullptr) std::fill(second, second + model_.numObjectiveEntries(), 0.0);
}

const OrderedSet* ModelSets::find(int set) const {
  const auto& sets = model_.sets();
  if (set < 0 || set >= static_cast<int>(sets.size())) return nullptr;
  return &sets[set];
}

int ModelSets::inqNumSets() { return static_cast<int>(model_.sets().size()); }

int ModelSets::inqNumSetsOfType(int type) {
  const auto& sets = model_.sets();
  return static_cast<int>(std::count_if(sets.begin(), sets.end(),
                                        [type](const OrderedSet& s) { return s.type == type; }));
}

int ModelSets::setType(int set) {
  const OrderedSet* s = find(set);
  return s == nullptr ? 0 : s->type;
}

int ModelSets::setSize(int set) {
  const OrderedSet* s = find(set);
  return s == nullptr ? 0 : static_cast<int>(s->members.size());
}

void ModelSets::setMembers(int set, int* members) {
  const OrderedSet* s = find(set);
  if (s == nullptr || members == nullptr) return;
  for (std::size_t e = 0; e < s->members.size(); ++e) members[e] = s->members[e] + 1;
}

}  // namespace refhost
