// Special ordered sets with members that cannot be zero, settled before CBC sees them.
#pragma once

#include <OsiSolverInterface.hpp>
#include <vector>

#include "backend.h"

namespace cpxcoin {

struct SetSettlement {
  bool feasible = true;                // some point satisfies the sets and the bounds
  std::vector<ProblemData::Sos> sets;  // what CBC still has to enforce
};

/// The members in the order of their weights (equal weights in the order given), which is the
/// order adjacency refers to.
std::vector<int> inWeightOrder(const ProblemData::Sos& set);

/// Some set limits its members: a set of type 1 needs two of them to, one of type 2 three.
/// Sets that limit nothing (an empty one, say) can bound no problem.
bool setsLimitAnything(const ProblemData& d);

/// A member whose bounds keep it from zero decides its set: in a set of type 1 every other
/// member is fixed at zero; in a set of type 2 every member but its neighbours is, and two
/// neighbours become a set of type 1 in its place (two members that cannot be zero and are
/// neighbours settle it alike). Sets that cannot be met make the problem infeasible. CBC stops
/// the process (an assertion) when its branching must set such a member to zero. Fixes the
/// bounds in `solver`.
SetSettlement settleSets(const ProblemData& d, OsiSolverInterface* solver);

}  // namespace cpxcoin
