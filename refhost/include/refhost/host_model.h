// The reference host's model: variables, equations and an objective, all linear. The host
// evaluates the residuals and derivatives of its equations at the values it currently holds;
// the providers (model_providers.h) present these arrays to the plug-in.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/providers.h"
#include "refhost/host_records.h"

namespace refhost {

/// Host convention: a bound at or beyond this magnitude is no bound.
constexpr double kInfinity = 1e20;

/// One special ordered set: type 1 or 2, members as variable positions counted from 0.
struct OrderedSet {
  int type = 1;
  std::vector<int> members;
};

/// Names one after the other in one text, each found by where it ends: a name costs its length
/// and a 32-bit offset, where a string object of its own costs 32 bytes at least (at 10^5 rows and
/// columns, 4 MB more for the whole run).
class NameList {
 public:
  /// Throws std::length_error once the names pass 4 GB in all (their ends take 32 bits).
  void add(std::string_view name) {
    if (name.size() > kMaxEnd - text_.size()) throw std::length_error("names beyond 4 GB in all");
    text_.append(name);
    ends_.push_back(static_cast<std::uint32_t>(text_.size()));
  }
  std::string_view operator[](std::size_t i) const {
    const std::size_t begin = i == 0 ? 0 : ends_.at(i - 1);
    return std::string_view(text_).substr(begin, ends_.at(i) - begin);
  }
  std::size_t size() const { return ends_.size(); }

 private:
  static constexpr std::size_t kMaxEnd = 0xffffffffu;
  std::string text_;
  std::vector<std::uint32_t> ends_;
};

/// The records the handles point at, one per kind (its two fields): a variable or equation costs
/// its handle, where a record and a handle of its own cost twice that.
template <typename Record>
class RecordKinds {
 public:
  rt_handle_t handleOf(int first, int second) {
    auto it = kinds_.try_emplace({first, second}, Record{first, second}).first;
    return &it->second;
  }

 private:
  std::map<std::pair<int, int>, Record> kinds_;  // nodes stay where they are
};

class HostModel {
 public:
  HostModel() = default;
  HostModel(const HostModel&) = delete;
  HostModel& operator=(const HostModel&) = delete;

  std::string name;

  /// Adds a variable and returns its position (from 0). Its value starts at 0.
  int addVariable(std::string_view varName, double lower = 0.0, double upper = kInfinity,
                  int type = RT_VAR_CONTINUOUS);
  /// Adds the row  a·x (relation) rhs  and returns its position (from 0).
  int addEquation(std::string_view eqnName, int relation, double rhs);
  /// Adds a term to a row and returns its position (from 0); a repeated (row, variable) pair
  /// adds up in the residual.
  int addTerm(int equation, int variable, double coefficient);
  /// Changes the coefficient of the term at `term` (a position addTerm returned).
  void setTermCoefficient(int term, double coefficient) { termVals_.at(term) = coefficient; }
  /// Changes the right-hand side of a row.
  void setRhs(int equation, double rhs) { rhs_.at(equation) = rhs; }
  /// Sets the objective coefficient of a variable (0 removes the entry).
  void setObjective(int variable, double coefficient);
  void addSet(OrderedSet set) { sets_.push_back(std::move(set)); }

  void setMaximize(bool maximize) { maximize_ = maximize; }
  bool maximize() const { return maximize_; }
  /// Constant added to c·x in the reported objective.
  void setObjectiveConstant(double constant) { objectiveConstant_ = constant; }
  double objectiveConstant() const { return objectiveConstant_; }

  void setFixed(int variable, bool fixed) {
    varHandles_.at(variable) = varKinds_.handleOf(variableType(variable), fixed ? 1 : 0);
  }
  void setVariableType(int variable, int type) {
    varHandles_.at(variable) = varKinds_.handleOf(type, variableFixed(variable) ? 1 : 0);
  }
  void setIncluded(int equation, bool included) {
    eqnHandles_.at(equation) = eqnKinds_.handleOf(relation(equation), included ? 1 : 0);
  }
  void setRelation(int equation, int code) {
    eqnHandles_.at(equation) = eqnKinds_.handleOf(code, included(equation) ? 1 : 0);
  }
  void setScale(int equation, double scale) { scales_.at(equation) = scale; }

