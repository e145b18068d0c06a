// Reads an AMPL .nl model: text or binary, plain or gzip-compressed, with the names of the .row
// and .col files beside it when they are there.
//
// Read: the header; segments C, O, V (defined variables with their linear parts), x, r, b, k,
// J, G; d (read and ignored); S (the suffixes sosno and ref give special ordered sets, others
// are ignored with a note). Refused with a message: imported functions (F), logical constraints
// (L), complementarity, network constraints, AMPL's piecewise-linear sets (suffixes sos and
// sosref), operators the host does not evaluate, and more than one objective unless one (or
// none) is chosen.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "refhost/nl_model.h"

namespace refhost {

/// NlOptions::objective for none: the model becomes one of finding a point within its rows and
/// bounds, whatever objectives the file holds.
constexpr int kNoObjective = -1;

struct NlOptions {
  /// The objective to keep, counted from 1; 0: the file may have at most one; kNoObjective.
  int objective = 0;
  /// Receives the reader's notes (suffixes it ignored, ...); may be null.
  std::vector<std::string>* notes = nullptr;
};

/// True for a name ending in ".nl" or ".nl.gz".
bool isNlFileName(const std::string& path);

/// The model of the file, or null with a one-line reason in `error` ("PATH, line N: ..." in a
/// text file, "PATH, byte N: ..." in a binary one).
std::unique_ptr<NlModel> readNl(const std::string& path, std::string& error,
                                const NlOptions& options = NlOptions());

}  // namespace refhost
