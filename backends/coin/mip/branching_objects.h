// CBC's objects for special ordered sets and integer columns, made safe where CBC's own stop the
// process.
#pragma once

#include <CbcBranchActual.hpp>

namespace cpxcoin {

/// CbcSOS with a check of a solution that does not stop the process. To check a solution, CBC
/// lets every object fix its columns at what the solution gives them: a set fixes its members
/// outside the solution's nonzero window at zero, or, when the solution breaks the set, crosses
/// the bounds of every member (upper 0 below lower 1), which later discards the solution. A
/// column in two sets can meet the second set with bounds the first one crossed, and CbcSOS
/// asserts that a member it fixes can be zero. Here a member that cannot be zero belongs to the
/// window. CbcSOS also asserts, when it branches, that the members on either side of its
/// separator sum to something nonzero, which members of opposite signs can fail to do: here the
/// separator leaves a nonzero member on either side, and nothing is asserted.
class SetObject : public CbcSOS {
 public:
  using CbcSOS::CbcSOS;
  CbcObject* clone() const override { return new SetObject(*this); }
  void feasibleRegion() override;
  CbcBranchingObject* createCbcBranch(OsiSolverInterface* solver,
                                      const OsiBranchingInformation* info, int way) override;
};

/// Every double of magnitude 2^52 or more is a whole number, but CBC finds the nearest integer
/// as floor(value + 0.5), which there rounds an odd value to its even neighbour: it takes the
/// value for fractional, branches on the column even when its bounds have met (and asserts), and
/// fixes it one off when it checks a solution. This integer column takes such a value for the
/// whole number it is. Beyond 2^52 the LP's point no longer keeps the rows to CLP's tolerances
/// either, and CBC discards a solution it cannot confirm while it drops the node that gave it:
/// *`metHuge` is set when such a value was taken for whole, and the search's verdict then needs
/// a check (see searchTree).
class WholeInteger : public CbcSimpleInteger {
 public:
  WholeInteger(CbcModel* model, int column, bool* metHuge)
      : CbcSimpleInteger(model, column), metHuge_(metHuge) {}
  CbcObject* clone() const override { return new WholeInteger(*this); }
  double infeasibility(const OsiBranchingInformation* info, int& preferredWay) const override;
  double feasibleRegion(OsiSolverInterface* solver,
                        const OsiBranchingInformation* info) const override;
  using CbcSimpleInteger::feasibleRegion;

 private:
  bool* metHuge_;
};

/// Whether CBC's rounding to the nearest integer fails at `value` (see WholeInteger).
bool beyondRounding(double value);

}  // namespace cpxcoin
