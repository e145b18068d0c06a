// What the readers' fuzz targets share: the fuzzer's bytes as a model file, and the promises a
// model that a reader accepted must keep.
#pragma once

#include <sys/mman.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <unordered_set>

#include "refhost/host_model.h"

namespace fuzzing {

// A file in memory with a path, so that the readers open it as they open any model file.
class MemoryFile {
 public:
  MemoryFile() : fd_(memfd_create("fuzz-model", 0)), path_("/proc/self/fd/" + std::to_string(fd_)) {
    if (fd_ < 0) std::abort();
  }
  ~MemoryFile() { close(fd_); }
  const std::string& hold(const std::uint8_t* data, std::size_t size) {
    if (ftruncate(fd_, 0) != 0) std::abort();
    std::size_t done = 0;
    while (done < size) {
      const ssize_t n = pwrite(fd_, data + done, size - done, static_cast<off_t>(done));
      if (n <= 0) std::abort();
      done += static_cast<std::size_t>(n);
    }
    return path_;
  }

 private:
  int fd_;
  std::string path_;
};

inline void check(bool promise) {
  if (!promise) __builtin_trap();
}

// Names unique and not empty, every term and set member on a variable of the model, bounds
// and values numbers within the host's infinity, the evaluations running over all of it.
inline void checkModel(refhost::HostModel& m) {
  std::unordered_set<std::string_view> names;  // views into the model's own name texts
  for (int j = 0; j < m.numVariables(); ++j) {
    check(!m.variableName(j).empty() && names.insert(m.variableName(j)).second);
    check(!std::isnan(m.lower()[j]) && !std::isnan(m.upper()[j]));
    check(std::fabs(m.lower()[j]) <= refhost::kInfinity);
    check(std::fabs(m.upper()[j]) <= refhost::kInfinity);
    check(std::isfinite(m.values()[j]) && std::isfinite(m.objectiveCoefficient(j)));
  }
  names.clear();
  for (int i = 0; i < m.numEquations(); ++i) {
    check(!m.equationName(i).empty() && names.insert(m.equationName(i)).second);
    check(std::isfinite(m.rhs()[i]));
  }
  for (const refhost::OrderedSet& s : m.sets()) {
    check((s.type == 1 || s.type == 2) && !s.members.empty());
    std::unordered_set<int> members(s.members.begin(), s.members.end());
    check(members.size() == s.members.size());
    for (const int v : s.members) check(v >= 0 && v < m.numVariables());
  }
  check(std::isfinite(m.objectiveConstant()));
  m.evaluateResiduals();
  m.evaluateDerivatives();
  for (std::size_t e = 0; e < m.jacobianRows().size(); ++e) {
    check(m.jacobianRows()[e] >= 1 && m.jacobianRows()[e] <= m.numEquations());
    check(m.jacobianColumns()[e] >= 1 && m.jacobianColumns()[e] <= m.numVariables());
    check(std::isfinite(m.jacobianValues()[e]));
  }
}

}  // namespace fuzzing
