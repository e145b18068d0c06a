#include "nl_support.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

namespace nltest {

namespace fs = std::filesystem;

std::string freshFolder(const std::string& name) {
  const fs::path dir =
      fs::temp_directory_path() / ("vexlin-nl-" + std::to_string(::getpid()) + "-" + name);
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir.string();
}

std::string readAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void writeAll(const std::string& path, const std::string& content) {
  std::ofstream(path, std::ios::binary) << content;
}

// ---------------------------------------------------------------------------------------------
// Binary twins.

namespace {

class Words {
 public:
  explicit Words(const std::string& text) : text_(text) {}
  bool next(std::string& w) {
    for (;;) {
      while (pos_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[pos_]))) ++pos_;
      if (pos_ < text_.size() && text_[pos_] == '#') {
        while (pos_ < text_.size() && text_[pos_] != '\n') ++pos_;
        continue;
      }
      break;
    }
    if (pos_ >= text_.size()) return false;
    const std::size_t start = pos_;
    while (pos_ < text_.size() && !std::isspace(static_cast<unsigned char>(text_[pos_])) &&
           text_[pos_] != '#') {
      ++pos_;
    }
    w = text_.substr(start, pos_ - start);
    return true;
  }
  void seek(std::size_t pos) { pos_ = pos; }

 private:
  const std::string& text_;
  std::size_t pos_ = 0;
};

class Bytes {
 public:
  Bytes(std::string& out, bool bigEndian) : out_(out), big_(bigEndian) {}
  void letter(char c) { out_ += c; }
  void integer(long long v) { raw(static_cast<std::int32_t>(v)); }
  void shortInteger(long long v) { raw(static_cast<std::int16_t>(v)); }
  void real(double v) { raw(v); }

 private:
  template <typename T>
  void raw(T v) {
    char b[sizeof(T)];
    std::memcpy(b, &v, sizeof v);
    if (big_) std::reverse(b, b + sizeof b);  // this machine is little-endian
    out_.append(b, sizeof b);
  }
  std::string& out_;
  bool big_;
};

// Operands of the opcodes the converter knows; -1 for the counted ones.
int operandsOf(long long op) {
  switch (op) {
    case 11:
    case 12:
    case 54:
    case 59:
    case 60:
    case 70:
    case 71:
    case 74:
    case 75:
      return -1;
    case 13:
    case 14:
    case 15:
    case 16:
    case 34:
    case 37:
    case 38:
    case 39:
    case 40:
    case 41:
    case 42:
    case 43:
    case 44:
    case 45:
    case 46:
    case 47:
    case 49:
    case 50:
    case 51:
    case 52:
    case 53:
      return 1;
    case 35:
    case 72:
      return 3;
    default:
      return 2;
  }
}

class Converter {
 public:
  Converter(const std::string& text, std::string& out, const TwinOptions& options)
      : words_(text), out_(out, options.bigEndian), shortIntegers_(options.shortIntegers) {}

  bool body(long long numVars, long long numCons, std::string& error) {
    std::string w;
    while (words_.next(w)) {
      const char seg = w[0];
      const std::string rest = w.substr(1);
      out_.letter(seg);
      switch (seg) {
        case 'S': {
          const long long kind = number(rest), n = integer();
          std::string name;
          words_.next(name);
          out_.integer(kind);
          out_.integer(n);
          out_.integer(static_cast<long long>(name.size()));
          for (char c : name) out_.letter(c);
          for (long long k = 0; k < n; ++k) {
            out_.integer(integer());
            if (kind & 4) {
              out_.real(real());
            } else {
              out_.integer(integer());
            }
          }
          break;
        }
        case 'V': {
          out_.integer(number(rest));
          const long long m = integer();
          out_.integer(m);
          out_.integer(integer());
          pairs(m);
          if (!expression(error)) return false;
          break;
        }
        case 'C':
        case 'L':
          out_.integer(number(rest));
          if (!expression(error)) return false;
          break;
        case 'O':
          out_.integer(number(rest));
          out_.integer(integer());
          if (!expression(error)) return false;
          break;
        case 'd':
        case 'x': {
          const long long n = number(rest);
          out_.integer(n);
          pairs(n);
          break;
        }
        case 'r':
        case 'b':
          for (long long k = 0; k < (seg == 'r' ? numCons : numVars); ++k) bound();
          break;
        case 'k':
        case 'K': {
          const long long n = number(rest);
          out_.integer(n);
          for (long long k = 0; k < n; ++k) out_.integer(integer());
          break;
        }
        case 'J':
        case 'G': {
          out_.integer(number(rest));
          const long long n = integer();
          out_.integer(n);
          pairs(n);
          break;
        }
        default:
          error = "segment '" + w + "' is not known to the converter";
          return false;
      }
    }
    return true;
  }

