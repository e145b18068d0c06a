// Where vexlin-host finds its companions: beside the program (the build tree), else in the
// library folder of its installation.
#pragma once

#include <string>

namespace refhost {

/// The first of  <program folder>/name  and  <program folder>/../<libdir>/name  that exists,
/// else the first.
std::string besideOrInstalled(const std::string& name);

}  // namespace refhost
