// Bad data from the host, collected while a phase reads it: the first offending entry is
// described, the rest only counted, and one line on standard error says what happened to them.
#pragma once

#include <cstdio>
#include <string>

namespace vexlin {

class BadDataReport {
 public:
  /// Counts one offending entry; true when it is the first, which the caller then describes.
  bool add() { return count_++ == 0; }
  void describe(std::string text) { first_ = std::move(text); }
  bool any() const { return count_ > 0; }
  long count() const { return count_; }

  /// "vexlin: <first> (and N more); <consequence>." on standard error, when anything was added.
  void write(const char* consequence) const {
    if (count_ == 0) return;
    if (count_ > 1) {
      std::fprintf(stderr, "vexlin: %s (and %ld more); %s.\n", first_.c_str(), count_ - 1,
                   consequence);
    } else {
      std::fprintf(stderr, "vexlin: %s; %s.\n", first_.c_str(), consequence);
    }
  }

 private:
  long count_ = 0;
  std::string first_;
};

/// printf-style formatting into a string sized by its content.
template <typename... Args>
std::string formatText(const char* format, Args... args) {
  const int size = std::snprintf(nullptr, 0, format, args...);
  if (size <= 0) return std::string();
  std::string text(static_cast<std::size_t>(size) + 1, '\0');
  std::snprintf(&text[0], text.size(), format, args...);
  text.resize(static_cast<std::size_t>(size));
  return text;
}

constexpr const char* kNotLoaded = "the problem is not loaded";

}  // namespace vexlin
