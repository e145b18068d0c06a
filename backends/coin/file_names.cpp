// Row and column names usable as tokens of a basis or MPS file.
#include "file_names.h"

#include <cctype>
#include <cstdio>
#include <unordered_set>

namespace cpxcoin {

namespace {

bool isToken(const std::string& name) {
  if (name.empty()) return false;
  for (unsigned char c : name) {
    if (std::isspace(c) || !std::isprint(c)) return false;
  }
  return true;
}

}  // namespace

std::vector<std::string> fileNames(const std::vector<std::string>& names, char prefix) {
  std::unordered_set<std::string> seen;
  bool usable = true;
  for (const std::string& n : names) {
    if (!isToken(n) || !seen.insert(n).second) {
      usable = false;
      break;
    }
  }
  if (usable) return names;
  std::vector<std::string> generated;
  generated.reserve(names.size());
  for (std::size_t i = 0; i < names.size(); ++i) {
    generated.push_back(prefix + std::to_string(i + 1));
  }
  return generated;
}

}  // namespace cpxcoin
