// Row and column names usable as tokens of a basis or MPS file, and the writing of such files.
#include "file_names.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>

#include "backend.h"

namespace cpxcoin {

namespace {

// Printable ASCII other than the space, as in the C locale: anything else would split or garble
// a record.
bool isToken(const char* name, std::size_t length) {
  if (length == 0) return false;
  for (std::size_t k = 0; k < length; ++k) {
    const unsigned char c = static_cast<unsigned char>(name[k]);
    if (c <= ' ' || c == 0x7f || c >= 0x80) return false;
  }
  return true;
}

std::uint64_t hashOf(std::string_view s) {
  std::uint64_t h = 14695981039346656037ull;  // FNV-1a
  for (unsigned char c : s) h = (h ^ c) * 1099511628211ull;
  // FNV leaves the low bits, which pick the slot, weak: mix the high ones in.
  h ^= h >> 33;
  h *= 0xff51afd7ed558ccdull;
  return h ^ (h >> 33);
}

std::string_view nameAt(const NameTable& table, std::size_t i) {
  return std::string_view(table[i], table.length(i));
}

// The table's own names when they are usable, with their hash table; else the verdict alone.
std::shared_ptr<const FileNameIndex> buildIndex(const NameTable& table) {
  auto index = std::make_shared<FileNameIndex>();
  const std::size_t n = table.size();
  std::size_t size = 2;
  while (size < 2 * n) size *= 2;
  index->slots.assign(size, 0);
  index->tags.assign(size, 0);
  const std::size_t mask = size - 1;
  index->own = n < 0xffffffffu;
  for (std::size_t i = 0; index->own && i < n; ++i) {
    const std::string_view name = nameAt(table, i);
    if (!isToken(name.data(), name.size())) {
      index->own = false;
      break;
    }
    const std::uint64_t hash = hashOf(name);
    const std::uint32_t tag = static_cast<std::uint32_t>(hash >> 32);
    for (std::size_t s = hash & mask;; s = (s + 1) & mask) {
      const std::uint32_t slot = index->slots[s];
      if (slot == 0) {
        index->slots[s] = static_cast<std::uint32_t>(i + 1);
        index->tags[s] = tag;
        break;
      }
      if (index->tags[s] == tag && nameAt(table, slot - 1) == name) {
        index->own = false;
        break;
      }
    }
  }
  if (!index->own) index->slots = index->tags = {};
  return index;
}

}  // namespace

FileNames::FileNames(const NameTable& table, char prefix) : table_(table), prefix_(prefix) {
  if (table.fileIndex == nullptr) table.fileIndex = buildIndex(table);
  index_ = table.fileIndex;
}

void FileNames::append(std::string& out, std::size_t i) const {
  if (index_->own) {
    out.append(table_[i], table_.length(i));
    return;
  }
  char digits[24];
  digits[0] = prefix_;
  const auto end = std::to_chars(digits + 1, digits + sizeof digits, i + 1).ptr;
  out.append(digits, static_cast<std::size_t>(end - digits));
}

long FileNames::find(std::string_view token, std::size_t guess) const {
  if (index_->own) {
    if (guess < table_.size() && nameAt(table_, guess) == token) return static_cast<long>(guess);
    const std::size_t mask = index_->slots.size() - 1;
    const std::uint64_t hash = hashOf(token);
    const std::uint32_t tag = static_cast<std::uint32_t>(hash >> 32);
    for (std::size_t s = hash & mask;; s = (s + 1) & mask) {
      const std::uint32_t slot = index_->slots[s];
      if (slot == 0) return -1;
      if (index_->tags[s] == tag && nameAt(table_, slot - 1) == token) {
        return static_cast<long>(slot - 1);
      }
    }
  }
  // A generated name: the prefix and a number from 1 without leading zeros.
  if (token.size() < 2 || token.size() > 12 || token[0] != prefix_ || token[1] == '0') return -1;
  std::size_t number = 0;
  for (std::size_t k = 1; k < token.size(); ++k) {
    if (token[k] < '0' || token[k] > '9') return -1;
    number = number * 10 + static_cast<std::size_t>(token[k] - '0');
  }
  return number <= table_.size() ? static_cast<long>(number - 1) : -1;
}

std::size_t FileNames::characters() const {
  return index_->own ? table_.characters() : table_.size() * 12;
}

std::vector<std::string> fileNames(const NameTable& table, char prefix) {
  const FileNames files(table, prefix);
  std::vector<std::string> names(table.size());
  for (std::size_t i = 0; i < names.size(); ++i) files.append(names[i], i);
  return names;
}

namespace {

// Overwrites the file in place and then cuts it to the new length. Emptying it first (as "w"
// does) makes ext4 write the new text out to disk before the file is closed, which cost as much
// as the whole optimization of a small problem, every major iteration.
bool overwrite(const char* filename, const std::string& text) {
  const int fd = ::open(filename, O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  bool ok = true;
  std::size_t done = 0;
  while (ok && done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    ok = n > 0;
    if (ok) done += static_cast<std::size_t>(n);
  }
  // Only a regular file has a length to cut (a device or a pipe takes the text as it comes).
  struct stat info {};
  if (ok && ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
    ok = ::ftruncate(fd, static_cast<off_t>(text.size())) == 0;
  }
  return ::close(fd) == 0 && ok;
}

}  // namespace

bool readTextFile(const char* filename, std::string* text) {
  std::FILE* f = std::fopen(filename, "rb");
  if (f == nullptr) return false;
  text->clear();
  // The length where the file has one (a pipe has none): the text is read without regrowing.
  if (std::fseek(f, 0, SEEK_END) == 0) {
    const long length = std::ftell(f);
    if (length > 0) text->reserve(static_cast<std::size_t>(length));
    std::rewind(f);
  }
  char chunk[1 << 16];
  std::size_t n = 0;
  while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) text->append(chunk, n);
  const bool ok = std::ferror(f) == 0;
  std::fclose(f);
  return ok;
}

int writeTextFile(cpx_env* env, const char* filename, const std::function<std::string()>& compose,
                  const char* what) {
  try {
    const std::string text = compose();
    if (!overwrite(filename, text)) return fail(env, kErrFailOpenWrite, filename);
  } catch (...) {
    return failWhile(env, CPXERR_NO_MEMORY, std::string("while writing ") + what);
  }
  return 0;
}

}  // namespace cpxcoin