 private:
  static long long number(const std::string& w) { return std::strtoll(w.c_str(), nullptr, 10); }
  long long integer() {
    std::string w;
    words_.next(w);
    return number(w);
  }
  double real() {
    std::string w;
    words_.next(w);
    return std::strtod(w.c_str(), nullptr);
  }
  void pairs(long long n) {
    for (long long k = 0; k < n; ++k) {
      out_.integer(integer());
      out_.real(real());
    }
  }
  void bound() {
    std::string w;
    words_.next(w);
    const int kind = w[0] - '0';
    out_.letter(w[0]);
    const int values[] = {2, 1, 1, 0, 1, 2};
    for (int k = 0; k < values[kind]; ++k) {
      if (kind == 5) {
        out_.integer(integer());
      } else {
        out_.real(real());
      }
    }
  }
  void constant(double v) {
    if (shortIntegers_ && v == std::floor(v) && std::fabs(v) <= 32767) {
      out_.letter('s');
      out_.shortInteger(static_cast<long long>(v));
    } else if (shortIntegers_ && v == std::floor(v) && std::fabs(v) <= 2147483647.0) {
      out_.letter('l');
      out_.integer(static_cast<long long>(v));
    } else {
      out_.letter('n');
      out_.real(v);
    }
  }
  bool expression(std::string& error) {
    long long pending = 1;
    std::string w;
    while (pending > 0) {
      if (!words_.next(w)) {
        error = "the text ends inside an expression";
        return false;
      }
      const std::string rest = w.substr(1);
      switch (w[0]) {
        case 'n':
          constant(std::strtod(rest.c_str(), nullptr));
          break;
        case 's':
        case 'l':
          constant(static_cast<double>(number(rest)));
          break;
        case 'v':
          out_.letter('v');
          out_.integer(number(rest));
          break;
        case 'o': {
          const long long op = number(rest);
          out_.letter('o');
          out_.integer(op);
          long long operands = operandsOf(op);
          if (operands < 0) {
            operands = integer();
            out_.integer(operands);
          }
          pending += operands;
          break;
        }
        default:
          error = "expression item '" + w + "' is not known to the converter";
          return false;
      }
      --pending;
    }
    return true;
  }

  Words words_;
  Bytes out_;
  bool shortIntegers_;
};

}  // namespace

bool binaryTwin(const std::string& text, std::string& binary, std::string& error,
                const TwinOptions& options) {
  binary.clear();
  std::size_t pos = 0;
  long long numVars = 0, numCons = 0;
  for (int k = 0; k < 10; ++k) {
    const std::size_t end = text.find('\n', pos);
    if (end == std::string::npos) {
      error = "the text ends inside its header";
      return false;
    }
    std::string line = text.substr(pos, end - pos);
    pos = end + 1;
    if (k == 0) line[0] = 'b';
    if (k == 1) std::sscanf(line.c_str(), "%lld %lld", &numVars, &numCons);
    if (k == 5) {
      // The float format: 1 little-endian, 2 big-endian.
      long long nwv = 0, nfunc = 0, arith = 0, flags = 0;
      std::sscanf(line.c_str(), "%lld %lld %lld %lld", &nwv, &nfunc, &arith, &flags);
      const std::size_t hash = line.find('#');
      line = " " + std::to_string(nwv) + " " + std::to_string(nfunc) + " " +
             (options.bigEndian ? "2" : "1") + " " + std::to_string(flags) +
             (hash == std::string::npos ? "" : "\t" + line.substr(hash));
    }
    binary += line + "\n";
  }
  std::string rest = text.substr(pos);
  Converter converter(rest, binary, options);
  return converter.body(numVars, numCons, error);
}

// ---------------------------------------------------------------------------------------------
// gjh_asl_json and its JSON.

namespace {

// The JSON gjh writes, with its Infinity words; just enough of the language for it.
struct Json {
  enum Kind { kNull, kNumber, kString, kArray, kObject } kind = kNull;
  double number = 0.0;
  std::string text;
  std::vector<Json> items;
  std::vector<std::pair<std::string, Json>> members;

