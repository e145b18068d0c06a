#include "refhost/mps_reader.h"

#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <coin/CoinMessageHandler.hpp>
#include <coin/CoinMpsIO.hpp>
#include <coin/CoinPackedMatrix.hpp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <sstream>

namespace refhost {

namespace {

// Keeps the reader's first error for the one-line report; everything goes to stderr if asked.
class CapturingHandler : public CoinMessageHandler {
 public:
  explicit CapturingHandler(bool verbose) : verbose_(verbose) {}
  int print() override {
    const char severity = currentMessage().severity();
    std::string text = messageBuffer();
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.pop_back();
    // The first complaint says what is wrong; the errors after it often only give up.
    if (severity != 'I' && firstError.empty()) firstError = text;
    if (verbose_) std::fprintf(stderr, "%s\n", text.c_str());
    return 0;
  }
  std::string firstError;

 private:
  bool verbose_;
};

bool readWholeFile(const std::string& path, std::string& text, std::string& error) {
  gzFile file = gzopen(path.c_str(), "rb");
  if (file == nullptr) {
    error = "cannot open " + path + ": " + std::strerror(errno != 0 ? errno : ENOENT);
    return false;
  }
  char chunk[1 << 16];
  int got = 0;
  while ((got = gzread(file, chunk, sizeof chunk)) > 0) text.append(chunk, got);
  const bool failed = got < 0;
  gzclose(file);
  if (failed) {
    error = "cannot read " + path + ": not a readable plain or gzip file";
    return false;
  }
  return true;
}

std::string upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// What the COIN reader does not keep: the objective sense (it ignores OBJSENSE) and the free
// rows after the first (it drops them). A look at the file before it reads finds both; the
// reader then reads a copy without the OBJSENSE section and with the extra free rows as "G"
// rows, which become free rows again afterwards. The copy also gets the empty RHS section the
// reader needs when the file has none.
struct Prescan {
  bool maximize = false;
  std::set<std::string> extraFreeRows;
  std::string rewritten;   // the copy, when the file needs one
  std::string unreadable;  // why a line cannot be given to the reader
};

// The reader copies each line into a buffer of MAX_CARD_LENGTH characters, reading a longer
// line as two, and each word of a line into one of COIN_MAX_FIELD_LENGTH, which a longer word
// overruns.
constexpr std::size_t kMaxLine = (MAX_CARD_LENGTH)-1;
constexpr std::size_t kMaxWord = (COIN_MAX_FIELD_LENGTH)-1;

std::string tooLong(const std::string& line, int number) {
  const std::string at = "line " + std::to_string(number) + " has ";
  if (line.size() > kMaxLine) {
    return at + std::to_string(line.size()) + " characters; the MPS reader takes at most " +
           std::to_string(kMaxLine);
  }
  if (!line.empty() && line[0] == '*') return std::string();
  std::size_t word = 0;
  for (const char c : line) {
    word = std::isspace(static_cast<unsigned char>(c)) ? 0 : word + 1;
    if (word > kMaxWord) {
      return at + "a name or number of more than " + std::to_string(kMaxWord) +
             " characters, the most the MPS reader takes";
    }
  }
  return std::string();
}

Prescan prescan(const std::string& text) {
  Prescan scan;
  std::string section;
  bool objectiveSeen = false, rhsSeen = false;
  bool changed = false;
  std::string out;
  out.reserve(text.size());
  std::istringstream lines(text);
  std::string line;
  for (int number = 1; std::getline(lines, line); ++number) {
    scan.unreadable = tooLong(line, number);
    if (!scan.unreadable.empty()) return scan;
    std::istringstream fields(line);
    std::string first, second;
    fields >> first >> second;
    const bool header =
        !line.empty() && !std::isspace(static_cast<unsigned char>(line[0])) && line[0] != '*';
    if (header) {
      section = upper(first);
      rhsSeen = rhsSeen || section == "RHS";
      // The reader insists on an RHS section before these, though a model may have none.
      if (!rhsSeen &&
          (section == "RANGES" || section == "BOUNDS" || section == "SOS" || section == "ENDATA")) {
        out += "RHS\n";
        rhsSeen = changed = true;
      }
    }
    // The sense is taken here; the section's lines are comments in the copy, which the reader
    // would only answer with a warning on standard output. They stay lines, so that the line
    // numbers of the reader's messages are the file's.
    if (section == "OBJSENSE") {
      const std::string word = upper(header ? second : first);
      if (!word.empty()) scan.maximize = word.rfind("MAX", 0) == 0;
      out += "*\n";
      changed = true;
      continue;
    }
    if (!header && section == "ROWS" && upper(first) == "N" && !second.empty()) {
      if (objectiveSeen) {
        scan.extraFreeRows.insert(second);
        line[line.find_first_not_of(" \t")] = 'G';
        changed = true;
      }
      objectiveSeen = true;
    }
    out += line;
    out += '\n';
  }
  if (changed) scan.rewritten = std::move(out);
  return scan;
}

// A temporary copy of the rewritten file, removed when it goes out of scope.
class TempFile {
 public:
  bool create(const std::string& content, std::string& error) {
    const char* dir = std::getenv("TMPDIR");
    path_ = std::string(dir != nullptr && dir[0] != '\0' ? dir : "/tmp") + "/vexlin-mps-XXXXXX";
    std::vector<char> name(path_.begin(), path_.end());
    name.push_back('\0');
    const int fd = mkstemp(name.data());
    if (fd < 0) {
      error = "cannot create a temporary file in " + path_ + ": " + std::strerror(errno);
      path_.clear();
      return false;
    }
    path_ = name.data();
    std::size_t done = 0;
    while (done < content.size()) {
      const ssize_t n = write(fd, content.data() + done, content.size() - done);
      if (n <= 0) break;
      done += static_cast<std::size_t>(n);
    }
    close(fd);
    if (done != content.size()) {
      error = "cannot write the temporary file " + path_;
      return false;
    }
    return true;
  }
  ~TempFile() {
    if (!path_.empty()) unlink(path_.c_str());
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

double hostBound(double v) {
  if (v >= kInfinity) return kInfinity;
  if (v <= -kInfinity) return -kInfinity;
  return v;
}

double startValue(double lower, double upper) {
  if (lower > 0.0 && lower < kInfinity) return lower;
  if (upper < 0.0 && upper > -kInfinity) return upper;
  return 0.0;
}

// Its value starts at 0 moved into the bounds.
int addStartedVariable(HostModel& model, const std::string& name, double lower, double upper,
                       int type = RT_VAR_CONTINUOUS) {
  const int v = model.addVariable(name, hostBound(lower), hostBound(upper), type);
  model.values()[v] = startValue(model.lower()[v], model.upper()[v]);
  return v;
}

void addColumns(const CoinMpsIO& mps, HostModel& model) {
  const double* lower = mps.getColLower();
  const double* upper = mps.getColUpper();
  const double* cost = mps.getObjCoefficients();
  for (int j = 0; j < mps.getNumCols(); ++j) {
    const int type = mps.isInteger(j) ? RT_VAR_INTEGER : RT_VAR_CONTINUOUS;
    const int v = addStartedVariable(model, mps.columnName(j), lower[j], upper[j], type);
    if (cost[j] != 0.0) model.setObjective(v, cost[j]);
  }
}

void addRows(const CoinMpsIO& mps, const std::set<std::string>& freeRows, HostModel& model) {
  const char* sense = mps.getRowSense();
  const double* lower = mps.getRowLower();
  const double* upper = mps.getRowUpper();
  for (int i = 0; i < mps.getNumRows(); ++i) {
    const std::string name = mps.rowName(i);
    if (freeRows.count(name) != 0 || sense[i] == 'N') {
      model.addEquation(name, RT_EQN_FREE, 0.0);
    } else if (sense[i] == 'L') {
      model.addEquation(name, RT_EQN_LE, upper[i]);
    } else if (sense[i] == 'G') {
      model.addEquation(name, RT_EQN_GE, lower[i]);
    } else if (sense[i] == 'E' || lower[i] == upper[i]) {
      model.addEquation(name, RT_EQN_EQ, upper[i]);
    } else {
      model.addEquation(name, RT_EQN_EQ, 0.0);
    }
  }
}

void addMatrix(const CoinMpsIO& mps, HostModel& model) {
  const CoinPackedMatrix* byCol = mps.getMatrixByCol();
  const CoinBigIndex* start = byCol->getVectorStarts();
  const int* length = byCol->getVectorLengths();
  const int* index = byCol->getIndices();
  const double* value = byCol->getElements();
  for (int j = 0; j < byCol->getNumCols(); ++j) {
    for (CoinBigIndex e = start[j]; e < start[j] + length[j]; ++e) {
      model.addTerm(index[e], j, value[e]);
    }
  }
}

// After the columns, so the model's columns keep the file's order: a ranged row's slack.
void addRangeSlacks(const CoinMpsIO& mps, const std::set<std::string>& freeRows, HostModel& model) {
  const char* sense = mps.getRowSense();
  for (int i = 0; i < mps.getNumRows(); ++i) {
    if (sense[i] != 'R' || freeRows.count(mps.rowName(i)) != 0) continue;
    const double lo = mps.getRowLower()[i], up = mps.getRowUpper()[i];
    if (lo == up) continue;
    const int s = addStartedVariable(model, std::string(mps.rowName(i)) + "_SLK", lo, up);
    model.addTerm(i, s, -1.0);
  }
}

// The weights of a set give the order of its members, which for a set of type 2 says which
// members are neighbours; the file may list them in another order.
void addSets(int numSets, CoinSet** sets, HostModel& model) {
  for (int s = 0; s < numSets; ++s) {
    const int n = sets[s]->numberEntries();
    const int* which = sets[s]->which();
    const double* weights = sets[s]->weights();
    std::vector<int> order(n);
    for (int e = 0; e < n; ++e) order[e] = e;
    if (weights != nullptr) {
      std::stable_sort(order.begin(), order.end(),
                       [weights](int a, int b) { return weights[a] < weights[b]; });
    }
    OrderedSet set;
    set.type = sets[s]->setType();
    for (const int e : order) set.members.push_back(which[e]);
    model.addSet(std::move(set));
  }
}

}  // namespace

bool readMps(const std::string& path, HostModel& model, std::string& error,
             const MpsOptions& options) {
  std::string text;
  if (!readWholeFile(path, text, error)) return false;
  Prescan scan = prescan(text);
  text.clear();
  if (!scan.unreadable.empty()) {
    error = path + ": " + scan.unreadable;
    return false;
  }
  TempFile copy;
  if (!scan.rewritten.empty() && !copy.create(scan.rewritten, error)) return false;

  CapturingHandler handler(options.verbose);
  CoinMpsIO mps;
  mps.passInMessageHandler(&handler);
  int numSets = 0;
  CoinSet** sets = nullptr;
  const std::string source = copy.path().empty() ? path : copy.path();
  const int errors = mps.readMps(source.c_str(), "", numSets, sets);
  auto release = [&]() {
    for (int s = 0; s < numSets; ++s) delete sets[s];
    delete[] sets;
  };
  if (errors != 0) {
    release();
    error = path + ": not a valid MPS file";
    if (!handler.firstError.empty()) error += " (" + handler.firstError + ")";
    return false;
  }
  model.name = mps.getProblemName();
  model.setMaximize(scan.maximize);
  model.setObjectiveConstant(0.0 - mps.objectiveOffset());  // 0.0 - : no negative zero
  addColumns(mps, model);
  addRows(mps, scan.extraFreeRows, model);
  addMatrix(mps, model);
  addRangeSlacks(mps, scan.extraFreeRows, model);
  addSets(numSets, sets, model);
  release();
  return true;
}

}  // namespace refhost
