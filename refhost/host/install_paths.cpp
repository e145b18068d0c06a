#include "install_paths.h"

#include <filesystem>
#include <vector>

#ifndef VEXLIN_HOST_LIBDIR
#define VEXLIN_HOST_LIBDIR "lib"
#endif

namespace refhost {

std::string besideOrInstalled(const std::string& name) {
  std::error_code ec;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return name;
  const std::filesystem::path dir = exe.parent_path();
  const std::vector<std::filesystem::path> candidates = {
      dir / name, dir.parent_path() / VEXLIN_HOST_LIBDIR / name};
  for (const auto& candidate : candidates) {
    if (std::filesystem::exists(candidate, ec)) return candidate.string();
  }
  return candidates.front().string();
}

}  // namespace refhost
