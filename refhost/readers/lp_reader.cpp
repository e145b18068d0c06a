#include "lp_reader.h"

#include <cctype>
#include <cmath>
#include <limits>
#include <string_view>
#include <vector>

#include "input_file.h"
#include "lp_tokens.h"
#include "model_assembly.h"
#include "name_table.h"

namespace refhost {

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

enum class Keyword {
  kNone,
  kMinimize,
  kMaximize,
  kSubjectTo,
  kBounds,
  kGeneral,
  kBinary,
  kSos,
  kEnd,
  kSemiContinuous,
  kLazy,
  kUserCuts
};

std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

bool isName(const LpToken& t, const char* word) {
  return t.kind == LpToken::kName && lower(t.text) == word;
}

bool isRelation(const LpToken& t) {
  return t.kind == LpToken::kLess || t.kind == LpToken::kGreater || t.kind == LpToken::kEqual;
}

std::string describe(const LpToken& t) {
  switch (t.kind) {
    case LpToken::kEnd:
      return "the end of the file";
    case LpToken::kName:
      return "name " + t.text;
    case LpToken::kNumber:
      return "number " + t.text;
    default:
      return "'" + t.text + "'";
  }
}

// The terms of one linear expression, a variable's repeated terms added up, and its constant.
class Terms {
 public:
  void add(int variable, double coefficient) {
    if (static_cast<std::size_t>(variable) >= slot_.size()) slot_.resize(variable + 1, -1);
    int& s = slot_[variable];
    if (s < 0) {
      s = static_cast<int>(variables.size());
      variables.push_back(variable);
      coefficients.push_back(coefficient);
    } else {
      coefficients[s] += coefficient;
    }
  }
  void clear() {
    for (const int v : variables) slot_[v] = -1;
    variables.clear();
    coefficients.clear();
    constant = 0.0;
    read = 0;
  }
  std::vector<int> variables;
  std::vector<double> coefficients;
  double constant = 0.0;
  int read = 0;  // terms and constants read, including those that cancel

 private:
  std::vector<int> slot_;  // per variable: its place in `variables`, or -1
};

// Whether the terms, added up, are still numbers: huge coefficients of one variable can
// overflow.
bool finiteSums(const Terms& terms) {
  for (const double c : terms.coefficients) {
    if (!std::isfinite(c)) return false;
  }
  return std::isfinite(terms.constant);
}

// A side of a constraint: the number given less the constant moved across; an infinite number
// stays infinite, a finite one must stay finite.
bool side(double given, double shift, double& out) {
  out = given - shift;
  return std::isinf(given) || std::isfinite(out);
}

class LpReader {
 public:
  LpReader(InputFile& in, HostModel& model) : in_(in), tokens_(in), model_(model) {}
  bool read(std::string& error);

 private:
  bool fail(const std::string& what);
  bool failAt(const LpToken& t, const std::string& what);
  bool unexpected(const LpToken& t, const char* where);
  Keyword keyword(int* length = nullptr);
  void skipKeyword();
  bool atItemEnd();

  bool objective();
  bool constraints();
  bool constraint();
  bool bounds();
  bool bound();
  bool typeSection(bool binary);
  bool sosSection();
  bool finish();

  bool linear(Terms& terms);
  bool constant(double& value, bool* found);
  int variable(const std::string& name);
  bool addRow(const std::string& name, const Terms& terms, double lo, double hi);