  const Json* find(const std::string& key) const {
    for (const auto& [k, v] : members) {
      if (k == key) return &v;
    }
    return nullptr;
  }
};

class JsonParser {
 public:
  explicit JsonParser(const std::string& s) : s_(s) {}
  bool parse(Json& out) {
    if (!value(out)) return false;
    blanks();
    return pos_ == s_.size();
  }

 private:
  void blanks() {
    while (pos_ < s_.size() && std::isspace(static_cast<unsigned char>(s_[pos_]))) ++pos_;
  }
  bool string(std::string& out) {
    if (s_[pos_] != '"') return false;
    ++pos_;
    out.clear();
    while (pos_ < s_.size() && s_[pos_] != '"') {
      if (s_[pos_] == '\\') ++pos_;
      if (pos_ < s_.size()) out += s_[pos_++];
    }
    if (pos_ >= s_.size()) return false;
    ++pos_;
    return true;
  }
  bool value(Json& out) {
    blanks();
    if (pos_ >= s_.size()) return false;
    const char c = s_[pos_];
    if (c == '{') {
      out.kind = Json::kObject;
      ++pos_;
      blanks();
      if (s_[pos_] == '}') return ++pos_, true;
      for (;;) {
        blanks();
        std::string key;
        if (!string(key)) return false;
        blanks();
        if (s_[pos_] != ':') return false;
        ++pos_;
        Json v;
        if (!value(v)) return false;
        out.members.emplace_back(key, std::move(v));
        blanks();
        if (s_[pos_] == ',') {
          ++pos_;
          continue;
        }
        if (s_[pos_] == '}') return ++pos_, true;
        return false;
      }
    }
    if (c == '[') {
      out.kind = Json::kArray;
      ++pos_;
      blanks();
      if (s_[pos_] == ']') return ++pos_, true;
      for (;;) {
        Json v;
        if (!value(v)) return false;
        out.items.push_back(std::move(v));
        blanks();
        if (s_[pos_] == ',') {
          ++pos_;
          continue;
        }
        if (s_[pos_] == ']') return ++pos_, true;
        return false;
      }
    }
    if (c == '"') {
      out.kind = Json::kString;
      return string(out.text);
    }
    for (const auto& [word, v] : {std::pair<const char*, double>{"-Infinity", -INFINITY},
                                  {"Infinity", INFINITY},
                                  {"NaN", NAN}}) {
      if (s_.compare(pos_, std::strlen(word), word) == 0) {
        pos_ += std::strlen(word);
        out.kind = Json::kNumber;
        out.number = v;
        return true;
      }
    }
    char* end = nullptr;
    out.number = std::strtod(s_.c_str() + pos_, &end);
    if (end == s_.c_str() + pos_) return false;
    out.kind = Json::kNumber;
    pos_ = static_cast<std::size_t>(end - s_.c_str());
    return true;
  }
  const std::string& s_;
  std::size_t pos_ = 0;
};

double numberAt(const Json* object, const std::string& key, double otherwise = 0.0) {
  if (object == nullptr) return otherwise;
  const Json* v = object->find(key);
  return v != nullptr && v->kind == Json::kNumber ? v->number : otherwise;
}

bool bounds(const Json* object, int count, std::vector<double>& lower, std::vector<double>& upper) {
  lower.assign(count, 0.0);
  upper.assign(count, 0.0);
  for (int k = 0; k < count; ++k) {
    const Json* pair = object != nullptr ? object->find(std::to_string(k)) : nullptr;
    if (pair == nullptr || pair->items.size() != 2) return false;
    lower[k] = pair->items[0].number;
    upper[k] = pair->items[1].number;
  }
  return true;
}

int runIn(const std::string& dir, const std::vector<std::string>& args) {
  const pid_t pid = fork();
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0) _exit(126);
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, STDOUT_FILENO);
    dup2(null, STDERR_FILENO);
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

std::string findGjh() {
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path != nullptr ? path : "");
  std::string dir;
  while (std::getline(dirs, dir, ':')) {
    const fs::path candidate = fs::path(dir.empty() ? "." : dir) / "gjh_asl_json";
    if (access(candidate.c_str(), X_OK) == 0) return candidate.string();
  }
  return "";
}

