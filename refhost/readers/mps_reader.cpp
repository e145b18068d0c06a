#include "mps_reader.h"

#include <array>
#include <cctype>
#include <cmath>
#include <limits>
#include <string_view>
#include <vector>

#include "decimal_number.h"
#include "input_file.h"
#include "model_assembly.h"
#include "name_table.h"

namespace refhost {

namespace {

// Sections in the order a file must give them; OBJSENSE and OBJNAME share a place.
enum class Section {
  kNone,
  kName,
  kObjSense,
  kObjName,
  kRows,
  kColumns,
  kRhs,
  kRanges,
  kBounds,
  kSos,
  kEndata
};

int rankOf(Section s) {
  switch (s) {
    case Section::kNone:
      return -1;
    case Section::kName:
      return 0;
    case Section::kObjSense:
    case Section::kObjName:
      return 1;
    case Section::kRows:
      return 2;
    case Section::kColumns:
      return 3;
    case Section::kRhs:
      return 4;
    case Section::kRanges:
      return 5;
    case Section::kBounds:
      return 6;
    case Section::kSos:
      return 7;
    case Section::kEndata:
      return 8;
  }
  return -1;
}

const char* nameOf(Section s) {
  switch (s) {
    case Section::kNone:
      return "";
    case Section::kName:
      return "NAME";
    case Section::kObjSense:
      return "OBJSENSE";
    case Section::kObjName:
      return "OBJNAME";
    case Section::kRows:
      return "ROWS";
    case Section::kColumns:
      return "COLUMNS";
    case Section::kRhs:
      return "RHS";
    case Section::kRanges:
      return "RANGES";
    case Section::kBounds:
      return "BOUNDS";
    case Section::kSos:
      return "SOS";
    case Section::kEndata:
      return "ENDATA";
  }
  return "";
}

std::string upper(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// The fields of a data line. A line has at most six; one more is kept to tell that there are
// too many.
constexpr int kMaxFields = 7;
struct Fields {
  std::array<std::string_view, kMaxFields> f;
  int count = 0;
};

Fields splitFree(std::string_view line) {
  Fields out;
  std::size_t i = 0;
  while (i < line.size() && out.count < kMaxFields) {
    while (i < line.size() && isBlank(line[i])) ++i;
    if (i == line.size()) break;
    const std::size_t start = i;
    while (i < line.size() && !isBlank(line[i])) ++i;
    out.f[out.count++] = line.substr(start, i - start);
  }
  return out;
}

// Fixed fields: columns 2-3, 5-12, 15-22, 25-36, 40-47 and 50-61, the rest blank. A name may
// hold blanks there; they are dropped, as other readers of the format do, so that the name
// stays one word in the files that list names.
constexpr std::size_t kFixedStart[] = {1, 4, 14, 24, 39, 49};
constexpr std::size_t kFixedEnd[] = {3, 12, 22, 36, 47, 61};

bool splitFixed(std::string_view line, Fields& out, std::array<std::string, 6>& storage) {
  while (!line.empty() && isBlank(line.back())) line.remove_suffix(1);
  if (line.size() > kFixedEnd[5]) return false;
  std::size_t from = 0;
  for (int k = 0; k < 6; ++k) {
    for (std::size_t i = from; i < kFixedStart[k] && i < line.size(); ++i) {
      if (!isBlank(line[i])) return false;
    }
    from = kFixedEnd[k];
  }
  out.count = 0;
  for (int k = 0; k < 6 && kFixedStart[k] < line.size(); ++k) {
    std::string& field = storage[k];
    field.clear();
    for (std::size_t i = kFixedStart[k]; i < kFixedEnd[k] && i < line.size(); ++i) {
      if (!isBlank(line[i])) field += line[i];
    }
    if (!field.empty()) out.f[out.count++] = field;
  }
  return true;
}

enum class BoundType { kUp, kLo, kFx, kFr, kMi, kPl, kBv, kLi, kUi, kSc, kUnknown };

BoundType boundTypeOf(std::string_view s) {
  static const char* const kNames[] = {"UP", "LO", "FX", "FR", "MI", "PL", "BV", "LI", "UI", "SC"};
  if (s.size() != 2) return BoundType::kUnknown;
  const std::string u = upper(s);
  for (int k = 0; k < 10; ++k) {
    if (u == kNames[k]) return static_cast<BoundType>(k);
  }
  return BoundType::kUnknown;
}

bool boundNeedsValue(BoundType t) {
  return t == BoundType::kUp || t == BoundType::kLo || t == BoundType::kFx || t == BoundType::kLi ||
         t == BoundType::kUi;
}

// COIN's reader and the cbc command drop entries this small; so does this reader, so that the
// host solves the model they solve.
constexpr double kSmallestEntry = 1e-14;

// Per-column facts the BOUNDS section needs.
enum : unsigned char { kMarkedInteger = 1, kBounded = 2 };

// Parsed forms of data lines: a line is first taken apart as free fields, then, when that
// does not make sense of it, as fixed fields; nothing is changed until one of them does.
struct RowLine {
  int relation = RT_EQN_FREE;
  std::string_view name;
};
struct ColumnLine {
  int marker = 0;  // 1 INTORG, 2 INTEND
  std::string_view column;
  bool newColumn = false;
  int entries = 0;
  std::array<int, 2> rows{};
  std::array<double, 2> values{};
};
struct VectorLine {  // RHS and RANGES
  std::string_view set;
  int entries = 0;
  std::array<int, 2> rows{};
  std::array<double, 2> values{};
};
struct BoundLine {
  BoundType type = BoundType::kUnknown;
  std::string_view set;
  int column = -1;
  double value = 0.0;
};
struct SosLine {
  int headerType = 0;  // 1 or 2 for a set's first line, 0 for a member
  std::string_view setName;
  int column = -1;
  double weight = 0.0;
};

class MpsReader {
 public:
  MpsReader(InputFile& in, HostModel& model) : in_(in), model_(model) {}
  bool read(std::string& error);

 private:
  bool fail(const std::string& what) {
    error_ = in_.atLine(what);
    return false;
  }
  bool header(std::string_view line);
  bool enter(Section next, const Fields& words);
  bool sense(std::string_view word);
  bool dataLine(std::string_view line);
  bool finishRows();
  bool finishSet();
  bool finish();

  template <class Parsed, class Resolve>
  bool interpret(std::string_view line, Parsed& parsed, Resolve resolve);
  std::string resolveRow(const Fields& w, RowLine& p) const;
  std::string resolveColumn(const Fields& w, ColumnLine& p) const;
  std::string resolveVector(const Fields& w, VectorLine& p, bool ranges) const;
  std::string resolveBound(const Fields& w, BoundLine& p) const;
  std::string resolveSos(const Fields& w, SosLine& p) const;
  std::string knownRow(std::string_view name, int& row) const;
  bool applyRow(const RowLine& p);
  bool applyColumn(const ColumnLine& p);
  bool applyVector(const VectorLine& p, bool ranges);
  bool applyBound(const BoundLine& p);
  bool applySos(const SosLine& p);

  InputFile& in_;
  HostModel& model_;
  std::string error_;
  Section section_ = Section::kNone;
  std::array<bool, 11> seen_{};
  std::array<std::string, 6> fixedStorage_;

  std::string objName_;        // from OBJNAME
  bool senseGiven_ = false;    // OBJSENSE had its word
  NameTable rows_;             // every row, the objective included
  std::vector<int> equation_;  // per row: its equation, or -1 for the objective
  int objectiveRow_ = -1;
  NameTable columns_;
  std::vector<unsigned char> columnFlags_;
  std::vector<int> rowStamp_;  // per row: the last column with an entry in it
  int currentColumn_ = -1;
  bool inIntegerBlock_ = false;

  std::string rhsSet_, rangeSet_, boundSet_;
  bool rhsSetChosen_ = false, rangeSetChosen_ = false, boundSetChosen_ = false;
  std::vector<unsigned char> rhsGiven_, rangeGiven_;  // per row
  double objectiveRhs_ = 0.0;
  std::vector<double> range_;  // per row, where rangeGiven_

  int setType_ = 0;  // of the set being read; 0 before the first
  std::string setName_;
  std::vector<int> setMembers_;
  std::vector<double> setWeights_;
  std::vector<int> memberStamp_;  // per column: the number of the last set it joined
  int setCount_ = 0;
};

std::string numberError(std::string_view text, const char* what) {
  return std::string(what) + " " + std::string(text) + " is not a number";
}

// A number where the format wants one; `finite` refuses the infinities, which only bounds and
// ranges may be.
std::string number(std::string_view text, double& value, const char* what, bool finite) {
  if (!parseDecimal(text, value)) return numberError(text, what);
  if (finite && !std::isfinite(value))
    return std::string(what) + " " + std::string(text) + " is not finite";
  return std::string();
}

bool MpsReader::read(std::string& error) {
  std::string line;
  while (section_ != Section::kEndata && in_.readLine(line)) {
    if (line.empty() || line[0] == '*') continue;
    std::size_t first = 0;
    while (first < line.size() && isBlank(line[first])) ++first;
    if (first == line.size()) continue;
    for (const char c : line) {
      if (static_cast<unsigned char>(c) < 0x20 && c != '\t') {
        error = in_.atLine("a control character (code " +
                           std::to_string(static_cast<unsigned char>(c)) +
                           ") where text is expected; not an MPS file");
        return false;
      }
    }
    if (!(first == 0 ? header(line) : dataLine(line))) {
      error = error_;
      return false;
    }
  }
  if (in_.failed()) {
    error = in_.path() + ": " + in_.failure();
    return false;
  }
  if (section_ == Section::kNone) {
    error = in_.path() + ": the file holds no MPS sections (no NAME line)";
    return false;
  }
  if (section_ != Section::kEndata) {
    error = in_.atLine("the file ends without ENDATA; it may have been cut short");
    return false;
  }
  if (!finish()) {
    error = error_;
    return false;
  }
  return true;
}

bool MpsReader::header(std::string_view line) {
  const Fields words = splitFree(line);
  const std::string word = upper(words.f[0]);
  static const std::pair<const char*, Section> kSections[] = {
      {"NAME", Section::kName},        {"OBJSENSE", Section::kObjSense},
      {"OBJSENS", Section::kObjSense}, {"OBJNAME", Section::kObjName},
      {"ROWS", Section::kRows},        {"COLUMNS", Section::kColumns},
      {"RHS", Section::kRhs},          {"RANGES", Section::kRanges},
      {"BOUNDS", Section::kBounds},    {"SOS", Section::kSos},
      {"ENDATA", Section::kEndata}};
  for (const auto& [text, section] : kSections) {
    if (word == text) return enter(section, words);
  }
  if (section_ == Section::kNone) {
    return fail("the file starts with " + std::string(words.f[0]) +
                " where NAME must come first; not an MPS file");
  }
  static const char* const kUnsupported[] = {"QUADOBJ",  "QMATRIX",    "QSECTION", "QCMATRIX",
                                             "CSECTION", "INDICATORS", "USERCUTS", "LAZYCONS",
                                             "GENCONS",  "PWLOBJ"};
  for (const char* s : kUnsupported) {
    if (word == s) {
      return fail("the " + word +
                  " section is not supported: the host's models are linear or mixed-integer");
    }
  }
  return fail("unknown section " + std::string(words.f[0]) +
              " (a line that starts in the first column names a section)");
}

bool MpsReader::enter(Section next, const Fields& words) {
  const std::string name = nameOf(next);
  if (section_ == Section::kNone && next != Section::kName) {
    return fail("the file starts with " + name + " where NAME must come first");
  }
  if (seen_[static_cast<int>(next)]) return fail("a second " + name + " section");
  if (rankOf(next) < rankOf(section_)) {
    return fail("the " + name + " section comes after " + nameOf(section_) +
                "; the sections are out of order");
  }
  if (rankOf(next) > rankOf(Section::kRows) && !seen_[static_cast<int>(Section::kRows)]) {
    return fail(name + " before any ROWS section");
  }
  if (rankOf(next) > rankOf(Section::kColumns) && !seen_[static_cast<int>(Section::kColumns)]) {
    return fail(name + " before any COLUMNS section");
  }
  if (section_ == Section::kObjSense && !senseGiven_) {
    return fail("OBJSENSE gives no sense (MAX or MIN) before the next section");
  }
  if (section_ == Section::kObjName && objName_.empty()) {
    return fail("OBJNAME gives no row before the next section");
  }
  if (section_ == Section::kRows && !finishRows()) return false;
  if (section_ == Section::kSos && !finishSet()) return false;

  const bool takesWords =
      next == Section::kName || next == Section::kObjSense || next == Section::kObjName;
  if (words.count > (takesWords ? 2 : 1) && next != Section::kName) {
    return fail("unexpected text after " + name + ": " + std::string(words.f[takesWords ? 2 : 1]));
  }
  section_ = next;
  seen_[static_cast<int>(next)] = true;
  // The name is the first word after NAME; test sets put a description after it.
  if (next == Section::kName && words.count > 1) model_.name = std::string(words.f[1]);
  if (next == Section::kObjSense && words.count > 1) return sense(words.f[1]);
  if (next == Section::kObjName && words.count > 1) objName_ = std::string(words.f[1]);
  if (next == Section::kColumns) {
    rowStamp_.assign(rows_.size(), -1);
    rhsGiven_.assign(rows_.size(), 0);
    rangeGiven_.assign(rows_.size(), 0);
    range_.assign(rows_.size(), 0.0);
  }
  return true;
}

bool MpsReader::sense(std::string_view word) {
  if (senseGiven_) return fail("OBJSENSE has more than one line");
  const std::string w = upper(word);
  if (w == "MAX" || w == "MAXIMIZE" || w == "MAXIMISE") {
    model_.setMaximize(true);
  } else if (w == "MIN" || w == "MINIMIZE" || w == "MINIMISE") {
    model_.setMaximize(false);
  } else {
    return fail("OBJSENSE must be MAX or MIN, not " + std::string(word));
  }
  senseGiven_ = true;
  return true;
}

bool MpsReader::finishRows() {
  if (!objName_.empty() && objectiveRow_ < 0) {
    return fail("OBJNAME names " + objName_ + ", which is no free (N) row of the ROWS section");
  }
  return true;
}

bool MpsReader::dataLine(std::string_view line) {
  switch (section_) {
    case Section::kNone:
      return fail("a data line before NAME; not an MPS file");
    case Section::kName:
      return fail("a data line in the NAME section, where ROWS is expected");
    case Section::kObjSense: {
      const Fields w = splitFree(line);
      if (w.count != 1) return fail("OBJSENSE takes one word, MAX or MIN");
      return sense(w.f[0]);
    }
    case Section::kObjName: {
      const Fields w = splitFree(line);
      if (w.count != 1 || !objName_.empty()) return fail("OBJNAME takes one row name");
      objName_ = std::string(w.f[0]);
      return true;
    }
    case Section::kRows: {
      RowLine p;
      return interpret(line, p, [this](const Fields& w, RowLine& q) { return resolveRow(w, q); }) &&
             applyRow(p);
    }
    case Section::kColumns: {
      ColumnLine p;
      return interpret(line, p,
                       [this](const Fields& w, ColumnLine& q) { return resolveColumn(w, q); }) &&
             applyColumn(p);
    }
    case Section::kRhs:
    case Section::kRanges: {
      const bool ranges = section_ == Section::kRanges;
      VectorLine p;
      return interpret(line, p,
                       [this, ranges](const Fields& w, VectorLine& q) {
                         return resolveVector(w, q, ranges);
                       }) &&
             applyVector(p, ranges);
    }
    case Section::kBounds: {
      BoundLine p;
      return interpret(line, p,
                       [this](const Fields& w, BoundLine& q) { return resolveBound(w, q); }) &&
             applyBound(p);
    }
    case Section::kSos: {
      // Sets are written in free fields only.
      SosLine p;
      const std::string why = resolveSos(splitFree(line), p);
      return why.empty() ? applySos(p) : fail(why);
    }
    case Section::kEndata:
      break;
  }
  return true;
}

template <class Parsed, class Resolve>
bool MpsReader::interpret(std::string_view line, Parsed& parsed, Resolve resolve) {
  const std::string why = resolve(splitFree(line), parsed);
  if (why.empty()) return true;
  // A name with blanks in it makes sense only in fixed fields.
  Fields fixed;
  Parsed again;
  if (splitFixed(line, fixed, fixedStorage_) && fixed.count > 0 && resolve(fixed, again).empty()) {
    parsed = again;
    return true;
  }
  return fail(why);
}

std::string MpsReader::resolveRow(const Fields& w, RowLine& p) const {
  if (w.count != 2) return "a row takes two fields, its type and its name";
  const std::string type = upper(w.f[0]);
  if (type == "N") {
    p.relation = RT_EQN_FREE;
  } else if (type == "E") {
    p.relation = RT_EQN_EQ;
  } else if (type == "L") {
    p.relation = RT_EQN_LE;
  } else if (type == "G") {
    p.relation = RT_EQN_GE;
  } else {
    return "unknown row type " + std::string(w.f[0]) + " (N, E, L or G)";
  }
  p.name = w.f[1];
  if (rows_.find(p.name) >= 0) return "a second row named " + std::string(p.name);
  if (!objName_.empty() && p.name == objName_ && p.relation != RT_EQN_FREE) {
    return "OBJNAME names " + objName_ + ", which is not a free (N) row";
  }
  return std::string();
}

bool MpsReader::applyRow(const RowLine& p) {
  rows_.insert(p.name);
  const bool objective =
      p.relation == RT_EQN_FREE && objectiveRow_ < 0 && (objName_.empty() || p.name == objName_);
  if (objective) {
    objectiveRow_ = rows_.size() - 1;
    equation_.push_back(-1);
  } else {
    equation_.push_back(model_.addEquation(p.name, p.relation, 0.0));
  }
  return true;
}

std::string MpsReader::knownRow(std::string_view name, int& row) const {
  row = rows_.find(name);
  return row < 0 ? "unknown row " + std::string(name) : std::string();
}

std::string MpsReader::resolveColumn(const Fields& w, ColumnLine& p) const {
  if (w.count == 3 && !w.f[1].empty() && w.f[1][0] == '\'' && upper(w.f[1]) == "'MARKER'") {
    const std::string kind = upper(w.f[2]);
    if (kind == "'INTORG'") {
      p.marker = 1;
    } else if (kind == "'INTEND'") {
      p.marker = 2;
    } else {
      return "unknown marker " + std::string(w.f[2]) + " ('INTORG' or 'INTEND')";
    }
    return std::string();
  }
  if (w.count != 3 && w.count != 5) {
    return "a COLUMNS line takes a column and one or two pairs of row and value";
  }
  p.column = w.f[0];
  p.newColumn = currentColumn_ < 0 || model_.variableName(currentColumn_) != p.column;
  if (p.newColumn && columns_.find(p.column) >= 0) {
    return "column " + std::string(p.column) +
           " appears again after other columns; its entries must stand together";
  }
  p.entries = (w.count - 1) / 2;
  for (int e = 0; e < p.entries; ++e) {
    std::string why = knownRow(w.f[1 + 2 * e], p.rows[e]);
    if (why.empty()) why = number(w.f[2 + 2 * e], p.values[e], "the value", true);
    if (!why.empty()) return why;
    const bool again = (!p.newColumn && rowStamp_[p.rows[e]] == currentColumn_) ||
                       (e == 1 && p.rows[1] == p.rows[0]);
    if (again) {
      return "a second entry of column " + std::string(p.column) + " in row " +
             rows_.name(p.rows[e]);
    }
  }
  return std::string();
}

bool MpsReader::applyColumn(const ColumnLine& p) {
  if (p.marker != 0) {
    inIntegerBlock_ = p.marker == 1;
    return true;
  }
  if (p.newColumn) {
    columns_.insert(p.column);
    currentColumn_ = model_.addVariable(p.column, 0.0, kInfinity,
                                        inIntegerBlock_ ? RT_VAR_INTEGER : RT_VAR_CONTINUOUS);
    columnFlags_.push_back(inIntegerBlock_ ? kMarkedInteger : 0);
  }
  for (int e = 0; e < p.entries; ++e) {
    const int row = p.rows[e];
    rowStamp_[row] = currentColumn_;
    if (std::fabs(p.values[e]) <= kSmallestEntry) continue;
    if (equation_[row] < 0) {
      model_.setObjective(currentColumn_, p.values[e]);
    } else {
      model_.addTerm(equation_[row], currentColumn_, p.values[e]);
    }
  }
  return true;
}

std::string MpsReader::resolveVector(const Fields& w, VectorLine& p, bool ranges) const {
  // The vector's name may be left out: then the line holds only pairs of row and value.
  int first = 0;
  if (w.count == 3 || w.count == 5) {
    p.set = w.f[0];
    first = 1;
  } else if (w.count != 2 && w.count != 4) {
    return std::string("a ") + (ranges ? "RANGES" : "RHS") +
           " line takes a vector name and one or two pairs of row and value";
  }
  p.entries = (w.count - first) / 2;
  const std::vector<unsigned char>& given = ranges ? rangeGiven_ : rhsGiven_;
  // Only the first vector is the model's; the entries of others are checked, not counted.
  const bool chosen = ranges ? rangeSetChosen_ : rhsSetChosen_;
  const bool used = !chosen || p.set == (ranges ? rangeSet_ : rhsSet_);
  for (int e = 0; e < p.entries; ++e) {
    std::string why = knownRow(w.f[first + 2 * e], p.rows[e]);
    if (why.empty()) {
      why =
          number(w.f[first + 1 + 2 * e], p.values[e], ranges ? "the range" : "the value", !ranges);
    }
    if (!why.empty()) return why;
    const int row = p.rows[e];
    if (ranges && equation_[row] < 0) return "a range on the objective row " + rows_.name(row);
    if (used && (given[row] != 0 || (e == 1 && p.rows[1] == p.rows[0]))) {
      return std::string("a second ") + (ranges ? "range" : "right-hand side") + " for row " +
             rows_.name(row);
    }
  }
  return std::string();
}

bool MpsReader::applyVector(const VectorLine& p, bool ranges) {
  std::string& set = ranges ? rangeSet_ : rhsSet_;
  bool& chosen = ranges ? rangeSetChosen_ : rhsSetChosen_;
  if (!chosen) {
    set = std::string(p.set);
    chosen = true;
  } else if (p.set != set) {
    return true;  // a further vector, which the model does not use
  }
  std::vector<unsigned char>& given = ranges ? rangeGiven_ : rhsGiven_;
  for (int e = 0; e < p.entries; ++e) {
    const int row = p.rows[e];
    given[row] = 1;
    const int eq = equation_[row];
    if (ranges) {
      range_[row] = p.values[e];
    } else if (eq < 0) {
      objectiveRhs_ = p.values[e];
    } else if (model_.relation(eq) != RT_EQN_FREE) {
      model_.setRhs(eq, p.values[e]);
    }
  }
  return true;
}

std::string MpsReader::resolveBound(const Fields& w, BoundLine& p) const {
  if (w.count < 2 || w.count > 4) {
    return "a BOUNDS line takes a type, a bound name, a column and a value";
  }
  p.type = boundTypeOf(w.f[0]);
  if (p.type == BoundType::kUnknown) {
    return "unknown bound type " + std::string(w.f[0]) + " (UP, LO, FX, FR, MI, PL, BV, LI or UI)";
  }
  // The bound name may be left out. A value that the type does not take (BV's) is read and
  // ignored.
  const bool needsValue = boundNeedsValue(p.type);
  int column = 1;
  bool hasValue = false;
  if (w.count == 4) {
    p.set = w.f[1];
    column = 2;
    hasValue = true;
  } else if (w.count == 3) {
    double v = 0.0;
    const bool setAndColumn =
        !needsValue &&
        !(columns_.find(w.f[1]) >= 0 && parseDecimal(w.f[2], v) && columns_.find(w.f[2]) < 0);
    if (setAndColumn) {
      p.set = w.f[1];
      column = 2;
    } else {
      hasValue = true;
    }
  }
  if (needsValue && !hasValue) return "the bound " + std::string(w.f[0]) + " needs a value";
  p.column = columns_.find(w.f[column]);
  if (p.column < 0) return "unknown column " + std::string(w.f[column]);
  if (hasValue) {
    const std::string why = number(w.f[column + 1], p.value, "the bound", false);
    if (!why.empty()) return why;
  }
  if (p.type == BoundType::kSc) {
    return "column " + std::string(w.f[column]) +
           " is semi-continuous (SC), which the host's models cannot express";
  }
  return std::string();
}

bool MpsReader::applyBound(const BoundLine& p) {
  if (!boundSetChosen_) {
    boundSet_ = std::string(p.set);
    boundSetChosen_ = true;
  } else if (p.set != boundSet_) {
    return true;
  }
  const int j = p.column;
  double& lower = model_.lower()[j];
  double& upper = model_.upper()[j];
  const bool firstBound = (columnFlags_[j] & kBounded) == 0;
  columnFlags_[j] |= kBounded;
  const double inf = std::numeric_limits<double>::infinity();
  switch (p.type) {
    case BoundType::kUp:
      // The format's old rule: a negative upper bound on a column with no other bound frees
      // its lower side.
      if (firstBound && p.value < 0.0 && lower == 0.0) lower = -inf;
      upper = p.value;
      break;
    case BoundType::kLo:
      lower = p.value;
      break;
    case BoundType::kFx:
      lower = upper = p.value;
      break;
    case BoundType::kFr:
      lower = -inf, upper = inf;
      break;
    case BoundType::kMi:
      lower = -inf;
      break;
    case BoundType::kPl:
      upper = inf;
      break;
    case BoundType::kBv:
      lower = 0.0, upper = 1.0;
      model_.setVariableType(j, RT_VAR_INTEGER);
      break;
    case BoundType::kLi:
      lower = p.value;
      model_.setVariableType(j, RT_VAR_INTEGER);
      break;
    case BoundType::kUi:
      upper = p.value;
      model_.setVariableType(j, RT_VAR_INTEGER);
      break;
    case BoundType::kSc:
    case BoundType::kUnknown:
      break;
  }
  return true;
}

std::string MpsReader::resolveSos(const Fields& w, SosLine& p) const {
  const std::string first = upper(w.f[0]);
  const bool typeWord = first == "S1" || first == "S2";
  double v = 0.0;
  // A member named S1 or S2 is told from a set's first line by its weight.
  const bool member =
      w.count == 2 && (!typeWord || (columns_.find(w.f[0]) >= 0 && parseDecimal(w.f[1], v)));
  if (!member) {
    if (!typeWord) {
      return setType_ == 0 ? "a line in the SOS section before any set (S1 or S2)"
                           : "a member line of a set takes a column and its weight";
    }
    p.headerType = first == "S1" ? 1 : 2;
    // " S1 SOS name priority": the name is the third field, or the second when there are two.
    p.setName = w.count >= 3 ? w.f[2] : (w.count == 2 ? w.f[1] : std::string_view());
    return std::string();
  }
  if (setType_ == 0) return "a set member before any set (S1 or S2) in the SOS section";
  p.column = columns_.find(w.f[0]);
  if (p.column < 0) return "unknown column " + std::string(w.f[0]) + " in a set";
  std::string why = number(w.f[1], p.weight, "the weight", true);
  if (!why.empty()) return why;
  if (memberStamp_.size() > static_cast<std::size_t>(p.column) &&
      memberStamp_[p.column] == setCount_) {
    return "column " + std::string(w.f[0]) + " is in set " + setName_ + " twice";
  }
  return std::string();
}

bool MpsReader::applySos(const SosLine& p) {
  if (p.headerType != 0) {
    if (!finishSet()) return false;
    setType_ = p.headerType;
    setName_ =
        p.setName.empty() ? "number " + std::to_string(setCount_ + 1) : std::string(p.setName);
    ++setCount_;
    return true;
  }
  memberStamp_.resize(model_.numVariables(), 0);
  memberStamp_[p.column] = setCount_;
  setMembers_.push_back(p.column);
  setWeights_.push_back(p.weight);
  return true;
}

bool MpsReader::finishSet() {
  if (setType_ == 0) return true;
  if (setMembers_.empty()) return fail("set " + setName_ + " has no members");
  addWeightedSet(model_, setType_, setMembers_, setWeights_);
  setMembers_.clear();
  setWeights_.clear();
  setType_ = 0;
  return true;
}

bool MpsReader::finish() {
  std::vector<RangedRow> ranged;
  for (int row = 0; row < rows_.size(); ++row) {
    const int eq =
        row < static_cast<int>(rangeGiven_.size()) && rangeGiven_[row] != 0 ? equation_[row] : -1;
    if (eq < 0) continue;
    const int relation = model_.relation(eq);
    if (relation == RT_EQN_FREE) continue;  // a range on a free row changes nothing
    const double rhs = model_.rhs()[eq], r = range_[row];
    // L: [rhs - |R|, rhs]; G: [rhs, rhs + |R|]; E: [rhs, rhs + R] or [rhs + R, rhs] by R's sign.
    // An infinite range leaves the row one-sided.
    if (std::fabs(r) >= kInfinity) {
      if (relation == RT_EQN_EQ) model_.setRelation(eq, r > 0 ? RT_EQN_GE : RT_EQN_LE);
      continue;
    }
    double lo = rhs, hi = rhs;
    if (relation == RT_EQN_LE) lo = rhs - std::fabs(r);
    if (relation == RT_EQN_GE) hi = rhs + std::fabs(r);
    if (relation == RT_EQN_EQ) (r > 0 ? hi : lo) = rhs + r;
    if (lo == hi) {
      model_.setRelation(eq, RT_EQN_EQ);
      model_.setRhs(eq, lo);
    } else {
      ranged.push_back({eq, lo, hi});
    }
  }
  for (int j = 0; j < model_.numVariables(); ++j) {
    // An integer column between markers without any bound is binary.
    if (columnFlags_[j] == kMarkedInteger) model_.upper()[j] = 1.0;
  }
  addRangeSlacks(model_, ranged, columns_);
  finishVariables(model_);
  model_.setObjectiveConstant(0.0 - objectiveRhs_);  // 0.0 - : no negative zero
  return true;
}

}  // namespace

bool readMps(const std::string& path, HostModel& model, std::string& error) {
  InputFile in;
  if (!in.open(path, error)) return false;
  return MpsReader(in, model).read(error);
}

}  // namespace refhost
