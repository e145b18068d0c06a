// Problems: create, free, and load the continuous data with its names.
#include <ClpSimplex.hpp>
#include <cmath>
#include <cstring>
#include <new>
#include <utility>

#include "backend.h"
#include "data_limits.h"
#include "diagnosis/diagnosis.h"
#include "output_routing.h"

cpx_lp::cpx_lp() = default;
cpx_lp::~cpx_lp() = default;

namespace cpxcoin {

namespace {

struct LoadArgs {
  int ncols, nrows, objsense;
  const double *obj, *rhs;
  const char* sense;
  const int *matbeg, *matcnt, *matind;
  const double *matval, *lb, *ub, *rngval;
  char **colname, **rowname;
};

std::string nameOf(char** names, int i, char prefix) {
  if (names != nullptr && names[i] != nullptr) return names[i];
  return format("%c%d", prefix, i + 1);
}

// Checks that keep the library from reading outside the arrays it was given or from loading
// rows it cannot interpret; they hold whatever DATACHECK says.
int checkStructure(cpx_env* env, const LoadArgs& a) {
  if (a.ncols < 0 || a.nrows < 0) {
    return fail(env, CPXERR_BAD_ARGUMENT,
                format("negative size: %d columns, %d rows", a.ncols, a.nrows));
  }
  if (a.objsense != 1 && a.objsense != -1) {
    return fail(env, CPXERR_BAD_ARGUMENT,
                format("objective sense %d is neither 1 nor -1", a.objsense));
  }
  if (a.ncols > 0 && (a.matbeg == nullptr || a.matcnt == nullptr)) {
    return fail(env, CPXERR_BAD_ARGUMENT, "matrix begin or count array missing");
  }
  for (int j = 0; j < a.ncols; ++j) {
    if (a.matbeg[j] < 0 || a.matcnt[j] < 0) {
      return fail(env, kErrArrayTooLong,
                  format("column %d ('%s'): begin %d, count %d", j,
                         nameOf(a.colname, j, 'C').c_str(), a.matbeg[j], a.matcnt[j]));
    }
    if (a.matcnt[j] > 0 && (a.matind == nullptr || a.matval == nullptr)) {
      return fail(env, CPXERR_BAD_ARGUMENT, "matrix index or value array missing");
    }
    for (int k = a.matbeg[j]; k < a.matbeg[j] + a.matcnt[j]; ++k) {
      if (a.matind[k] < 0 || a.matind[k] >= a.nrows) {
        return fail(env, kErrRowIndexRange,
                    format("entry %d of column %d ('%s'): row %d outside 0..%d", k, j,
                           nameOf(a.colname, j, 'C').c_str(), a.matind[k], a.nrows - 1));
      }
    }
  }
  for (int i = 0; i < a.nrows && a.sense != nullptr; ++i) {
    const char s = a.sense[i];
    if (s != 'L' && s != 'G' && s != 'E' && s != 'R') {
      return fail(env, kErrBadSense,
                  format("row %d ('%s'): sense code %d", i, nameOf(a.rowname, i, 'R').c_str(),
                         static_cast<int>(static_cast<unsigned char>(s))));
    }
  }
  return 0;
}

std::string columnEntry(const LoadArgs& a, int j) {
  return format("column %d ('%s')", j, nameOf(a.colname, j, 'C').c_str());
}

std::string rowEntry(const LoadArgs& a, int i) {
  return format("row %d ('%s')", i, nameOf(a.rowname, i, 'R').c_str());
}

// Numbers CLP and CBC cannot take (see data_limits.cpp): refused whatever DATACHECK says, since
// they crash the process or make the optimizer's verdict wrong.
int checkNumbers(cpx_env* env, const LoadArgs& a) {
  for (int j = 0; j < a.ncols; ++j) {
    for (int k = a.matbeg[j]; k < a.matbeg[j] + a.matcnt[j]; ++k) {
      if (!acceptable(Quantity::kMatrix, a.matval[k])) {
        return refuse(env, Quantity::kMatrix, a.matval[k],
                      format("entry %d of %s, row %d", k, columnEntry(a, j).c_str(), a.matind[k]));
      }
    }
    if (a.obj != nullptr && !acceptable(Quantity::kObjective, a.obj[j])) {
      return refuse(env, Quantity::kObjective, a.obj[j], "objective of " + columnEntry(a, j));
    }
    if (a.lb != nullptr && !acceptable(Quantity::kBound, a.lb[j])) {
      return refuse(env, Quantity::kBound, a.lb[j], "lower bound of " + columnEntry(a, j));
    }
    if (a.ub != nullptr && !acceptable(Quantity::kBound, a.ub[j])) {
      return refuse(env, Quantity::kBound, a.ub[j], "upper bound of " + columnEntry(a, j));
    }
  }
  for (int i = 0; i < a.nrows; ++i) {
    if (a.rhs != nullptr && !acceptable(Quantity::kRhs, a.rhs[i])) {
      return refuse(env, Quantity::kRhs, a.rhs[i], "right-hand side of " + rowEntry(a, i));
    }
    if (a.rngval != nullptr && !acceptable(Quantity::kRange, a.rngval[i])) {
      return refuse(env, Quantity::kRange, a.rngval[i], "range of " + rowEntry(a, i));
    }
  }
  return 0;
}

// DATACHECK 1: data that loads but cannot be what the caller meant.
int checkConsistency(cpx_env* env, const LoadArgs& a) {
  for (int j = 0; j < a.ncols; ++j) {
    if (j + 1 < a.ncols && a.matbeg[j] + a.matcnt[j] > a.matbeg[j + 1]) {
      return fail(env, kErrArrayTooLong,
                  format("%s: its %d entries run into the next column", columnEntry(a, j).c_str(),
                         a.matcnt[j]));
    }
    const double l = a.lb != nullptr ? a.lb[j] : 0.0;
    const double u = a.ub != nullptr ? a.ub[j] : kInf;
    if (l > u) {
      return fail(env, kErrBoundsOrder,
                  format("%s: bounds %g > %g", columnEntry(a, j).c_str(), l, u));
    }
  }
  return 0;
}

double clampInf(double v) {
  if (v >= kInf) return kInf;
  if (v <= -kInf) return -kInf;
  return v;
}

void rowBounds(char sense, double rhs, double range, double* lower, double* upper) {
  *lower = -kInf;
  *upper = kInf;
  switch (sense) {
    case 'L':
      *upper = rhs;
      break;
    case 'G':
      *lower = rhs;
      break;
    case 'E':
      *lower = *upper = rhs;
      break;
    case 'R':
      // A range of 1e20 or more marks a row that bounds nothing.
      if (std::fabs(range) >= kInf) break;
      if (range >= 0) {
        *lower = rhs;
        *upper = rhs + range;
      } else {
        *lower = rhs + range;
        *upper = rhs;
      }
      break;
  }
  *lower = clampInf(*lower);
  *upper = clampInf(*upper);
}

// At or beyond the interface's infinity a bound means none in the direction that makes sense;
// a lower bound at +infinity or an upper bound at -infinity is met by no value.
ProblemData::Unsatisfiable firstUnsatisfiable(const ProblemData& d) {
  ProblemData::Unsatisfiable u;
  for (int j = 0; j < d.ncols && u.index < 0; ++j) {
    if (d.lb[j] >= kInf) u = {false, j, true, d.lb[j]};
    if (d.ub[j] <= -kInf) u = {false, j, false, d.ub[j]};
  }
  for (int i = 0; i < d.nrows && u.index < 0; ++i) {
    if (d.rowLower[i] >= kInf) u = {true, i, true, d.rhs[i]};
    if (d.rowUpper[i] <= -kInf) u = {true, i, false, d.rhs[i]};
  }
  return u;
}

// The names as given, or the generated ones where none is given.
void copyNames(char** names, int n, char prefix, NameTable* table) {
  std::size_t characters = 0;
  for (int i = 0; i < n; ++i) {
    characters += (names != nullptr && names[i] != nullptr ? std::strlen(names[i]) : 11) + 1;
  }
  table->reserve(static_cast<std::size_t>(n), characters);
  for (int i = 0; i < n; ++i) {
    if (names != nullptr && names[i] != nullptr) {
      table->add(names[i], std::strlen(names[i]));
    } else {
      table->add(nameOf(names, i, prefix));
    }
  }
}

ProblemData copyData(const LoadArgs& a) {
  ProblemData d;
  d.ncols = a.ncols;
  d.nrows = a.nrows;
  d.objsense = a.objsense;
  d.obj.assign(a.ncols, 0.0);
  d.lb.assign(a.ncols, 0.0);
  d.ub.assign(a.ncols, kInf);
  d.start.assign(a.ncols + 1, 0);
  std::size_t entries = 0;
  for (int j = 0; j < a.ncols; ++j) entries += static_cast<std::size_t>(a.matcnt[j]);
  d.index.reserve(entries);
  d.value.reserve(entries);
  copyNames(a.colname, a.ncols, 'C', &d.colNames);
  for (int j = 0; j < a.ncols; ++j) {
    if (a.obj != nullptr) d.obj[j] = a.obj[j];
    if (a.lb != nullptr) d.lb[j] = clampInf(a.lb[j]);
    if (a.ub != nullptr) d.ub[j] = clampInf(a.ub[j]);
    for (int k = a.matbeg[j]; k < a.matbeg[j] + a.matcnt[j]; ++k) {
      d.index.push_back(a.matind[k]);
      d.value.push_back(a.matval[k]);
    }
    d.start[j + 1] = static_cast<int>(d.index.size());
  }
  d.rhs.assign(a.nrows, 0.0);
  d.rowLower.resize(a.nrows);
  d.rowUpper.resize(a.nrows);
  for (int i = 0; i < a.nrows; ++i) {
    if (a.rhs != nullptr) d.rhs[i] = a.rhs[i];
    const char sense = a.sense != nullptr ? a.sense[i] : 'E';
    const double range = a.rngval != nullptr ? a.rngval[i] : 0.0;
    rowBounds(sense, d.rhs[i], range, &d.rowLower[i], &d.rowUpper[i]);
  }
  copyNames(a.rowname, a.nrows, 'R', &d.rowNames);
  d.unsatisfiable = firstUnsatisfiable(d);
  return d;
}

}  // namespace

void resetResults(cpx_lp* lp) {
  lp->result = Result{};
  lp->model.reset();
  lp->conflict.reset();
}

}  // namespace cpxcoin

