// A working copy of a solved model that never writes anything: the diagnosis solves copies so
// the caller's model, its message handler and its log level stay exactly as they were.
#pragma once

#include <ClpSimplex.hpp>
#include <CoinMessageHandler.hpp>
#include <memory>

namespace cpxcoin {

/// Drops every message CLP assembles, whatever its level.
class SilentHandler : public CoinMessageHandler {
 public:
  SilentHandler() { setLogLevel(0); }
  int print() override { return 0; }
  CoinMessageHandler* clone() const override { return new SilentHandler(*this); }
};

/// A copy of `model` (bounds, objective, basis status) that talks to `handler` only and reports
/// to no event handler. The copy does not own the handler: keep the handler alive for as long
/// as the copy.
std::unique_ptr<ClpSimplex> quietCopy(const ClpSimplex& model, SilentHandler* handler);

/// True when `model` has a status entry for every row and column.
inline bool hasStatusArray(const ClpSimplex& model) { return model.statusArray() != nullptr; }

}  // namespace cpxcoin
