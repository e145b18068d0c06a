// Column and row names as the optimizer receives them: the host's name up to its first blank,
// at most 1024 characters. Each name is stored in a string of its own length; a block of the
// full width per name would cost gigabytes at a million rows and columns.
#include <algorithm>
#include <cstring>

#include "solver/tzmcplex.h"

namespace {

constexpr int kNameBuffer = 1025;
constexpr int kVarNameWidth = 1025;
constexpr int kEqnNameWidth = 1024;

// The host writes a terminated text of at most `width` characters. The buffer's last character
// always ends the name, so one that fills the whole width without a terminator keeps at most
// 1024 characters, and nothing past the buffer is read.
std::string cutName(const char* buffer) {
  const auto limit = static_cast<std::size_t>(kNameBuffer - 1);
  std::size_t length = 0;
  while (length < limit && buffer[length] != '\0' && buffer[length] != ' ') ++length;
  return std::string(buffer, length);
}

template <typename Provider>
void readNamesOf(Provider* provider, int count, int width, std::vector<std::string>& names) {
  names.assign(static_cast<std::size_t>(count), std::string());
  // Cleared once, then only as far as each name was read: clearing the whole width for every
  // name would cost more than reading the names.
  char buffer[kNameBuffer] = {};
  for (int k = 1; k <= count; ++k) {
    provider->names(k, k, width, buffer);
    std::string& name = names[k - 1];
    name = cutName(buffer);
    std::memset(buffer, 0, std::min<std::size_t>(name.size() + 1, sizeof buffer));
  }
}

}  // namespace

void TZMCplex::readNames(VarProvider* vars, EqnProvider* eqns) {
  readNamesOf(vars, numVars, kVarNameWidth, colNames);
  readNamesOf(eqns, numEqns, kEqnNameWidth, rowNames);
}