extern "C" {

cpx_lp* CPXcreateprob(cpx_env* env, int* status, const char* name) {
  int code = 0;
  cpx_lp* lp = nullptr;
  if (env == nullptr) {
    code = CPXERR_NO_PROBLEM;
  } else {
    try {
      lp = new cpx_lp();
      lp->env = env;
      lp->name = name != nullptr ? name : "";
    } catch (...) {
      delete lp;
      lp = nullptr;
      code = CPXERR_NO_MEMORY;
    }
  }
  if (status != nullptr) *status = code;
  return lp;
}

int CPXfreeprob(cpx_env*, cpx_lp** lp) {
  if (lp == nullptr || *lp == nullptr) return CPXERR_NO_PROBLEM;
  delete *lp;
  *lp = nullptr;
  return 0;
}

int CPXcopylpwnames(cpx_env* env, cpx_lp* lp, int ncols, int nrows, int objsense, const double* obj,
                    const double* rhs, const char* sense, const int* matbeg, const int* matcnt,
                    const int* matind, const double* matval, const double* lb, const double* ub,
                    const double* rngval, char** colname, char** rowname) {
  if (!cpxcoin::validHandles(env, lp)) return CPXERR_NO_PROBLEM;
  const cpxcoin::LoadArgs args{ncols,  nrows,  objsense, obj, rhs,    sense,   matbeg, matcnt,
                               matind, matval, lb,       ub,  rngval, colname, rowname};
  const int code = cpxcoin::withoutThrowing(env, "while copying the problem", [&] {
    int code = cpxcoin::checkStructure(env, args);
    if (code == 0) code = cpxcoin::checkNumbers(env, args);
    if (code == 0 && cpxcoin::intParam(env, CPX_PARAM_DATACHECK) != 0) {
      code = cpxcoin::checkConsistency(env, args);
    }
    if (code == 0) {
      cpxcoin::ProblemData data = cpxcoin::copyData(args);
      // A host that loads a new linearization at every major iteration gives the same names
      // each time: what the files derived from them still holds.
      data.colNames.keepFileIndexOf(lp->data.colNames);
      data.rowNames.keepFileIndexOf(lp->data.rowNames);
      lp->data = std::move(data);
    }
    return code;
  });
  // A refused load leaves no problem behind: optimizing what the problem held before, or an
  // empty problem, would answer a question nobody asked.
  if (code != 0) lp->data = cpxcoin::ProblemData{};
  lp->loadRefused = code != 0;
  lp->probType = CPXPROB_LP;
  lp->startBasis.reset();
  lp->incumbent.clear();
  cpxcoin::resetResults(lp);
  return code;
}

}  // extern "C"
