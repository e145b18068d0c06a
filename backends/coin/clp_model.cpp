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
#include <cstring>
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

void primalUnscaled(ClpSimplex* model, int valuesPass) {
  const int before = model->numberIterations();
  model->scaling(0);
  model->primal(valuesPass);
  model->setNumberIterations(before + model->numberIterations());
}

namespace {

// The rows' activities at CLP's point, and the sums of their terms' magnitudes, in long double.
struct RowActivities {
  std::vector<long double> activity, size;
};

RowActivities rowActivities(const ClpSimplex& model) {
  const std::size_t rows = static_cast<std::size_t>(model.numberRows());
  RowActivities a{std::vector<long double>(rows, 0.0L), std::vector<long double>(rows, 0.0L)};
  const double* x = model.primalColumnSolution();
  const CoinPackedMatrix* matrix = model.matrix();
  const CoinBigIndex* start = matrix->getVectorStarts();
  const int* length = matrix->getVectorLengths();
  const int* row = matrix->getIndices();
  const double* element = matrix->getElements();
  for (int j = 0; j < model.numberColumns(); ++j) {
    for (CoinBigIndex k = start[j]; k < start[j] + length[j]; ++k) {
      const long double term = static_cast<long double>(element[k]) * x[j];
      a.activity[row[k]] += term;
      a.size[row[k]] += std::fabs(term);
    }
  }
  return a;
}

}  // namespace

bool pointBreaksProblem(const ClpSimplex& model, double tolerance) {
  const double* x = model.primalColumnSolution();
  const auto beyond = [tolerance](long double value, double lower, double upper,
                                  long double rounding) {
    const auto slack = [tolerance](double bound) {
      return tolerance * std::max(1.0, std::fabs(bound));
    };
    return (lower > -1e30 && value < lower - slack(lower) - rounding) ||
           (upper < 1e30 && value > upper + slack(upper) + rounding);
  };
  for (int j = 0; j < model.numberColumns(); ++j) {
    if (beyond(x[j], model.columnLower()[j], model.columnUpper()[j], 0.0L)) return true;
  }
  const RowActivities rows = rowActivities(model);
  // Terms of 1e15 carry rounding of about 1e-1 each: a share of their sizes is allowed.
  constexpr long double kTermRounding = 1e-12L;
  for (int i = 0; i < model.numberRows(); ++i) {
    if (beyond(rows.activity[i], model.rowLower()[i], model.rowUpper()[i],
               kTermRounding * rows.size[i])) {
      return true;
    }
  }
  return false;
}

bool oneColumnImproves(const ClpSimplex& model) {
  const double* x = model.primalColumnSolution();
  const double* cost = model.objective();
  const double sense = model.optimizationDirection();
  const CoinPackedMatrix* matrix = model.matrix();
  const CoinBigIndex* start = matrix->getVectorStarts();
  const int* length = matrix->getVectorLengths();
  const int* row = matrix->getIndices();
  const double* element = matrix->getElements();
  const std::vector<long double> activity = rowActivities(model).activity;
  long double objective = 0.0L;
  for (int j = 0; j < model.numberColumns(); ++j) {
    objective += static_cast<long double>(cost[j]) * x[j];
  }
  const long double enough = 1e-6L * std::max(1.0L, std::fabs(objective));
  for (int j = 0; j < model.numberColumns(); ++j) {
    const long double c = sense * static_cast<long double>(cost[j]);
    if (c == 0.0L) continue;
    const int way = c < 0.0L ? 1 : -1;  // the direction that lowers the objective
    const double bound = way > 0 ? model.columnUpper()[j] : model.columnLower()[j];
    long double step = std::fabs(bound) >= 1e30 ? HUGE_VALL : way * (bound - x[j]);
    for (CoinBigIndex k = start[j]; k < start[j] + length[j] && step > 0.0L; ++k) {
      const long double change = way * static_cast<long double>(element[k]);
      const int i = row[k];
      if (change > 0.0L && model.rowUpper()[i] < 1e30) {
        step = std::min(step, (model.rowUpper()[i] - activity[i]) / change);
      } else if (change < 0.0L && model.rowLower()[i] > -1e30) {
        step = std::min(step, (activity[i] - model.rowLower()[i]) / -change);
      }
    }
    if (step > 0.0L && std::fabs(c) * step > enough) return true;
  }
  return false;
}

bool unboundedDespiteBounds(ClpSimplex* model) {
  if (model->status() != 2) return false;
  for (int j = 0; j < model->numberColumns(); ++j) {
    if (model->columnLower()[j] <= -COIN_DBL_MAX || model->columnUpper()[j] >= COIN_DBL_MAX) {
      return false;
    }
  }
  primalUnscaled(model, 0);
  return model->status() == 2;
}

