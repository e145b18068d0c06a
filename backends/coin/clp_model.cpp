// CLP models of the loaded problem, LP parameters, and the results of a CLP run.
#include "clp_model.h"

#include <ClpDualRowDantzig.hpp>
#include <ClpDualRowSteepest.hpp>
#include <ClpFactorization.hpp>
#include <ClpPrimalColumnDantzig.hpp>
#include <ClpPrimalColumnSteepest.hpp>
#include <CoinHelperFunctions.hpp>
#include <algorithm>
#include <cmath>
#include <new>
#include <type_traits>

#include "output_routing.h"

namespace cpxcoin {

double toClp(double v) {
  if (v >= kInf) return COIN_DBL_MAX;
  if (v <= -kInf) return -COIN_DBL_MAX;
  return v;
}

namespace {

void fixAtIncumbent(const cpx_lp& lp, double* lb, double* ub) {
  const ProblemData& d = lp.data;
  for (int j = 0; j < d.ncols; ++j) {
    if (d.ctype[j] == 'C') continue;
    const double v = std::round(lp.incumbent[j]);
    lb[j] = ub[j] = v;
  }
  for (const ProblemData::Sos& set : d.sos) {
    for (int j : set.members) {
      if (std::fabs(lp.incumbent[j]) <= 1e-9) lb[j] = ub[j] = 0.0;
    }
  }
}

void mapInfinities(double* values, int n) {
  for (int k = 0; k < n; ++k) values[k] = toClp(values[k]);
}

// A column that lists a row twice: the host's linearization repeats a (row, variable) pair when
// the variable enters the row in several terms, and the entries add up. CLP's scaling and CBC's
// preprocessing assume no repeats and fail inside COIN on them (an assertion, a leak in
// presolve), so CLP never sees one.
bool hasRepeats(const ProblemData& d) {
  std::vector<int> lastColumn(static_cast<std::size_t>(d.nrows), -1);
  for (int j = 0; j < d.ncols; ++j) {
    for (int k = d.start[j]; k < d.start[j + 1]; ++k) {
      if (lastColumn[d.index[k]] == j) return true;
      lastColumn[d.index[k]] = j;
    }
  }
  return false;
}

// The matrix with each (row, column) pair once, its entries summed.
struct Matrix {
  std::vector<int> start, index;
  std::vector<double> value;
};

Matrix withoutRepeats(const ProblemData& d) {
  Matrix m;
  m.start.reserve(static_cast<std::size_t>(d.ncols) + 1);
  m.index.reserve(d.index.size());
  m.value.reserve(d.value.size());
  // Where row r's entry of the current column stands; a position before the column's start
  // belongs to an earlier column.
  std::vector<int> where(static_cast<std::size_t>(d.nrows), -1);
  for (int j = 0; j < d.ncols; ++j) {
    const auto columnStart = static_cast<int>(m.index.size());
    m.start.push_back(columnStart);
    for (int k = d.start[j]; k < d.start[j + 1]; ++k) {
      const int r = d.index[k];
      if (where[r] >= columnStart) {
        m.value[where[r]] += d.value[k];
      } else {
        where[r] = static_cast<int>(m.index.size());
        m.index.push_back(r);
        m.value.push_back(d.value[k]);
      }
    }
  }
  m.start.push_back(static_cast<int>(m.index.size()));
  return m;
}

// CBC counts a set member below 1e-12 in magnitude as zero, and stops the process when the
// member's bound then keeps it from being set to zero: such a bound is zero already.
constexpr double kSetZero = 1e-12;

void snapSetMemberBounds(const ProblemData& d, double* lb, double* ub) {
  for (const ProblemData::Sos& set : d.sos) {
    for (int j : set.members) {
      if (lb[j] > 0.0 && lb[j] < kSetZero) lb[j] = 0.0;
      if (ub[j] < 0.0 && ub[j] > -kSetZero) ub[j] = 0.0;
    }
  }
}

}  // namespace

// The arrays go to CLP as they are and CLP's own copies are then put in its terms: the model
// exists once more, in CLP, not twice. CLP gets no names: nothing here asks it for any.
std::unique_ptr<ClpSimplex> buildLpModel(const cpx_lp& lp) {
  const ProblemData& d = lp.data;
  static_assert(std::is_same<CoinBigIndex, int>::value, "CLP's column starts are ints here");
  auto model = std::make_unique<ClpSimplex>();
  if (hasRepeats(d)) {
    const Matrix m = withoutRepeats(d);
    model->loadProblem(d.ncols, d.nrows, m.start.data(), m.index.data(), m.value.data(),
                       d.lb.data(), d.ub.data(), d.obj.data(), d.rowLower.data(),
                       d.rowUpper.data());
  } else {
    model->loadProblem(d.ncols, d.nrows, d.start.data(), d.index.data(), d.value.data(),
                       d.lb.data(), d.ub.data(), d.obj.data(), d.rowLower.data(),
                       d.rowUpper.data());
  }
  mapInfinities(model->columnLower(), d.ncols);
  mapInfinities(model->columnUpper(), d.ncols);
  mapInfinities(model->rowLower(), d.nrows);
  mapInfinities(model->rowUpper(), d.nrows);
  if (lp.probType == CPXPROB_FIXEDMILP)
    fixAtIncumbent(lp, model->columnLower(), model->columnUpper());
  snapSetMemberBounds(d, model->columnLower(), model->columnUpper());
  model->setOptimizationDirection(d.objsense);
  return model;
}

LentValues::LentValues(cpx_lp* lp, const ClpSimplex* model) {
  ProblemData& d = lp->data;
  // With repeated entries CLP got a matrix of its own, summed: nothing to lend.
  if (model->getNumElements() != static_cast<int>(d.index.size()) || d.value.empty()) return;
  lp_ = lp;
  model_ = model;
  std::vector<double>().swap(d.value);
}

LentValues::~LentValues() { giveBack(); }

bool LentValues::giveBack() {
  if (model_ == nullptr) return true;
  const ClpSimplex* model = model_;
  model_ = nullptr;
  ProblemData& d = lp_->data;
  bool whole = true;
  try {
    const CoinPackedMatrix* m = model->matrix();
    const int* begin = m->getVectorStarts();
    const int* length = m->getVectorLengths();
    const int* row = m->getIndices();
    const double* element = m->getElements();
    d.value.assign(d.index.size(), 0.0);
    // Where row r's entry of column `stamp[r]` stands in the model: each value is found by its
    // row and column, so that an entry the model no longer holds as loaded shows.
    std::vector<int> where(static_cast<std::size_t>(d.nrows), -1);
    std::vector<int> stamp(static_cast<std::size_t>(d.nrows), -1);
    whole = m->isColOrdered() && m->getNumCols() == d.ncols;
    for (int j = 0; j < d.ncols && whole; ++j) {
      for (int q = begin[j]; q < begin[j] + length[j]; ++q) {
        stamp[row[q]] = j;
        where[row[q]] = q;
      }
      for (int k = d.start[j]; k < d.start[j + 1] && whole; ++k) {
        whole = stamp[d.index[k]] == j;
        if (whole) d.value[k] = element[where[d.index[k]]];
      }
      whole = whole && d.start[j + 1] - d.start[j] == length[j];
    }
  } catch (const std::bad_alloc&) {
    whole = false;
  }
  if (!whole) {
    lp_->data = ProblemData{};
    lp_->loadRefused = true;
  }
  return whole;
}

namespace {

void applyPricing(const cpx_env* env, ClpSimplex* model) {
  switch (intParam(env, CPX_PARAM_DPRIIND)) {
    case 1: {
      ClpDualRowDantzig dantzig;
      model->setDualRowPivotAlgorithm(dantzig);
      break;
    }
    case 2:
    case 5: {
      ClpDualRowSteepest steepest(1);
      model->setDualRowPivotAlgorithm(steepest);
      break;
    }
    case 3:
    case 4: {
      ClpDualRowSteepest steepest(0);
      model->setDualRowPivotAlgorithm(steepest);
      break;
    }
    default:
      break;  // CLP's own choice
  }
  switch (intParam(env, CPX_PARAM_PPRIIND)) {
    case -1:
    case 4: {
      ClpPrimalColumnDantzig dantzig;
      model->setPrimalColumnPivotAlgorithm(dantzig);
      break;
    }
    case 1: {
      ClpPrimalColumnSteepest devex(0);
      model->setPrimalColumnPivotAlgorithm(devex);
      break;
    }
    case 2:
    case 3: {
      ClpPrimalColumnSteepest steepest(1);
      model->setPrimalColumnPivotAlgorithm(steepest);
      break;
    }
    default:
      break;
  }
}

// The interface's Markowitz tolerance and CLP's pivot tolerance mean the same, but their
// defaults differ tenfold (0.01 and CoinFactorization's 0.1): EPMRK is taken relative to its
// default, so that the default gives CLP's own. Passed as it stands, 0.01 cost CLP iterations and
// accuracy. CLP takes at most 1 (partial pivoting); 0.99 is the strictest threshold here.
double clpPivotTolerance(double epmrk) {
  constexpr double kInterfaceDefault = 0.01;
  constexpr double kClpDefault = 0.1;
  return std::min(epmrk / kInterfaceDefault * kClpDefault, 0.99);
}

int scalingMode(int scaind) {
  switch (scaind) {
    case -1:
      return 0;  // off
    case 1:
      return 2;  // geometric, the more aggressive scaling
    default:
      return 3;  // CLP's automatic choice
  }
}

}  // namespace

void applyLpParams(const cpx_env* env, ClpSimplex* model) {
  model->setDualTolerance(param(env, CPX_PARAM_EPOPT));
  model->setPrimalTolerance(param(env, CPX_PARAM_EPRHS));
  model->setMaximumIterations(intParam(env, CPX_PARAM_ITLIM));
  model->scaling(scalingMode(intParam(env, CPX_PARAM_SCAIND)));
  // The clp command's perturbation (50, where the class's own default is 100): the dual
  // simplex perturbs degenerate costs from the start, and either method perturbs when it
  // stalls. No setting makes CLP perturb costs it finds varied enough, so PERIND 1 asks for
  // nothing more.
  model->setPerturbation(50);
  const int reinv = intParam(env, CPX_PARAM_REINV);
  if (reinv > 0) model->setFactorizationFrequency(reinv);
  model->factorization()->pivotTolerance(clpPivotTolerance(param(env, CPX_PARAM_EPMRK)));
  model->setLogLevel(lpLogLevel(env));
  applyPricing(env, model);
}

int lpLogLevel(const cpx_env* env) { return clpLogLevel(intParam(env, CPX_PARAM_SIMDISPLAY)); }

ClpSolve lpSolveOptions(const cpx_env* env, Presolve presolve) {
  ClpSolve options;
  switch (intParam(env, CPX_PARAM_LPMETHOD)) {
    case 1:
      options.setSolveType(ClpSolve::usePrimal);
      break;
    case 5:
      options.setSolveType(ClpSolve::usePrimalorSprint);
      break;
    case 6:
      options.setSolveType(ClpSolve::automatic);
      break;
    default:
      options.setSolveType(ClpSolve::useDual);
      break;  // 0 automatic, 2 dual, 3 network, 4 barrier (see backend.h)
  }
  const bool on = presolve != Presolve::kOff && intParam(env, CPX_PARAM_PREIND) == 1;
  options.setPresolveType(on ? ClpSolve::presolveOn : ClpSolve::presolveOff);
  if (presolve == Presolve::kNoImpliedFree) options.setDoImpliedFree(false);
  // A library must leave the process's SIGINT handling alone.
  options.setSpecialOption(2, 1);
  // CRAIND 0 starts from the slack basis; 1 and -1 let CLP crash a starting basis.
  if (intParam(env, CPX_PARAM_CRAIND) == 0) {
    options.setSpecialOption(0, 0);
    options.setSpecialOption(1, 4);
  } else if (intParam(env, CPX_PARAM_CRAIND) == -1) {
    options.setSpecialOption(0, 1);
    options.setSpecialOption(1, 1);
  }
  return options;
}

int mapLpStatus(const ClpSimplex& model, bool stoppedByCallback) {
  if (stoppedByCallback) return CPX_STAT_ABORT_USER;
  switch (model.status()) {
    case 0: {
      const int secondary = model.secondaryStatus();
      return secondary >= 2 && secondary <= 4 ? CPX_STAT_OPTIMAL_INFEAS : CPX_STAT_OPTIMAL;
    }
    case 1:
      // Secondary 1: stopped at the dual objective limit.
      return model.secondaryStatus() == 1 ? CPX_STAT_ABORT_DUAL_OBJ_LIM : CPX_STAT_INFEASIBLE;
    case 2:
      return CPX_STAT_UNBOUNDED;
    case 3:
      return model.secondaryStatus() == 9 ? CPX_STAT_ABORT_TIME_LIM : CPX_STAT_ABORT_IT_LIM;
    case 5:
      return CPX_STAT_ABORT_USER;
    default:
      return CPX_STAT_NUM_BEST;
  }
}

std::vector<double> slacks(const ProblemData& d, const double* x) {
  std::vector<double> activity(d.nrows, 0.0);
  for (int j = 0; j < d.ncols; ++j) {
    for (int k = d.start[j]; k < d.start[j + 1]; ++k) activity[d.index[k]] += d.value[k] * x[j];
  }
  for (int i = 0; i < d.nrows; ++i) activity[i] = d.rhs[i] - activity[i];
  return activity;
}

void readLpResult(const ProblemData& d, const ClpSimplex& model, Result* result) {
  const double* x = model.getColSolution();
  result->x.assign(x, x + d.ncols);
  const double* pi = model.getRowPrice();
  result->pi.assign(pi, pi + d.nrows);
  const double* dj = model.getReducedCost();
  result->dj.assign(dj, dj + d.ncols);
  const double* activity = model.getRowActivity();
  result->slack.resize(d.nrows);
  for (int i = 0; i < d.nrows; ++i) result->slack[i] = d.rhs[i] - activity[i];
  result->objval = model.objectiveValue();
  result->hasSolution = true;
}

}  // namespace cpxcoin
