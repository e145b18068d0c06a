// Numbers typed on the command line: the whole text must be the number.
#pragma once

#include <string>

namespace refhost {

/// A whole number in the range of int, with nothing after it.
bool parseInt(const std::string& text, int& value);
/// A finite real number, with nothing after it.
bool parseReal(const std::string& text, double& value);

}  // namespace refhost
