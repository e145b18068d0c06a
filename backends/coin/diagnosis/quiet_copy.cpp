#include "diagnosis/quiet_copy.h"

#include <ClpEventHandler.hpp>
#include <limits>

namespace cpxcoin {

std::unique_ptr<ClpSimplex> quietCopy(const ClpSimplex& model, SilentHandler* handler) {
  auto copy = std::make_unique<ClpSimplex>(model);
  // Set the handler before the log level: a copy of a model with a handler of its own shares
  // that handler, and lowering the level on it would silence the caller's log too.
  copy->passInMessageHandler(handler);
  copy->setLogLevel(0);
  // The caller's event handler (its stop callback) must not see or stop the diagnosis' solves.
  const ClpEventHandler inert;
  copy->passInEventHandler(&inert);
  // Nor do its limits apply: an objective cutoff would turn "beyond the cutoff" into
  // "infeasible", and an iteration or time limit would leave every question open.
  copy->setMaximumIterations(std::numeric_limits<int>::max());
  copy->setMaximumSeconds(-1.0);
  copy->setMaximumWallSeconds(-1.0);
  copy->setDualObjectiveLimit(COIN_DBL_MAX);
  copy->setPrimalObjectiveLimit(COIN_DBL_MAX);
  return copy;
}

}  // namespace cpxcoin