  // Sizes.
  int numVariables() const { return static_cast<int>(values_.size()); }
  int numEquations() const { return static_cast<int>(rhs_.size()); }
  int numTerms() const { return static_cast<int>(termVals_.size()); }
  int numIntegerVariables() const;
  const std::vector<OrderedSet>& sets() const { return sets_; }

  // What the host holds per variable and equation.
  std::string_view variableName(int j) const { return varNames_[j]; }
  std::string_view equationName(int i) const { return eqnNames_[i]; }
  std::vector<double>& values() { return values_; }
  const std::vector<double>& values() const { return values_; }
  std::vector<double>& lower() { return lower_; }
  std::vector<double>& upper() { return upper_; }
  std::vector<double>& reducedCosts() { return reducedCosts_; }
  const std::vector<double>& reducedCosts() const { return reducedCosts_; }
  std::vector<double>& multipliers() { return multipliers_; }
  const std::vector<double>& multipliers() const { return multipliers_; }
  std::vector<double>& scales() { return scales_; }
  const std::vector<double>& rhs() const { return rhs_; }
  /// Type code (RT_VAR_...) and fixed mark of a variable; relation code (RT_EQN_...) and
  /// inclusion of an equation.
  int variableType(int j) const { return varRecord(j).type; }
  bool variableFixed(int j) const { return varRecord(j).fixed != 0; }
  int relation(int i) const { return eqnRecord(i).relation; }
  bool included(int i) const { return eqnRecord(i).included != 0; }
  /// One handle per variable and per equation: the address of the record of its kind, which
  /// the wenkutils inquiries read.
  rt_handle_t* variableHandles() { return varHandles_.data(); }
  rt_handle_t* equationHandles() { return eqnHandles_.data(); }
  double objectiveCoefficient(int variable) const;

  /// residual i := a_i·x - b_i at the current values.
  void evaluateResiduals();
  /// The Jacobian triplets and objective gradient at the current values (counted from 1). The
  /// rows and the objective are linear: the triplets are the terms and the gradient the
  /// objective's coefficients as they stand, so nothing is computed.
  void evaluateDerivatives() {}
  const std::vector<double>& residuals() const { return residuals_; }
  const std::vector<int>& jacobianRows() const { return termRows_; }
  const std::vector<int>& jacobianColumns() const { return termCols_; }
  const std::vector<double>& jacobianValues() const { return termVals_; }
  /// Number of variables with an objective coefficient.
  int numObjectiveEntries() const;
  /// Their positions counted from 1, ascending, and the gradient the plug-in takes (the sense
  /// times the coefficient); either array may be null.
  void objectiveEntries(int* columns, double* gradient) const;
  /// 1 minimize, -1 maximize, as the plug-in takes the sense.
  int objectiveSense() const { return maximize_ ? -1 : 1; }

  /// c·x + constant at the current values.
  double objectiveValue() const;
  /// a_i·x of every equation at the current values.
  std::vector<double> activities() const;
  /// The current values keep every bound, relation of an included equation and integrality,
  /// each to `tolerance` relative to the magnitude of its bound (at least 1).
  bool feasible(double tolerance = 1e-6) const;

 private:
  const rt_var_record& varRecord(int j) const {
    return *static_cast<const rt_var_record*>(varHandles_.at(j));
  }
  const rt_eqn_record& eqnRecord(int i) const {
    return *static_cast<const rt_eqn_record*>(eqnHandles_.at(i));
  }

  NameList varNames_;
  std::vector<double> values_, lower_, upper_, reducedCosts_;
  RecordKinds<rt_var_record> varKinds_;
  std::vector<rt_handle_t> varHandles_;

  NameList eqnNames_;
  std::vector<double> rhs_, scales_, multipliers_, residuals_;
  RecordKinds<rt_eqn_record> eqnKinds_;
  std::vector<rt_handle_t> eqnHandles_;

  // The linear terms in the order they were added, equation and variable counted from 1 (the
  // Jacobian triplets as the host hands them out).
  std::vector<int> termRows_, termCols_;
  std::vector<double> termVals_;
  // Objective coefficient per variable (0: no entry).
  std::vector<double> objective_;
  bool maximize_ = false;
  double objectiveConstant_ = 0.0;
  std::vector<OrderedSet> sets_;
};

}  // namespace refhost
