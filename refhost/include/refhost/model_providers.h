// The five providers over a HostModel, as the plug-in reads them in a major iteration. Arrays
// point into the model's storage; they stay valid as long as the model is not resized, which
// the host never does during an iterate call.
#pragma once

#include <string_view>
#include <vector>

#include "host/providers.h"
#include "refhost/host_model.h"

namespace refhost {

class ModelVars : public VarProvider {
 public:
  explicit ModelVars(HostModel& model) : model_(model) {}
  int inqNumVars() override;
  double* values() override;
  const double* lowerBounds() override;
  const double* upperBounds() override;
  double* reducedCosts() override;
  rt_handle_t* handles() override;
  void names(int first, int last, int width, char* buffer) override;

 private:
  HostModel& model_;
};

class ModelEqns : public EqnProvider {
 public:
  explicit ModelEqns(HostModel& model) : model_(model) {}
  int inqNumEqns() override;
  const double* residuals() override;
  const double* scales() override;
  rt_handle_t* handles() override;
  double* multipliers() override;
  void names(int first, int last, int width, char* buffer) override;

 private:
  HostModel& model_;
};

class ModelDerivs : public DerivProvider {
 public:
  explicit ModelDerivs(HostModel& model) : model_(model) {}
  int inqNumNonzeros() override;
  const int* rowIndices() override;
  const int* columnIndices() override;
  const double* values() override;

 private:
  HostModel& model_;
};

class ModelObj : public ObjProvider {
 public:
  explicit ModelObj(HostModel& model) : model_(model) {}
  int prepare(int* flag) override;
  int inqNumEntries() override;
  void indices(int* columns) override;
  int sense() override;
  void coefficients(double* gradient, double* second, int* flag) override;

 private:
  HostModel& model_;
};

class ModelSets : public SosProvider {
 public:
  explicit ModelSets(HostModel& model) : model_(model) {}
  int inqNumSets() override;
  int inqNumSetsOfType(int type) override;
  int setType(int set) override;
  int setSize(int set) override;
  void setMembers(int set, int* members) override;

 private:
  const OrderedSet* find(int set) const;
  HostModel& model_;
};

/// All five providers of one model.
struct ModelProviders {
  explicit ModelProviders(HostModel& model)
      : vars(model), eqns(model), derivs(model), obj(model), sets(model) {}
  ModelVars vars;
  ModelEqns eqns;
  ModelDerivs derivs;
  ModelObj obj;
  ModelSets sets;
};

/// Writes `name` terminated into `buffer` of `width` characters, cut to fit.
void writeName(std::string_view name, int width, char* buffer);

}  // namespace refhost
