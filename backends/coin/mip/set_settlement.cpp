#include "set_settlement.h"

#include <algorithm>
#include <numeric>

namespace cpxcoin {

namespace {

class Settler {
 public:
  explicit Settler(OsiSolverInterface* solver) : solver_(solver) {}

  bool forced(int j) const {
    return solver_->getColLower()[j] > 0.0 || solver_->getColUpper()[j] < 0.0;
  }
  // False when the member cannot be zero.
  bool fixAtZero(int j) {
    if (forced(j)) return false;
    solver_->setColLower(j, 0.0);
    solver_->setColUpper(j, 0.0);
    return true;
  }

 private:
  OsiSolverInterface* solver_;
};

}  // namespace

std::vector<int> inWeightOrder(const ProblemData::Sos& set) {
  std::vector<std::size_t> order(set.members.size());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return set.weights[a] < set.weights[b]; });
  std::vector<int> members;
  for (std::size_t k : order) members.push_back(set.members[k]);
  return members;
}

namespace {

// Fixes every member outside positions [first, last] at zero; false when one cannot be.
bool zeroOutside(const std::vector<int>& members, std::size_t first, std::size_t last,
                 Settler* settler) {
  for (std::size_t k = 0; k < members.size(); ++k) {
    if ((k < first || k > last) && !settler->fixAtZero(members[k])) return false;
  }
  return true;
}

}  // namespace

bool setsLimitAnything(const ProblemData& d) {
  return std::any_of(d.sos.begin(), d.sos.end(), [](const ProblemData::Sos& set) {
    return set.members.size() > static_cast<std::size_t>(set.type);
  });
}

SetSettlement settleSets(const ProblemData& d, OsiSolverInterface* solver) {
  SetSettlement result;
  Settler settler(solver);
  // Fixing members at zero never keeps another member from zero, so one pass settles all.
  for (const ProblemData::Sos& set : d.sos) {
    const std::vector<int> members = inWeightOrder(set);
    std::vector<std::size_t> forced;
    for (std::size_t k = 0; k < members.size(); ++k) {
      if (settler.forced(members[k])) forced.push_back(k);
    }
    if (forced.empty()) {
      result.sets.push_back(set);
      continue;
    }
    if (set.type == 1) {
      result.feasible = forced.size() == 1 && zeroOutside(members, forced[0], forced[0], &settler);
    } else if (forced.size() == 1) {
      const std::size_t k = forced[0];
      const std::size_t first = k > 0 ? k - 1 : k;
      const std::size_t last = std::min(k + 1, members.size() - 1);
      result.feasible = zeroOutside(members, first, last, &settler);
      // At most one neighbour may join the member that cannot be zero; CBC's branching on the
      // set could try to zero that member, so the neighbours become a set of their own.
      if (first < k && last > k) {
        ProblemData::Sos neighbours;
        neighbours.type = 1;
        neighbours.members = {members[first], members[last]};
        neighbours.weights = {1.0, 2.0};
        result.sets.push_back(neighbours);
        continue;
      }
    } else {
      result.feasible = forced.size() == 2 && forced[1] == forced[0] + 1 &&
                        zeroOutside(members, forced[0], forced[1], &settler);
    }
    if (!result.feasible) return result;
    // Met by every point now, the set stays: CBC never branches on it, and a search without any
    // integer object reports no status.
    result.sets.push_back(set);
  }
  return result;
}

}  // namespace cpxcoin