  InputFile& in_;
  LpTokens tokens_;
  HostModel& model_;
  std::string error_;
  NameTable columns_, rows_;
  Terms terms_, right_;
  std::vector<RangedRow> ranged_;
  std::vector<int> memberStamp_;
  int setCount_ = 0;
  long itemLine_ = 0;  // where the objective, constraint, bound or set being read starts
};

// At the line where the item at fault starts: the tokens read ahead may lie on later lines.
bool LpReader::fail(const std::string& what) {
  if (error_.empty()) {
    error_ = in_.path() + ", line " + std::to_string(itemLine_) + ": " + what;
  }
  return false;
}

// At the line of the token, which may lie past the line being read.
bool LpReader::failAt(const LpToken& t, const std::string& what) {
  if (t.kind == LpToken::kBad) {
    error_ = t.line > 0 && t.text.rfind("line ", 0) != 0
                 ? in_.path() + ", line " + std::to_string(t.line) + ": " + t.text
                 : in_.path() + ": " + t.text;
    return false;
  }
  if (error_.empty()) error_ = in_.path() + ", line " + std::to_string(t.line) + ": " + what;
  return false;
}

bool LpReader::unexpected(const LpToken& t, const char* where) {
  if (t.kind == LpToken::kBracket) return failAt(t, "quadratic terms are not supported");
  if (t.kind == LpToken::kOther && t.text == "->") {
    return failAt(t, "indicator constraints are not supported");
  }
  if (t.kind == LpToken::kEnd) {
    return failAt(t, std::string("the file ends ") + where + "; it may have been cut short");
  }
  return failAt(t, "unexpected " + describe(t) + " " + where);
}

// A keyword stands at the start of a line and is not the label of a constraint.
Keyword LpReader::keyword(int* length) {
  const LpToken& t = tokens_.peek();
  if (length != nullptr) *length = 1;
  if (t.kind != LpToken::kName || !t.lineStart) return Keyword::kNone;
  const LpToken& n = tokens_.peek(1);
  if (n.kind == LpToken::kColon && n.line == t.line) return Keyword::kNone;
  const std::string w = lower(t.text);
  auto pair = [&](const char* second) {
    if (isName(n, second) && n.line == t.line) {
      if (length != nullptr) *length = 2;
      return true;
    }
    return false;
  };
  for (const char* s : {"minimize", "minimise", "minimum", "min"}) {
    if (w == s) return Keyword::kMinimize;
  }
  for (const char* s : {"maximize", "maximise", "maximum", "max"}) {
    if (w == s) return Keyword::kMaximize;
  }
  if (w == "st" || w == "s.t." || w == "st.") return Keyword::kSubjectTo;
  if ((w == "subject" && pair("to")) || (w == "such" && pair("that"))) return Keyword::kSubjectTo;
  if (w == "bounds" || w == "bound") return Keyword::kBounds;
  // COIN's writer says Integers.
  if (w == "general" || w == "generals" || w == "gen" || w == "integers" || w == "integer") {
    return Keyword::kGeneral;
  }
  if (w == "binary" || w == "binaries" || w == "bin") return Keyword::kBinary;
  if (w == "sos") return Keyword::kSos;
  if (w == "end") return Keyword::kEnd;
  if (w == "semi-continuous" || w == "semis" || w == "semi") return Keyword::kSemiContinuous;
  if (w == "lazy" && pair("constraints")) return Keyword::kLazy;
  if (w == "user" && pair("cuts")) return Keyword::kUserCuts;
  return Keyword::kNone;
}

void LpReader::skipKeyword() {
  int length = 1;
  keyword(&length);
  for (int i = 0; i < length; ++i) tokens_.skip();
}

// Whether the item just read (a constraint, a bound, a set) is followed by the start of the
// next line, as the format puts every item on a line of its own.
bool LpReader::atItemEnd() {
  const LpToken& t = tokens_.peek();
  if (t.kind == LpToken::kEnd || t.lineStart) return true;
  return unexpected(t, "after the end of the item (each starts on a new line)");
}

bool LpReader::read(std::string& error) {
  const bool ok = [this] {
    const Keyword sense = keyword();
    if (sense != Keyword::kMinimize && sense != Keyword::kMaximize) {
      const LpToken& t = tokens_.peek();
      if (t.kind == LpToken::kBad) return failAt(t, "");
      if (t.kind == LpToken::kEnd) return failAt(t, "the file holds no LP model");
      return failAt(t, "the file must start with Minimize or Maximize, not " + describe(t));
    }
    model_.setMaximize(sense == Keyword::kMaximize);
    skipKeyword();
    if (!objective()) return false;
    bool constraintsAllowed = true;
    for (;;) {
      const Keyword k = keyword();
      const LpToken& t = tokens_.peek();
      if (t.kind == LpToken::kBad) return failAt(t, "");
      if (k == Keyword::kNone) {
        return unexpected(t, t.kind == LpToken::kEnd ? "without End" : "where a section starts");
      }
      const LpToken at = t;
      skipKeyword();
      switch (k) {
        case Keyword::kSubjectTo:
          if (!constraintsAllowed) {
            return failAt(at,
                          "the constraints come after another section; Subject To follows "
                          "the objective");
          }
          if (!constraints()) return false;
          break;
        case Keyword::kBounds:
          if (!bounds()) return false;
          break;
        case Keyword::kGeneral:
        case Keyword::kBinary:
          if (!typeSection(k == Keyword::kBinary)) return false;
          break;
        case Keyword::kSos:
          if (!sosSection()) return false;
          break;
        case Keyword::kEnd:
          return finish();
        case Keyword::kMinimize:
        case Keyword::kMaximize:
          return failAt(at, "a second objective; the host's models have one");
        case Keyword::kSemiContinuous:
          return failAt(at, "semi-continuous variables are not supported by the host's models");
        case Keyword::kLazy:
        case Keyword::kUserCuts:
          return failAt(at, at.text + " sections are not supported");
        case Keyword::kNone:
          break;
      }
      constraintsAllowed = false;
    }
  }();
  if (!ok) error = error_;
  return ok;
}

int LpReader::variable(const std::string& name) {
  const auto [position, added] = columns_.insert(name);
  if (added) model_.addVariable(name);
  return position;
}

// Terms of an expression: [sign] [number] [name], the first without a sign; it ends before
// anything that cannot continue it (a relation, a keyword, the label of the next constraint).
bool LpReader::linear(Terms& terms) {
  for (bool first = true;; first = false) {
    if (keyword() != Keyword::kNone) return true;
    const LpToken& t = tokens_.peek();
    if (t.lineStart && t.kind == LpToken::kName && tokens_.peek(1).kind == LpToken::kColon) {
      return true;  // the next constraint's label
    }
    double sign = 1.0;
    bool signed_ = false;
    if (!first && t.kind != LpToken::kPlus && t.kind != LpToken::kMinus) return true;
    while (tokens_.peek().kind == LpToken::kPlus || tokens_.peek().kind == LpToken::kMinus) {
      if (tokens_.peek().kind == LpToken::kMinus) sign = -sign;
      tokens_.skip();
      signed_ = true;
    }
    double coefficient = 1.0;
    bool number = false;
    if (tokens_.peek().kind == LpToken::kNumber) {
      coefficient = tokens_.peek().value;
      if (!std::isfinite(coefficient)) {
        return failAt(tokens_.peek(), "the number " + tokens_.peek().text + " is too large");
      }
      number = true;
      tokens_.skip();
    }
    const LpToken& n = tokens_.peek();
    // A name that starts a line and is followed by a colon labels the next constraint.
    const bool label = n.lineStart && tokens_.peek(1).kind == LpToken::kColon;
    if (n.kind == LpToken::kName && !label && keyword() == Keyword::kNone) {
      terms.add(variable(n.text), sign * coefficient);
      tokens_.skip();
      ++terms.read;
    } else if (number) {
      terms.constant += sign * coefficient;
      ++terms.read;
    } else if (signed_) {
      return unexpected(n, "after a sign, where a term is expected");
    } else {
      return true;  // an empty expression
    }
  }
}

// A number on its own: a sign, then digits or inf / infinity.
bool LpReader::constant(double& value, bool* found) {
  *found = false;
  double sign = 1.0;
  int ahead = 0;
  while (tokens_.peek(ahead).kind == LpToken::kPlus ||
         tokens_.peek(ahead).kind == LpToken::kMinus) {
    if (tokens_.peek(ahead).kind == LpToken::kMinus) sign = -sign;
    if (++ahead == LpTokens::kLookahead - 1) break;
  }
  const LpToken& t = tokens_.peek(ahead);
  if (t.kind == LpToken::kNumber) {
    value = sign * t.value;
  } else if (isName(t, "inf") || isName(t, "infinity")) {
    value = sign * kInf;
  } else {
    return true;
  }
  for (int i = 0; i <= ahead; ++i) tokens_.skip();
  *found = true;
  return true;
}

bool LpReader::objective() {
  itemLine_ = tokens_.peek().line;
  const LpToken& t = tokens_.peek();
  if (t.kind == LpToken::kName && tokens_.peek(1).kind == LpToken::kColon &&
      keyword() == Keyword::kNone) {
    tokens_.skip();  // its name, which the host's model does not keep
    tokens_.skip();
  }
  terms_.clear();
  if (!linear(terms_)) return false;
  if (keyword() == Keyword::kNone) return unexpected(tokens_.peek(), "in the objective");
  if (!finiteSums(terms_)) return fail("the objective's numbers are too large to add up");
  for (std::size_t k = 0; k < terms_.variables.size(); ++k) {
    model_.setObjective(terms_.variables[k], terms_.coefficients[k]);
  }
  model_.setObjectiveConstant(0.0 + terms_.constant);
  return true;
}

bool LpReader::constraints() {
  while (keyword() == Keyword::kNone && tokens_.peek().kind != LpToken::kEnd &&
         tokens_.peek().kind != LpToken::kBad) {
    if (!constraint()) return false;
  }
  return true;
}

bool LpReader::constraint() {
  itemLine_ = tokens_.peek().line;
  std::string name;
  if (tokens_.peek().kind == LpToken::kName && tokens_.peek(1).kind == LpToken::kColon) {
    name = tokens_.peek().text;
    tokens_.skip();
    tokens_.skip();
  }
  terms_.clear();
  if (!linear(terms_)) return false;
  const LpToken::Kind first = tokens_.peek().kind;
  if (!isRelation(tokens_.peek())) {
    return unexpected(tokens_.peek(), "in a constraint, where <=, >= or = is expected");
  }
  tokens_.skip();
  double lo = -kInf, hi = kInf;
  bool finite = true;
  // "name: = 0", a row without terms, as some writers give an empty row.
  if (terms_.read > 0 && terms_.variables.empty()) {
    // number relation terms [relation number]
    const double left = terms_.constant;
    right_.clear();
    if (!linear(right_)) return false;
    if (right_.variables.empty()) return fail("a constraint without variables");
    const double shift = right_.constant;
    std::swap(terms_, right_);
    if (isRelation(tokens_.peek())) {
      const LpToken::Kind second = tokens_.peek().kind;
      tokens_.skip();
      double other = 0.0;
      bool found = false;
      constant(other, &found);
      if (!found) return unexpected(tokens_.peek(), "where the range's second number is expected");
      if (first != second || first == LpToken::kEqual) {
        return fail("a range takes <= on both sides or >= on both sides");
      }
      finite = side(first == LpToken::kLess ? left : other, shift, lo) &&
               side(first == LpToken::kLess ? other : left, shift, hi);
    } else {
      if (first != LpToken::kGreater) finite = side(left, shift, lo);
      if (first != LpToken::kLess) finite = side(left, shift, hi) && finite;
    }
  } else {
    double rhs = 0.0;
    bool found = false;
    constant(rhs, &found);
    if (!found) {
      return unexpected(tokens_.peek(), "where the right-hand side, a number, is expected");
    }
    finite = side(rhs, terms_.constant, rhs);
    if (first != LpToken::kLess) lo = rhs;
    if (first != LpToken::kGreater) hi = rhs;
  }
  if (!finite || !finiteSums(terms_)) {
    return fail("the constraint's numbers are too large to add up");
  }
  return addRow(name, terms_, lo, hi) && atItemEnd();
}

bool LpReader::addRow(const std::string& given, const Terms& terms, double lo, double hi) {
  if (lo == kInf || hi == -kInf || (lo == hi && std::isinf(lo))) {
    return fail("a constraint that no value meets (an infinite right-hand side)");
  }
  std::string name = given;
  const bool unnamed = name.empty();
  if (unnamed) {
    name = "c" + std::to_string(model_.numEquations() + 1);
    for (int n = 2; rows_.find(name) >= 0; ++n) {
      name = "c" + std::to_string(model_.numEquations() + 1) + "_" + std::to_string(n);
    }
  }
  if (!rows_.insert(name).second) {
    return fail("a second constraint named " + name +
                " (unnamed constraints are named c1, c2, ... by their position)");
  }
  int relation = RT_EQN_FREE;
  double rhs = 0.0;
  bool range = false;
  if (lo == -kInf && hi == kInf) {
    relation = RT_EQN_FREE;
  } else if (lo == -kInf) {
    relation = RT_EQN_LE, rhs = hi;
  } else if (hi == kInf) {
    relation = RT_EQN_GE, rhs = lo;
  } else if (lo == hi) {
    relation = RT_EQN_EQ, rhs = lo;
  } else {
    relation = RT_EQN_EQ, range = true;
  }
  const int eq = model_.addEquation(name, relation, rhs);
  for (std::size_t k = 0; k < terms.variables.size(); ++k) {
    if (terms.coefficients[k] != 0.0) model_.addTerm(eq, terms.variables[k], terms.coefficients[k]);
  }
  if (range) ranged_.push_back({eq, lo, hi});
  return true;
}

bool LpReader::bounds() {
  while (keyword() == Keyword::kNone && tokens_.peek().kind != LpToken::kEnd &&
         tokens_.peek().kind != LpToken::kBad) {
    if (!bound() || !atItemEnd()) return false;
  }
  return true;
}

// x op c, c op x, c op x op c, x free.
bool LpReader::bound() {
  itemLine_ = tokens_.peek().line;
  double left = 0.0;
  bool leftGiven = false;
  // A bound starts with its variable, or with a number (a sign, digits, inf) and a relation.
  const LpToken& t = tokens_.peek();
  const bool leadingConstant =
      t.kind != LpToken::kName ||
      ((isName(t, "inf") || isName(t, "infinity")) && isRelation(tokens_.peek(1)) &&
       tokens_.peek(2).kind == LpToken::kName);
  LpToken::Kind leftRelation = LpToken::kEnd;
  if (leadingConstant) {
    constant(left, &leftGiven);
    if (!leftGiven) return unexpected(tokens_.peek(), "in a bound");
    if (!isRelation(tokens_.peek())) return unexpected(tokens_.peek(), "in a bound");
    leftRelation = tokens_.peek().kind;
    tokens_.skip();
  }
  if (tokens_.peek().kind != LpToken::kName) {
    return unexpected(tokens_.peek(), "in a bound, where a variable is expected");
  }
  const std::string name = tokens_.peek().text;
  tokens_.skip();
  const int j = variable(name);
  double& lower = model_.lower()[j];
  double& upper = model_.upper()[j];
  double lowerNew = lower, upperNew = upper;
  if (leftGiven) {
    if (leftRelation != LpToken::kGreater) lowerNew = left;
    if (leftRelation != LpToken::kLess) upperNew = left;
  }
  if (!leftGiven && isName(tokens_.peek(), "free")) {
    tokens_.skip();
    lower = -kInf;
    upper = kInf;
    return true;
  }
  if (isRelation(tokens_.peek())) {
    const LpToken::Kind relation = tokens_.peek().kind;
    tokens_.skip();
    double right = 0.0;
    bool found = false;
    constant(right, &found);
    if (!found) return unexpected(tokens_.peek(), "in a bound, where a number is expected");
    if (leftGiven && (relation != leftRelation || relation == LpToken::kEqual)) {
      return fail("a bound on both sides takes <= twice or >= twice");
    }
    if (relation != LpToken::kLess) lowerNew = right;
    if (relation != LpToken::kGreater) upperNew = right;
  } else if (!leftGiven) {
    return unexpected(tokens_.peek(), "in a bound, where <=, >=, = or free is expected");
  }
  if (lowerNew == kInf) return fail("variable " + name + " gets a lower bound of +infinity");
  if (upperNew == -kInf) return fail("variable " + name + " gets an upper bound of -infinity");
  lower = lowerNew;
  upper = upperNew;
  return true;
}

bool LpReader::typeSection(bool binary) {
  while (keyword() == Keyword::kNone) {
    const LpToken& t = tokens_.peek();
    if (t.kind != LpToken::kName) {
      if (t.kind == LpToken::kEnd) return true;
      return unexpected(t, binary ? "in the Binary section" : "in the General section");
    }
    const int j = variable(t.text);
    tokens_.skip();
    model_.setVariableType(j, RT_VAR_INTEGER);
    if (binary) {
      model_.lower()[j] = std::max(model_.lower()[j], 0.0);
      model_.upper()[j] = std::min(model_.upper()[j], 1.0);
    }
  }
  return true;
}

// [name:] S1:: x:weight y:weight ...
bool LpReader::sosSection() {
  std::vector<int> members;
  std::vector<double> weights;
  while (keyword() == Keyword::kNone && tokens_.peek().kind != LpToken::kEnd) {
    const LpToken& t = tokens_.peek();
    if (!t.lineStart) return unexpected(t, "after a set (each starts on a new line)");
    itemLine_ = t.line;
    std::string name;
    int ahead = 0;
    if (t.kind == LpToken::kName && tokens_.peek(1).kind == LpToken::kColon) ahead = 2;
    const LpToken& type = tokens_.peek(ahead);
    const std::string kind = lower(type.text);
    if (type.kind != LpToken::kName || tokens_.peek(ahead + 1).kind != LpToken::kDoubleColon ||
        (kind != "s1" && kind != "s2")) {
      return unexpected(t, "in the SOS section, where a set ([name:] S1:: or S2::) starts");
    }
    name = ahead > 0 ? t.text : "number " + std::to_string(setCount_ + 1);
    const int setType = kind == "s1" ? 1 : 2;
    for (int i = 0; i < ahead + 2; ++i) tokens_.skip();
    ++setCount_;
    members.clear();
    weights.clear();
    // Members until the next set, whose first words are a name and "::" or a label and a type.
    while (tokens_.peek().kind == LpToken::kName && tokens_.peek(1).kind == LpToken::kColon &&
           !(tokens_.peek(2).kind == LpToken::kName &&
             tokens_.peek(3).kind == LpToken::kDoubleColon) &&
           keyword() == Keyword::kNone) {
      const std::string member = tokens_.peek().text;
      tokens_.skip();
      tokens_.skip();
      double weight = 0.0;
      bool found = false;
      constant(weight, &found);
      if (!found || !std::isfinite(weight)) {
        return unexpected(tokens_.peek(),
                          "where the member's weight, a finite number, is expected");
      }
      const int j = variable(member);
      if (memberStamp_.size() <= static_cast<std::size_t>(j)) memberStamp_.resize(j + 1, 0);
      if (memberStamp_[j] == setCount_)
        return fail("variable " + member + " is in set " + name + " twice");
      memberStamp_[j] = setCount_;
      members.push_back(j);
      weights.push_back(weight);
    }
    if (members.empty()) return fail("set " + name + " has no members");
    addWeightedSet(model_, setType, members, weights);
  }
  return true;
}

bool LpReader::finish() {
  model_.name = tokens_.problemName();
  addRangeSlacks(model_, ranged_, columns_);
  finishVariables(model_);
  return true;
}

// The file's name without its folder and without .lp or .lp.gz.
std::string stem(const std::string& path) {
  std::string name =
      path.substr(path.find_last_of('/') == std::string::npos ? 0 : path.find_last_of('/') + 1);
  for (const char* suffix : {".gz", ".lp"}) {
    const std::size_t n = std::string_view(suffix).size();
    if (name.size() > n && lower(name.substr(name.size() - n)) == suffix)
      name.resize(name.size() - n);
  }
  return name;
}

}  // namespace

bool readLp(const std::string& path, HostModel& model, std::string& error) {
  InputFile in;
  if (!in.open(path, error)) return false;
  if (!LpReader(in, model).read(error)) return false;
  if (model.name.empty()) model.name = stem(path);
  return true;
}

}  // namespace refhost
