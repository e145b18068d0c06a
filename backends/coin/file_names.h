// Names of rows and columns as the basis and MPS files carry them.
#pragma once

#include <string>
#include <vector>

namespace cpxcoin {

/// `names` when every one is a non-empty token without white space and all differ; otherwise
/// generated names (prefix and a number) for all of them, so that a file stays readable.
std::vector<std::string> fileNames(const std::vector<std::string>& names, char prefix);

}  // namespace cpxcoin