bool runGjh(const std::string& gjh, const std::string& nlPath, AslReport& r, std::string& error) {
  const fs::path source(nlPath);
  const std::string stub = source.stem().string();
  const std::string dir = freshFolder("gjh-" + stub);
  std::error_code ec;
  fs::copy_file(source, fs::path(dir) / (stub + ".nl"), ec);
  for (const char* ext : {".row", ".col"}) {
    const fs::path names = source.parent_path() / (stub + ext);
    if (fs::exists(names)) fs::copy_file(names, fs::path(dir) / (stub + ext), ec);
  }
  const int code = runIn(dir, {gjh, stub});
  const std::string text = readAll(dir + "/" + stub + ".json");
  fs::remove_all(dir, ec);
  Json json;
  if (code != 0 || !JsonParser(text).parse(json)) {
    error = "gjh_asl_json ended with " + std::to_string(code) + " and no readable JSON";
    return false;
  }
  const Json* stats = json.find("problem statistics");
  r.numVars = static_cast<int>(numberAt(stats, "total no. of variables"));
  r.numCons = static_cast<int>(numberAt(stats, "total no. of constraints"));
  r.numObjs = static_cast<int>(numberAt(stats, "total no. of objectives"));
  r.numIntegers = static_cast<int>(
      numberAt(stats, "no. of linear binary variables") +
      numberAt(stats, "no. of linear non-binary integer variables") +
      numberAt(stats, "integer nonlinear variables in both constraints and objectives") +
      numberAt(stats, "integer nonlinear vars just in constraints") +
      numberAt(stats, "integer nonlinear vars just in objectives"));
  const Json* objStats = stats != nullptr ? stats->find("objective statistics") : nullptr;
  const Json* obj0 = objStats != nullptr ? objStats->find("0") : nullptr;
  const Json* sense = obj0 != nullptr ? obj0->find("objective sense") : nullptr;
  r.maximize = sense != nullptr && sense->text == "maximize";
  if (!bounds(json.find("variable bounds"), r.numVars, r.varLower, r.varUpper) ||
      !bounds(json.find("constraint bounds"), r.numCons, r.conLower, r.conUpper)) {
    error = "gjh_asl_json's bounds are incomplete";
    return false;
  }
  const Json* supplied = json.find("supplied starting points");
  const Json* primal = supplied != nullptr ? supplied->find("primal") : nullptr;
  const Json* assumed = json.find("assumed starting points");
  const double otherwise = numberAt(assumed, "primal", 1.0);
  r.point.resize(r.numVars);
  for (int j = 0; j < r.numVars; ++j) r.point[j] = numberAt(primal, std::to_string(j), otherwise);

  const Json* initial = json.find("initial evaluations");
  const Json* objectives = initial != nullptr ? initial->find("objective function") : nullptr;
  const Json* first = objectives != nullptr ? objectives->find("0") : nullptr;
  r.objective = numberAt(first, "value");
  const Json* gradient = first != nullptr ? first->find("gradient") : nullptr;
  r.gradient.assign(r.numVars, 0.0);
  for (int j = 0; j < r.numVars; ++j) r.gradient[j] = numberAt(gradient, std::to_string(j));
  const Json* constraints = initial != nullptr ? initial->find("constraints") : nullptr;
  r.constraints.assign(r.numCons, 0.0);
  for (int i = 0; i < r.numCons; ++i) {
    r.constraints[i] = numberAt(constraints, std::to_string(i));
  }
  const Json* jacobian = initial != nullptr ? initial->find("constraints' jacobian") : nullptr;
  if (jacobian != nullptr) {
    for (const auto& [key, v] : jacobian->members) {
      int i = 0, j = 0;
      if (std::sscanf(key.c_str(), "%d_%d", &i, &j) == 2) r.jacobian[{i, j}] = v.number;
    }
  }
  return true;
}

// ---------------------------------------------------------------------------------------------
// A linear host model as .nl text.

namespace {
std::string num(double v) {
  char t[40];
  std::snprintf(t, sizeof t, "%.17g", v);
  return t;
}
}  // namespace

