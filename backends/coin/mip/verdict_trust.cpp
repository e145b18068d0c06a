#include "verdict_trust.h"

#include <algorithm>
#include <cmath>

namespace cpxcoin {

namespace {

bool withinMagnitude(const std::vector<double>& bounds) {
  return std::all_of(bounds.begin(), bounds.end(), [](double b) {
    return std::fabs(b) >= kInf || std::fabs(b) <= kTrustedMagnitude;
  });
}

}  // namespace

bool infeasibilityTrusted(const ProblemData& d, double least, double greatest) {
  if (greatest > kTrustedEntrySpan * least) return false;
  return withinMagnitude(d.lb) && withinMagnitude(d.ub) && withinMagnitude(d.rowLower) &&
         withinMagnitude(d.rowUpper);
}

}  // namespace cpxcoin
