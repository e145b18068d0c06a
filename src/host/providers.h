// The host's provider objects as the plug-in sees them. The host hands one of each (and, for
// models with special ordered sets, a SosProvider) to every call of iterate. An array result
// points into host storage that stays valid for one iterate call only, so the plug-in fetches it
// again at every use. Everything the host numbers (variables, equations, Jacobian rows and
// columns, objective entries, set members) counts from 1; sets count from 0.
#pragma once

/// Opaque handle of one host variable or equation, passed to the wenkutils inquiries.
typedef void* rt_handle_t;

class VarProvider {
 public:
  virtual ~VarProvider() = default;
  virtual int inqNumVars() = 0;
  /// n values, read and written by the plug-in.
  virtual double* values() = 0;
  /// n bounds; -1e20 or below / 1e20 or above mean no bound.
  virtual const double* lowerBounds() = 0;
  virtual const double* upperBounds() = 0;
  /// n reduced costs, written by the plug-in.
  virtual double* reducedCosts() = 0;
  virtual rt_handle_t* handles() = 0;
  /// Writes the terminated name of variable `first` (always equal to `last`) into `buffer`,
  /// which holds `width` characters.
  virtual void names(int first, int last, int width, char* buffer) = 0;
};

class EqnProvider {
 public:
  virtual ~EqnProvider() = default;
  virtual int inqNumEqns() = 0;
  virtual const double* residuals() = 0;
  virtual const double* scales() = 0;
  virtual rt_handle_t* handles() = 0;
  /// m multipliers, written by the plug-in.
  virtual double* multipliers() = 0;
  virtual void names(int first, int last, int width, char* buffer) = 0;
};

class DerivProvider {
 public:
  virtual ~DerivProvider() = default;
  virtual int inqNumNonzeros() = 0;
  virtual const int* rowIndices() = 0;
  virtual const int* columnIndices() = 0;
  virtual const double* values() = 0;
};

class ObjProvider {
 public:
  virtual ~ObjProvider() = default;
  virtual int prepare(int* flag) = 0;
  virtual int inqNumEntries() = 0;
  /// Fills k column numbers (from 1) in strictly ascending order.
  virtual void indices(int* columns) = 0;
  virtual int sense() = 0;
  /// Fills k first derivatives and k second-order values.
  virtual void coefficients(double* gradient, double* second, int* flag) = 0;
};

class SosProvider {
 public:
  virtual ~SosProvider() = default;
  virtual int inqNumSets() = 0;
  virtual int inqNumSetsOfType(int type) = 0;
  virtual int setType(int set) = 0;
  virtual int setSize(int set) = 0;
  /// Writes the set's members as column numbers counted from 1.
  virtual void setMembers(int set, int* members) = 0;
};
