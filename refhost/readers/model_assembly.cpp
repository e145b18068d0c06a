#include "model_assembly.h"

#include <algorithm>
#include <numeric>
#include <string>

namespace refhost {

namespace {

double hostBound(double v) {
  if (v >= kInfinity) return kInfinity;
  if (v <= -kInfinity) return -kInfinity;
  return v;
}

double startValue(double lower, double upper) {
  if (lower > 0.0 && lower < kInfinity) return lower;
  if (upper < 0.0 && upper > -kInfinity) return upper;
  return 0.0;
}

}  // namespace

void addRangeSlacks(HostModel& model, const std::vector<RangedRow>& rows, NameTable& columns) {
  for (const RangedRow& r : rows) {
    const std::string base = std::string(model.equationName(r.equation)) + "_SLK";
    std::string name = base;
    for (int n = 2; !columns.insert(name).second; ++n) name = base + std::to_string(n);
    const int s = model.addVariable(name, r.lower, r.upper);
    model.setRelation(r.equation, RT_EQN_EQ);
    model.setRhs(r.equation, 0.0);
    model.addTerm(r.equation, s, -1.0);
  }
}

void finishVariables(HostModel& model) {
  for (int j = 0; j < model.numVariables(); ++j) {
    model.lower()[j] = hostBound(model.lower()[j]);
    model.upper()[j] = hostBound(model.upper()[j]);
    model.values()[j] = startValue(model.lower()[j], model.upper()[j]);
  }
}

void addWeightedSet(HostModel& model, int type, const std::vector<int>& members,
                    const std::vector<double>& weights) {
  std::vector<int> order(members.size());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(),
                   [&weights](int a, int b) { return weights[a] < weights[b]; });
  OrderedSet set;
  set.type = type;
  set.members.reserve(members.size());
  for (const int e : order) set.members.push_back(members[e]);
  model.addSet(std::move(set));
}

}  // namespace refhost
