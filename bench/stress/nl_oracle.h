// An independent solver for the random nonlinear models: Ipopt (an interior-point method) over
// the models' own expression trees, with a limited-memory Hessian. The stress driver judges the
// nonlinear driver's answers by it; it is a tool, not part of the product.
#pragma once

#include <string>
#include <vector>

#include "random_nl.h"

namespace stress {

struct OracleResult {
  bool feasible =
      false;  // the point satisfies the model within 1e-8 (checked here, not Ipopt's word)
  double objective = 0.0;  // in the model's sense
  std::vector<double> x;
  std::string status;  // Ipopt's
};

/// Optimizes `model` from `from` with Ipopt. The variables stay within `lower` and `upper`
/// where these are not empty (a box around a point), and integer variables are fixed at their
/// values in `from`.
OracleResult oracleSolve(const NlModel& model, const std::vector<double>& from,
                         const std::vector<double>& lower = {},
                         const std::vector<double>& upper = {});

}  // namespace stress