std::string linearNlText(const refhost::HostModel& model, std::vector<int>& positionOf) {
  refhost::HostModel& m = const_cast<refhost::HostModel&>(model);
  const int n = m.numVariables(), rows = m.numEquations();
  // Continuous first, then binary, then integer.
  std::vector<int> order;
  for (int type : {RT_VAR_CONTINUOUS, RT_VAR_BINARY, RT_VAR_INTEGER}) {
    for (int j = 0; j < n; ++j) {
      const int t = m.variableType(j);
      const int kind = t == RT_VAR_BINARY || t == RT_VAR_INTEGER ? t : RT_VAR_CONTINUOUS;
      if (kind == type) order.push_back(j);
    }
  }
  positionOf.assign(n, 0);
  for (int p = 0; p < n; ++p) positionOf[order[p]] = p;
  int nbv = 0, niv = 0;
  for (int j = 0; j < n; ++j) {
    nbv += m.variableType(j) == RT_VAR_BINARY;
    niv += m.variableType(j) == RT_VAR_INTEGER;
  }
  // The rows' coefficients by .nl position, repeated terms added up.
  const std::vector<double> saved = m.values();
  m.evaluateDerivatives();
  std::vector<std::map<int, double>> rowTerms(rows);
  for (std::size_t e = 0; e < m.jacobianValues().size(); ++e) {
    rowTerms[m.jacobianRows()[e] - 1][positionOf[m.jacobianColumns()[e] - 1]] +=
        m.jacobianValues()[e];
  }
  m.values() = saved;
  std::vector<int> columnCount(n, 0);
  long long nzc = 0;
  int equations = 0;
  for (const auto& terms : rowTerms) {
    for (const auto& [p, v] : terms) ++columnCount[p], ++nzc;
  }
  std::map<int, double> objective;
  for (int j = 0; j < n; ++j) {
    if (m.objectiveCoefficient(j) != 0.0) objective[positionOf[j]] = m.objectiveCoefficient(j);
  }
  std::string r = "r\n";
  for (int i = 0; i < rows; ++i) {
    const int rel = m.relation(i);
    const double rhs = m.rhs()[i];
    if (rel == RT_EQN_EQ) {
      r += "4 " + num(rhs) + "\n";
      ++equations;
    } else if (rel == RT_EQN_LE || rel == RT_EQN_LT) {
      r += "1 " + num(rhs) + "\n";
    } else if (rel == RT_EQN_GE || rel == RT_EQN_GT) {
      r += "2 " + num(rhs) + "\n";
    } else {
      r += "3\n";
    }
  }
  std::ostringstream out;
  out << "g3 1 1 0\t# problem " << m.name << "\n"
      << " " << n << " " << rows << " 1 0 " << equations << "\n"
      << " 0 0\n 0 0\n 0 0 0\n 0 0 0 1\n"
      << " " << nbv << " " << niv << " 0 0 0\n"
      << " " << nzc << " " << objective.size() << "\n 0 0\n 0 0 0 0 0\n";
  for (int i = 0; i < rows; ++i) out << "C" << i << "\nn0\n";
  out << "O0 " << (m.maximize() ? 1 : 0) << "\nn" << num(m.objectiveConstant()) << "\n";
  out << r << "b\n";
  for (int p = 0; p < n; ++p) {
    const int j = order[p];
    const double lo = m.lower()[j], up = m.upper()[j];
    const bool hasLo = lo > -refhost::kInfinity, hasUp = up < refhost::kInfinity;
    if (hasLo && hasUp && lo == up) {
      out << "4 " << num(lo) << "\n";
    } else if (hasLo && hasUp) {
      out << "0 " << num(lo) << " " << num(up) << "\n";
    } else if (hasUp) {
      out << "1 " << num(up) << "\n";
    } else if (hasLo) {
      out << "2 " << num(lo) << "\n";
    } else {
      out << "3\n";
    }
  }
  out << "k" << n - 1 << "\n";
  long long cumulative = 0;
  for (int p = 0; p + 1 < n; ++p) out << (cumulative += columnCount[p]) << "\n";
  for (int i = 0; i < rows; ++i) {
    if (rowTerms[i].empty()) continue;
    out << "J" << i << " " << rowTerms[i].size() << "\n";
    for (const auto& [p, v] : rowTerms[i]) out << p << " " << num(v) << "\n";
  }
  if (!objective.empty()) {
    out << "G0 " << objective.size() << "\n";
    for (const auto& [p, v] : objective) out << p << " " << num(v) << "\n";
  }
  return out.str();
}

std::string linearNlColumns(const refhost::HostModel& model, const std::vector<int>& positionOf) {
  std::vector<std::string> names(positionOf.size());
  for (std::size_t j = 0; j < positionOf.size(); ++j) {
    names[positionOf[j]] = model.variableName(static_cast<int>(j));
  }
  std::string text;
  for (const std::string& name : names) text += name + "\n";
  return text;
}

std::string linearNlRows(const refhost::HostModel& model, const std::string& objectiveName) {
  std::string text;
  for (int i = 0; i < model.numEquations(); ++i) (text += model.equationName(i)) += "\n";
  return text + objectiveName + "\n";
}

}  // namespace nltest
