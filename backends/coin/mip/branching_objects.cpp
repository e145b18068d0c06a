#include "branching_objects.h"

#include <CbcModel.hpp>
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
