// Names of rows and columns as the basis and MPS files carry them.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct cpx_env;

namespace cpxcoin {

class NameTable;

/// Writes the text that `compose` returns into `filename`, replacing what it held. A file that
/// cannot be written, or a text that cannot be composed (`what` names it), is reported on the
/// error channel; returns 0 or the error code.
int writeTextFile(cpx_env* env, const char* filename, const std::function<std::string()>& compose,
                  const char* what);

/// Reads the whole of `filename` into `text`; false when it cannot be opened or read.
bool readTextFile(const char* filename, std::string* text);

/// Whether a table's own names can stand in a file, and a hash table over them when they can.
struct FileNameIndex {
  bool own = false;
  std::vector<std::uint32_t> slots;  // open addressing, power-of-two size: index + 1, 0 empty
  std::vector<std::uint32_t> tags;   // the high half of each slot's hash, compared first
};

/// The names a file gives the entries of `table`: the table's own when every one is a non-empty
/// token without white space and all differ; otherwise generated names (the prefix and the
/// entry's number from 1) for all of them, so that a file stays readable. What this decides is
/// kept with the table, so only the first use after a load costs more than the names' length.
class FileNames {
 public:
  FileNames(const NameTable& table, char prefix);

  /// Appends the name of entry `i` to `out`.
  void append(std::string& out, std::size_t i) const;
  /// The entry named `token`, or -1 when none is. `guess` is checked first: a file lists its
  /// entries in order, so the one after the last found is the likely one, and checking it
  /// spares the hash table's scattered reads.
  long find(std::string_view token, std::size_t guess = 0) const;
  /// The names' characters, separators included, for sizing a text.
  std::size_t characters() const;

 private:
  const NameTable& table_;
  char prefix_;
  std::shared_ptr<const FileNameIndex> index_;
};

/// All names of `table` as `FileNames` gives them.
std::vector<std::string> fileNames(const NameTable& table, char prefix);

}  // namespace cpxcoin
