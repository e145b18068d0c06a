// The host's solver interface and its base with neutral defaults. The host calls the virtual
// operations by their position in the table of virtual operations, so the order of the
// declarations below is part of the contract: do not reorder, insert or remove any of them.
#pragma once

#include "host/providers.h"
#include "host/wenkcore.h"
#include "solver/export.h"

class VEXLIN_EXPORT RTSolver {
 public:
  enum parameterType { invalidParam = 0, intParam = 1, realParam = 2, stringParam = 3 };

  virtual ~RTSolver();
  virtual void destroy() = 0;
  virtual const char* inqName() = 0;
  virtual int inqNumIntParam() const = 0;
  virtual int inqNumRealParam() const = 0;
  virtual int inqNumStringParam() const = 0;
  virtual parameterType validParam(const char* name) const = 0;
  virtual void inqIntParam(int index, char* name, int& value) const = 0;
  virtual int inqIntParam(const char* name) const = 0;
  virtual void setIntParam(const char* name, int value) = 0;
  virtual void inqRealParam(int index, char* name, double& value) const = 0;
  virtual double inqRealParam(const char* name) const = 0;
  virtual void setRealParam(const char* name, double value) = 0;
  virtual void inqStringParam(int index, char* name, char* value) const = 0;
  virtual const char* inqStringParam(const char* name) const = 0;
  virtual void setStringParam(const char* name, const char* value) = 0;
  virtual const char* Description(const char* name) const = 0;
  virtual void setConvergenceSummary(rt_cvgsum_t* summary) = 0;
  virtual void setSosProvider(SosProvider* provider) = 0;
  virtual void preSolve() = 0;
  virtual void postSolve() = 0;
  virtual int writesIterationHistory() const = 0;
  virtual void setSolveFlag(int flag) = 0;
  virtual int inqSolveFlag() = 0;
};

class VEXLIN_EXPORT RTMILSolver : public RTSolver {
 public:
  explicit RTMILSolver(const char* name);
  ~RTMILSolver() override;

  void destroy() override;
  const char* inqName() override;
  int inqNumIntParam() const override;
  int inqNumRealParam() const override;
  int inqNumStringParam() const override;
  parameterType validParam(const char* name) const override;
  void inqIntParam(int index, char* name, int& value) const override;
  int inqIntParam(const char* name) const override;
  void setIntParam(const char* name, int value) override;
  void inqRealParam(int index, char* name, double& value) const override;
  double inqRealParam(const char* name) const override;
  void setRealParam(const char* name, double value) override;
  void inqStringParam(int index, char* name, char* value) const override;
  const char* inqStringParam(const char* name) const override;
  void setStringParam(const char* name, const char* value) override;
  const char* Description(const char* name) const override;
  void setConvergenceSummary(rt_cvgsum_t* summary) override;
  void setSosProvider(SosProvider* provider) override;
  void preSolve() override;
  void postSolve() override;
  int writesIterationHistory() const override;
  void setSolveFlag(int flag) override;
  int inqSolveFlag() override;

  /// One major iteration's call; see TZMCplex. Each solver must supply it.
  virtual void iterate(VarProvider* vars, EqnProvider* eqns, DerivProvider* derivs,
                       ObjProvider* obj, int* request, int* completed, int* outcome) = 0;

  RTMILSolver(const RTMILSolver&) = delete;
  RTMILSolver& operator=(const RTMILSolver&) = delete;

 protected:
  const char* name;  // not owned; a text that lives as long as the library
  int solveFlag;
  SosProvider* sosProvider;  // not owned; null until the host sets it
};
