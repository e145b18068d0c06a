// CBC's object for a special ordered set, made safe for columns that belong to several sets.
#pragma once

#include <CbcBranchActual.hpp>

namespace cpxcoin {

/// CbcSOS with a check of a solution that does not stop the process. To check a solution, CBC
/// lets every object fix its columns at what the solution gives them: a set fixes its members
/// outside the solution's nonzero window at zero, or, when the solution breaks the set, crosses
/// the bounds of every member (upper 0 below lower 1), which later discards the solution. A
/// column in two sets can meet the second set with bounds the first one crossed, or a member
/// whose bounds keep it from zero with a value within the tolerance of it, and CbcSOS asserts
/// that such a member can be zero. Here a member that cannot be zero belongs to the window.
class SetObject : public CbcSOS {
 public:
  using CbcSOS::CbcSOS;
  CbcObject* clone() const override { return new SetObject(*this); }
  void feasibleRegion() override;
};

}  // namespace cpxcoin
