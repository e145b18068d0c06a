#include "branching_objects.h"

#include <CbcModel.hpp>
#include <algorithm>
#include <cmath>

namespace cpxcoin {

void SetObject::feasibleRegion() {
  OsiSolverInterface* solver = model_->solver();
  const double* solution = model_->testSolution();
  const double* lower = solver->getColLower();
  const double* upper = solver->getColUpper();
  const double tolerance = model_->getDblParam(CbcModel::CbcIntegerTolerance);
  // The window of members the solution leaves nonzero, in the order of the weights (members_
  // is kept in that order).
  int first = -1, last = -1;
  for (int k = 0; k < numberMembers_; ++k) {
    const int j = members_[k];
    const double value = std::fmin(upper[j], std::fmax(lower[j], solution[j]));
    const bool cannotBeZero = lower[j] > 0.0 || upper[j] < 0.0;
    if (cannotBeZero || (std::fabs(value) > tolerance && (upper[j] != 0.0 || oddValues_))) {
      if (first < 0) first = k;
      last = k;
    }
  }
  if (last - first < sosType_) {
    for (int k = 0; k < numberMembers_; ++k) {
      if (k >= first && k <= last) continue;
      solver->setColLower(members_[k], 0.0);
      solver->setColUpper(members_[k], 0.0);
    }
    return;
  }
  // The solution breaks the set: crossed bounds make CBC discard it.
  for (int k = 0; k < numberMembers_; ++k) {
    solver->setColUpper(members_[k], 0.0);
    solver->setColLower(members_[k], 1.0);
  }
}

CbcBranchingObject* SetObject::createCbcBranch(OsiSolverInterface* solver,
                                               const OsiBranchingInformation* /*info*/, int way) {
  const double* solution = model_->testSolution();
  const double* lower = solver->getColLower();
  const double* upper = solver->getColUpper();
  const double tolerance = model_->getDblParam(CbcModel::CbcIntegerTolerance);
  int first = -1, last = -1;
  double weighted = 0.0, sum = 0.0;
  for (int k = 0; k < numberMembers_; ++k) {
    const int j = members_[k];
    const double value = std::fmin(upper[j], std::fmax(lower[j], solution[j]));
    sum += value;
    if (std::fabs(value) > tolerance) {
      weighted += weights_[k] * value;
      if (first < 0) first = k;
      last = k;
    }
  }
  if (last - first < sosType_) {
    // Nothing to separate by the solution (CbcSOS asserts): the members split in the middle.
    first = 0;
    last = numberMembers_ - 1;
  }
  // As CbcSOS chooses: by the members' mean weight, or the middle of the nonzero window where
  // members may be negative.
  const double mean = !oddValues_ && sum != 0.0 ? weighted / sum
                                                : 0.5 * (weights_[first] + weights_[last]);
  int where = first;
  while (where < last - 1 && !(mean < weights_[where + 1])) ++where;
  double separator = 0.0;
  if (sosType_ == 1) {
    // Members up to `where` on one side, from where + 1 on the other.
    separator = 0.5 * (weights_[where] + weights_[where + 1]);
  } else {
    // The separator's member is on both sides; one nonzero member lies strictly on either.
    if (where == first) ++where;
    where = std::max(std::min(where, last - 2), first);
    separator = weights_[where + 1];
  }
  CbcBranchingObject* branch = new CbcSOSBranchingObject(model_, this, way, separator);
  branch->setOriginalObject(this);
  return branch;
}

bool beyondRounding(double value) { return std::fabs(value) >= 4503599627370496.0; }  // 2^52

namespace {

double clamped(const OsiBranchingInformation* info, int j) {
  return std::fmin(info->upper_[j], std::fmax(info->lower_[j], info->solution_[j]));
}

}  // namespace

double WholeInteger::infeasibility(const OsiBranchingInformation* info, int& preferredWay) const {
  if (beyondRounding(clamped(info, columnNumber_))) {
    *metHuge_ = true;
    preferredWay = -1;
    return 0.0;
  }
  return CbcSimpleInteger::infeasibility(info, preferredWay);
}

double WholeInteger::feasibleRegion(OsiSolverInterface* solver,
                                    const OsiBranchingInformation* info) const {
  const double value = clamped(info, columnNumber_);
  if (!beyondRounding(value)) return CbcSimpleInteger::feasibleRegion(solver, info);
  solver->setColLower(columnNumber_, value);
  solver->setColUpper(columnNumber_, value);
  return std::fabs(info->solution_[columnNumber_] - value);
}

}  // namespace cpxcoin