namespace {

// A fingerprint of arrays' bit patterns (MurmurHash3's mixing of 64-bit words): equal arrays
// give equal prints, and a changed, moved or lost element changes the print.
class Fingerprint {
 public:
  template <class T>
  void add(const T* values, std::size_t n) {
    static_assert(sizeof(T) <= sizeof(std::uint64_t), "one word per element");
    mix(n);
    for (std::size_t k = 0; k < n; ++k) {
      std::uint64_t w = 0;
      std::memcpy(&w, values + k, sizeof(T));
      mix(w);
    }
  }
  template <class T>
  void add(const std::vector<T>& values) {
    add(values.data(), values.size());
  }
  std::uint64_t value() const { return h_; }

 private:
  static std::uint64_t rotl(std::uint64_t x, int r) { return (x << r) | (x >> (64 - r)); }
  void mix(std::uint64_t w) {
    w *= 0x87c37b91114253d5ULL;
    w = rotl(w, 31);
    w *= 0x4cf5ad432745937fULL;
    h_ ^= w;
    h_ = rotl(h_, 27) * 5 + 0x52dce729;
  }
  std::uint64_t h_ = 0x9e3779b97f4a7c15ULL;
};

std::uint64_t matrixPrint(const ProblemData& d) {
  Fingerprint f;
  f.add(d.start);
  f.add(d.index);
  f.add(d.value);
  return f.value();
}

std::uint64_t boundsPrint(const ProblemData& d) {
  Fingerprint f;
  for (const std::vector<double>* v : {&d.obj, &d.lb, &d.ub, &d.rowLower, &d.rowUpper}) f.add(*v);
  return f.value();
}

template <class T>
void release(std::vector<T>& v) {
  std::vector<T>().swap(v);
}

// CLP's infinity (COIN_DBL_MAX) back to the interface's: the loaded bounds are at most 1e20 in
// magnitude, so this undoes toClp exactly.
void fromClp(const double* values, int n, std::vector<double>* out) {
  out->resize(static_cast<std::size_t>(n));
  for (int k = 0; k < n; ++k) {
    const double v = values[k];
    (*out)[k] = v >= COIN_DBL_MAX ? kInf : v <= -COIN_DBL_MAX ? -kInf : v;
  }
}

}  // namespace

LentProblem::LentProblem(cpx_lp* lp, const ClpSimplex* model) {
  ProblemData& d = lp->data;
  // With repeated entries CLP got a matrix of its own, summed: nothing to lend.
  if (model->getNumElements() != static_cast<int>(d.index.size()) || d.start.empty()) return;
  lp_ = lp;
  model_ = model;
  matrixPrint_ = matrixPrint(d);
  release(d.start);
  release(d.index);
  release(d.value);
  // A fixed MILP's model has its integer columns fixed, and set members' bounds may be
  // snapped: there the model's bounds are not the problem's.
  bounds_ = lp->probType == CPXPROB_LP && d.sos.empty();
  if (!bounds_) return;
  boundsPrint_ = boundsPrint(d);
  for (std::vector<double>* v : {&d.obj, &d.lb, &d.ub, &d.rowLower, &d.rowUpper}) release(*v);
}

LentProblem::~LentProblem() { giveBack(); }

bool LentProblem::readBack() {
  ProblemData& d = lp_->data;
  const CoinPackedMatrix* m = model_->matrix();
  if (!m->isColOrdered() || m->getNumCols() != d.ncols || model_->numberRows() != d.nrows) {
    return false;
  }
  const int* begin = m->getVectorStarts();
  const int* length = m->getVectorLengths();
  const int* row = m->getIndices();
  const double* element = m->getElements();
  d.start.resize(static_cast<std::size_t>(d.ncols) + 1);
  d.index.clear();
  d.value.clear();
  d.index.reserve(static_cast<std::size_t>(m->getNumElements()));
  d.value.reserve(static_cast<std::size_t>(m->getNumElements()));
  for (int j = 0; j < d.ncols; ++j) {
    d.start[j] = static_cast<int>(d.index.size());
    d.index.insert(d.index.end(), row + begin[j], row + begin[j] + length[j]);
    d.value.insert(d.value.end(), element + begin[j], element + begin[j] + length[j]);
  }
  d.start[d.ncols] = static_cast<int>(d.index.size());
  if (matrixPrint(d) != matrixPrint_) return false;
  if (!bounds_) return true;
  const double* obj = model_->getObjCoefficients();
  d.obj.assign(obj, obj + d.ncols);
  fromClp(model_->getColLower(), d.ncols, &d.lb);
  fromClp(model_->getColUpper(), d.ncols, &d.ub);
  fromClp(model_->getRowLower(), d.nrows, &d.rowLower);
  fromClp(model_->getRowUpper(), d.nrows, &d.rowUpper);
  return boundsPrint(d) == boundsPrint_;
}

bool LentProblem::giveBack() {
  if (model_ == nullptr) return true;
  bool whole = false;
  try {
    whole = readBack();
  } catch (const std::bad_alloc&) {
    whole = false;
  }
  model_ = nullptr;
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
