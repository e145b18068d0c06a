// Reads an MPS model (plain or gzip-compressed) into a HostModel.
#pragma once

#include <string>

#include "refhost/host_model.h"

namespace refhost {

struct MpsOptions {
  bool verbose = false;  // pass the reader's own messages to standard error
};

/// Fills `model` from the file. On failure returns false with a one-line reason in `error`.
///
/// The host's representation: every column a variable (integer markers give type 3); every
/// row an equation with its relation; a ranged row the equality  a·x - s = 0  with a slack
/// variable s bounded by the range, named after the row with "_SLK"; a free row other than the
/// objective relation 5; the objective's coefficients; the objective row's right-hand side the
/// constant, reported as  c·x - rhs; OBJSENSE MAX a maximization; SOS sections ordered sets.
/// Values start at 0 moved into the bounds.
bool readMps(const std::string& path, HostModel& model, std::string& error,
             const MpsOptions& options = MpsOptions());

}  // namespace refhost
