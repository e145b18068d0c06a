#include "readers/nl_reader.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <map>
#include <new>

#include "readers/input_file.h"
#include "readers/nl_header.h"
#include "readers/nl_names.h"
#include "readers/nl_opcodes.h"
#include "readers/nl_source.h"

namespace refhost {

namespace {

// Expression nodes are counted in ints; far fewer than that are a model no one writes.
constexpr int kMaxNodes = 1 << 30;

std::string shown(char c) {
  const auto u = static_cast<unsigned char>(c);
  if (u > ' ' && u < 127) return std::string("'") + c + "'";
  return "byte " + std::to_string(u);
}

double hostBound(double v) { return std::clamp(v, -kInfinity, kInfinity); }

class SegmentReader {
 public:
  SegmentReader(const NlHeader& header, const NlOptions& options, NlSource& source)
      : h_(header), options_(options), src_(source) {}

  bool read(NlModelData& data, std::string& error);

 private:
  bool segment(char letter);
  bool constraintBody();
  bool objective();
  bool definedVariable();
  bool starts();
  bool duals();
  bool bounds(bool constraints);
  bool columnCounts(bool cumulative);
  bool jacobian();
  bool gradient();
  bool suffix();
  bool finish();

  bool expression(expr::ExprRef& ref);
  bool terms(long long count, LinearTerms& terms, bool once, const char* where);
  bool bound(double& lower, double& upper, bool constraint);
  // An integer from 0 to limit - 1 (index) or to limit (count).
  bool index(long long& v, long long limit, const char* what);
  bool count(long long& v, long long limit, const char* what);

  bool fail(const std::string& what) {
    error_ = src_.at(what);
    return false;
  }
  bool sourceFailed() {
    error_ = src_.error();
    return false;
  }
  void note(const std::string& text) {
    if (options_.notes != nullptr) options_.notes->push_back(text);
  }

  const NlHeader& h_;
  const NlOptions& options_;
  NlSource& src_;
  NlModelData* data_ = nullptr;
  std::string error_;

  int chosen_ = 0;  // the objective kept
  bool haveB_ = false, haveR_ = false, haveK_ = false;
  std::vector<char> haveC_, haveO_, haveJ_, haveG_, defined_;
  std::vector<double> start_;
  long long jacobianEntries_ = 0, gradientEntries_ = 0;
  // Marks of the variables of the terms read last, for the test of a variable listed twice.
  std::vector<unsigned> seen_;
  unsigned stamp_ = 0;
  // Special ordered sets from the suffixes: set number and weight per variable.
  std::vector<std::pair<int, long long>> sosNumbers_;
  bool sosNumbersRead_ = false, sosWeightsRead_ = false;
  std::vector<std::pair<int, double>> sosWeights_;
};

bool SegmentReader::index(long long& v, long long limit, const char* what) {
  if (!src_.integer(v, what)) return sourceFailed();
  if (v < 0 || v >= limit) {
    return fail(std::string(what) + " " + std::to_string(v) +
                (limit > 0 ? " is out of range (0 to " + std::to_string(limit - 1) + ")"
                           : " is out of range (there are none)"));
  }
  return true;
}

bool SegmentReader::count(long long& v, long long limit, const char* what) {
  if (!src_.integer(v, what)) return sourceFailed();
  if (v < 0 || v > limit) {
    return fail(std::string(what) + " " + std::to_string(v) + " is out of range (0 to " +
                std::to_string(limit) + ")");
  }
  return true;
}

bool SegmentReader::read(NlModelData& data, std::string& error) {
  data_ = &data;
  const int n = h_.numVars, m = h_.numCons;
  // Without an objective no O or G segment is kept (chosen_ matches none).
  chosen_ = options_.objective > 0               ? options_.objective - 1
            : options_.objective == kNoObjective ? -1
                                                 : 0;
  data.variables.assign(n, NlVariable());
  data.rows.assign(m, NlRow());
  data.rowTrees.assign(m, expr::ExprRef());
  data.rowTerms.assign(m, LinearTerms());
  data.definitions.assign(h_.definedVariables(), expr::Definition());
  haveC_.assign(m, 0);
  haveJ_.assign(m, 0);
  haveO_.assign(h_.numObjs, 0);
  haveG_.assign(h_.numObjs, 0);
  defined_.assign(h_.definedVariables(), 0);
  start_.assign(n, 0.0);
  seen_.assign(n, 0);
  for (;;) {
    char letter = 0;
    if (!src_.letter(letter)) {
      error = src_.error();
      return false;
    }
    if (letter == 0) break;
    if (!segment(letter)) {
      error = error_;
      return false;
    }
  }
  if (!finish()) {
    error = error_;
    return false;
  }
  return true;
}

bool SegmentReader::segment(char letter) {
  switch (letter) {
    case 'C':
      return constraintBody();
    case 'O':
      return objective();
    case 'V':
      return definedVariable();
    case 'x':
      return starts();
    case 'd':
      return duals();
    case 'r':
      return bounds(true);
    case 'b':
      return bounds(false);
    case 'k':
      return columnCounts(true);
    case 'K':
      return columnCounts(false);
    case 'J':
      return jacobian();
    case 'G':
      return gradient();
    case 'S':
      return suffix();
    case 'F':
      return fail("an imported function (F segment), which this host cannot evaluate");
    case 'L':
      return fail("a logical constraint (L segment), which this host cannot solve");
    default:
      return fail("expected a segment (C, O, V, x, r, b, k, J, G, d or S), found " + shown(letter));
  }
}

bool SegmentReader::constraintBody() {
  long long i = 0;
  if (!index(i, h_.numCons, "constraint")) return false;
  if (haveC_[i]) return fail("a second C segment for constraint " + std::to_string(i));
  haveC_[i] = 1;
  return expression(data_->rowTrees[i]);
}

bool SegmentReader::objective() {
  long long i = 0, sense = 0;
  if (!index(i, h_.numObjs, "objective")) return false;
  if (!src_.integer(sense, "the objective's sense (0 minimize, 1 maximize)")) {
    return sourceFailed();
  }
  if (sense != 0 && sense != 1) {
    return fail("the objective's sense is " + std::to_string(sense) +
                "; 0 (minimize) or 1 (maximize) expected");
  }
  if (haveO_[i]) return fail("a second O segment for objective " + std::to_string(i));
  haveO_[i] = 1;
  expr::ExprRef tree;
  if (!expression(tree)) return false;
  if (i == chosen_) {
    data_->objectiveTree = tree;
    data_->maximize = sense == 1;
  }
  return true;
}

bool SegmentReader::definedVariable() {
  long long i = 0, terms = 0, use = 0;
  if (!src_.integer(i, "a defined variable's number")) return sourceFailed();
  const long long q = i - h_.numVars;
  if (q < 0 || q >= h_.definedVariables()) {
    return fail("defined variable v" + std::to_string(i) + " is out of range (v" +
                std::to_string(h_.numVars) + " to v" +
                std::to_string(h_.numVars + h_.definedVariables() - 1) + ")");
  }
  if (defined_[q]) return fail("a second V segment for v" + std::to_string(i));
  if (!count(terms, h_.numVars, "the number of linear terms")) return false;
  if (!src_.integer(use, "where the defined variable is used")) return sourceFailed();
  expr::Definition& d = data_->definitions[q];
  if (!this->terms(terms, d.linear, false, "a V segment") || !expression(d.body)) return false;
  defined_[q] = 1;
  return true;
}

bool SegmentReader::starts() {
  long long n = 0;
  if (!count(n, h_.numVars, "the number of start values")) return false;
  for (long long k = 0; k < n; ++k) {
    long long j = 0;
    double v = 0.0;
    if (!index(j, h_.numVars, "variable")) return false;
    if (!src_.real(v, "a start value")) return sourceFailed();
    if (!std::isfinite(v))
      return fail("the start value of variable " + std::to_string(j) + " is not a finite number");
    start_[j] = v;
  }
  return true;
}

bool SegmentReader::duals() {
  long long n = 0;
  if (!count(n, h_.numCons, "the number of start duals")) return false;
  for (long long k = 0; k < n; ++k) {
    long long i = 0;
    double v = 0.0;
    if (!index(i, h_.numCons, "constraint")) return false;
    if (!src_.real(v, "a start dual")) return sourceFailed();
  }
  return true;
}

bool SegmentReader::bound(double& lower, double& upper, bool constraint) {
  int kind = 0;
  if (!src_.boundKind(kind)) return sourceFailed();
  lower = -kInfinity;
  upper = kInfinity;
  double a = 0.0, b = 0.0;
  switch (kind) {
    case 0:
      if (!src_.real(a, "a lower bound") || !src_.real(b, "an upper bound")) return sourceFailed();
      lower = a;
      upper = b;
      break;
    case 1:
      if (!src_.real(b, "an upper bound")) return sourceFailed();
      upper = b;
      break;
    case 2:
      if (!src_.real(a, "a lower bound")) return sourceFailed();
      lower = a;
      break;
    case 3:
      break;
    case 4:
      if (!src_.real(a, "a fixed value")) return sourceFailed();
      if (!std::isfinite(a)) return fail("a fixed value that is not a finite number");
      lower = upper = a;
      break;
    default:
      return fail(constraint ? "a complementarity condition (bound kind 5), which this host "
                               "cannot solve"
                             : "bound kind 5 on a variable, where only constraints may have it");
  }
  if (lower == INFINITY || upper == -INFINITY) {
    return fail("a lower bound of +infinity or an upper bound of -infinity");
  }
  lower = hostBound(lower);
  upper = hostBound(upper);
  return true;
}

bool SegmentReader::bounds(bool constraints) {
  bool& have = constraints ? haveR_ : haveB_;
  if (have) return fail(constraints ? "a second r segment" : "a second b segment");
  have = true;
  const int n = constraints ? h_.numCons : h_.numVars;
  for (int k = 0; k < n; ++k) {
    double lower = 0.0, upper = 0.0;
    if (!bound(lower, upper, constraints)) return false;
    if (constraints) {
      data_->rows[k].lower = lower;
      data_->rows[k].upper = upper;
    } else {
      data_->variables[k].lower = lower;
      data_->variables[k].upper = upper;
    }
  }
  return true;
}

// The Jacobian's column counts size the reader of the AMPL library; here they are only checked.
bool SegmentReader::columnCounts(bool cumulative) {
  if (haveK_) return fail("a second k segment");
  haveK_ = true;
  long long n = 0, previous = 0;
  if (!src_.integer(n, "the number of column counts")) return sourceFailed();
  if (n != h_.numVars - 1) {
    return fail(std::to_string(n) + " column counts for " + std::to_string(h_.numVars) +
                " variables; " + std::to_string(h_.numVars - 1) + " expected");
  }
  for (long long k = 0; k < n; ++k) {
    long long v = 0;
    if (!src_.integer(v, "a column count")) return sourceFailed();
    const long long total = cumulative ? v : previous + v;
    if (v < 0 || total < previous || total > h_.jacobianEntries) {
      return fail("column count " + std::to_string(v) + " does not fit the " +
                  std::to_string(h_.jacobianEntries) + " Jacobian entries");
    }
    previous = total;
  }
  return true;
}

bool SegmentReader::terms(long long n, LinearTerms& out, bool once, const char* where) {
  if (++stamp_ == 0) {
    std::fill(seen_.begin(), seen_.end(), 0u);
    stamp_ = 1;
  }
  out.clear();
  out.reserve(static_cast<std::size_t>(n));
  for (long long k = 0; k < n; ++k) {
    long long j = 0;
    double coef = 0.0;
    if (!index(j, h_.numVars, "variable")) return false;
    if (!src_.real(coef, "a coefficient")) return sourceFailed();
    if (!std::isfinite(coef)) return fail("a coefficient that is not a finite number");
    if (once && seen_[j] == stamp_) {
      return fail("variable " + std::to_string(j) + " is listed twice in " + where);
    }
    seen_[j] = stamp_;
    out.emplace_back(static_cast<int>(j), coef);
  }
  return true;
}

bool SegmentReader::jacobian() {
  long long i = 0, n = 0;
  if (!index(i, h_.numCons, "constraint")) return false;
  if (!haveK_) return fail("a J segment before the k segment");
  if (haveJ_[i]) return fail("a second J segment for constraint " + std::to_string(i));
  haveJ_[i] = 1;
  if (!count(n, h_.numVars, "the number of Jacobian entries")) return false;
  jacobianEntries_ += n;
  return terms(n, data_->rowTerms[i], true, "a J segment");
}

bool SegmentReader::gradient() {
  long long i = 0, n = 0;
  if (!index(i, h_.numObjs, "objective")) return false;
  if (haveG_[i]) return fail("a second G segment for objective " + std::to_string(i));
  haveG_[i] = 1;
  if (!count(n, h_.numVars, "the number of gradient entries")) return false;
  gradientEntries_ += n;
  LinearTerms other;
  return terms(n, i == chosen_ ? data_->objectiveTerms : other, true, "a G segment");
}

bool SegmentReader::suffix() {
  long long kind = 0, n = 0;
  std::string name;
  if (!src_.integer(kind, "the suffix's kind")) return sourceFailed();
  if (kind < 0 || kind > 7) return fail("suffix kind " + std::to_string(kind) + " (0 to 7)");
  static const char* const kItems[] = {"variables", "constraints", "objectives", "the problem"};
  const long long items[] = {h_.numVars, h_.numCons, h_.numObjs, 1};
  const int item = static_cast<int>(kind & 3);
  const bool real = (kind & 4) != 0;
  if (!count(n, items[item], "the number of suffix values")) return false;
  if (!src_.name(name)) return sourceFailed();
  if (name == "sos" || name == "sosref") {
    return fail("the suffix " + name +
                " (AMPL's sets for piecewise-linear terms) is not read; without it the model "
                "would be a relaxation");
  }
  const bool sosNumber = name == "sosno" && item == 0;
  const bool sosWeight = name == "ref" && item == 0;
  // A variable listed twice, in one segment or two, would join its set twice or get two weights.
  if (sosNumber || sosWeight) {
    bool& seen = sosNumber ? sosNumbersRead_ : sosWeightsRead_;
    if (seen) return fail("a second S segment for the suffix " + name);
    seen = true;
  }
  std::vector<char> listed((sosNumber || sosWeight) ? static_cast<std::size_t>(items[item]) : 0);
  for (long long k = 0; k < n; ++k) {
    long long i = 0, whole = 0;
    double value = 0.0;
    if (!index(i, items[item], "item")) return false;
    if (!listed.empty()) {
      if (listed[static_cast<std::size_t>(i)] != 0) {
        return fail("the suffix " + name + " lists variable " + std::to_string(i) + " twice");
      }
      listed[static_cast<std::size_t>(i)] = 1;
    }
    if (real ? !src_.real(value, "a suffix value") : !src_.integer(whole, "a suffix value")) {
      return sourceFailed();
    }
    if (!real) value = static_cast<double>(whole);
    if (!std::isfinite(value)) return fail("a suffix value that is not a finite number");
    if (sosNumber) {
      if (std::floor(value) != value || std::fabs(value) > INT_MAX) {
        return fail("a set number (suffix sosno) that is not a whole number");
      }
      if (value != 0.0)
        sosNumbers_.emplace_back(static_cast<int>(i), static_cast<long long>(value));
    } else if (sosWeight) {
      sosWeights_.emplace_back(static_cast<int>(i), value);
    }
  }
  if (!sosNumber && !sosWeight) {
    note("suffix " + name + " on " + kItems[item] + " ignored");
  }
  return true;
}

bool SegmentReader::expression(expr::ExprRef& ref) {
  expr::ExpressionPool& pool = data_->pool;
  const int first = pool.mark();
  const long long numDefined = h_.definedVariables();
  long long pending = 1;
  while (pending > 0) {
    if (pool.size() >= kMaxNodes) return fail("more expression nodes than this reader takes");
    char item = 0;
    if (!src_.letter(item)) return sourceFailed();
    long long v = 0;
    double number = 0.0;
    switch (item) {
      case 0:
        return fail("the file ends inside an expression");
      case 'n':
        if (!src_.real(number, "a number")) return sourceFailed();
        if (!std::isfinite(number)) return fail("a constant that is not a finite number");
        pool.constant(number);
        break;
      case 's':
        if (!src_.shortInteger(v, "a whole number")) return sourceFailed();
        pool.constant(static_cast<double>(v));
        break;
      case 'l':
        if (!src_.integer(v, "a whole number")) return sourceFailed();
        pool.constant(static_cast<double>(v));
        break;
      case 'v':
        if (!src_.integer(v, "a variable number")) return sourceFailed();
        if (v >= 0 && v < h_.numVars) {
          pool.variable(static_cast<int>(v));
        } else if (v >= h_.numVars && v < h_.numVars + numDefined) {
          if (!defined_[v - h_.numVars]) {
            return fail("v" + std::to_string(v) + " is used before its V segment");
          }
          pool.defined(static_cast<int>(v - h_.numVars));
        } else {
          return fail("variable v" + std::to_string(v) + " is out of range (v0 to v" +
                      std::to_string(h_.numVars + numDefined - 1) + ")");
        }
        break;
      case 'o': {
        if (!src_.integer(v, "an operator number")) return sourceFailed();
        const NlOpcode op = nlOpcode(v);
        const std::string code = "o" + std::to_string(v);
        if (op.meaning == nullptr) return fail("unknown operator " + code);
        if (!op.supported) {
          return fail("the operator " + code + " (" + op.meaning + ") is not supported");
        }
        long long operands = op.operands;
        if (op.counted) {
          if (!src_.integer(operands, "the number of operands")) return sourceFailed();
          if (operands < 1 || operands > INT_MAX) {
            return fail(code + " (" + op.meaning + ") with " + std::to_string(operands) +
                        " operands");
          }
        }
        pool.op(op.op, static_cast<int>(operands));
        pending += operands;
        break;
      }
      case 'f':
        return fail("a call of an imported function, which this host cannot evaluate");
      case 'h':
        return fail("a string, which no operator this host evaluates takes");
      default:
        return fail("expected an expression item (n, s, l, v or o), found " + shown(item));
    }
    --pending;
  }
  ref = pool.since(first);
  return true;
}

bool SegmentReader::finish() {
  if (!haveB_) return fail("the file ends without a b segment (variable bounds)");
  if (h_.numCons > 0 && !haveR_) return fail("the file ends without an r segment");
  for (int i = 0; i < h_.numCons; ++i) {
    if (!haveC_[i])
      return fail("the file ends without a C segment for constraint " + std::to_string(i));
  }
  for (int i = 0; i < h_.numObjs; ++i) {
    if (!haveO_[i])
      return fail("the file ends without an O segment for objective " + std::to_string(i));
  }
  if (jacobianEntries_ != h_.jacobianEntries || gradientEntries_ != h_.gradientEntries) {
    return fail("the J and G segments hold " + std::to_string(jacobianEntries_) + " and " +
                std::to_string(gradientEntries_) + " entries; the header announces " +
                std::to_string(h_.jacobianEntries) + " and " + std::to_string(h_.gradientEntries));
  }
  std::vector<NlVariable>& vars = data_->variables;
  const int nonlinear = h_.nonlinearVariables();
  const int firstLinearBinary = h_.numVars - h_.nbv - h_.niv;
  for (int j = 0; j < h_.numVars; ++j) {
    NlVariable& v = vars[j];
    v.nonlinear = j < nonlinear;
    if (integerByPosition(h_, j)) {
      const bool linearBinary = j >= firstLinearBinary && j < h_.numVars - h_.niv;
      v.type = linearBinary && v.lower >= 0.0 && v.upper <= 1.0 ? RT_VAR_BINARY : RT_VAR_INTEGER;
    }
    // The start moved into the bounds (the lower one wins where they cross).
    v.start = std::max(v.lower, std::min(v.upper, start_[j]));
  }
  // One set per set number: type 1 for a positive number, 2 for a negative one; the members in
  // the order of their weights.
  std::map<long long, std::vector<int>> members;
  for (const auto& [j, s] : sosNumbers_) members[s].push_back(j);
  std::vector<double> weight(sosNumbers_.empty() ? 0 : h_.numVars, 0.0);
  for (const auto& [j, w] : sosWeights_) {
    if (!weight.empty()) weight[j] = w;
  }
  if (!sosNumbers_.empty() && sosWeights_.empty()) {
    note("suffix sosno without ref: the members of each set are in the order of the variables");
  }
  for (auto& [s, list] : members) {
    std::stable_sort(list.begin(), list.end(), [&](int a, int b) { return weight[a] < weight[b]; });
    data_->sets.push_back({s > 0 ? 1 : 2, list});
  }
  return true;
}

void nameEverything(NlModelData& data, const NlNames& names, int chosen) {
  for (std::size_t j = 0; j < data.variables.size(); ++j) {
    data.variables[j].name =
        names.variables.empty() ? "x" + std::to_string(j + 1) : names.variables[j];
  }
  for (std::size_t i = 0; i < data.rows.size(); ++i) {
    data.rows[i].name = names.rows.empty() ? "c" + std::to_string(i + 1) : names.rows[i];
  }
  data.objectiveName = static_cast<std::size_t>(chosen) < names.objectives.size()
                           ? names.objectives[chosen]
                           : std::string("obj");
}

}  // namespace

bool isNlFileName(const std::string& path) {
  auto endsWith = [&](const std::string& tail) {
    return path.size() >= tail.size() &&
           path.compare(path.size() - tail.size(), tail.size(), tail) == 0;
  };
  return endsWith(".nl") || endsWith(".nl.gz");
}

namespace {

// More than one objective needs a choice; the choice must name one of them.
bool checkObjectiveChoice(const std::string& path, int numObjs, int chosen, std::string& error) {
  if (chosen == kNoObjective) return true;
  if (numObjs > 1 && chosen == 0) {
    error = path + ": the model has " + std::to_string(numObjs) +
            " objectives; choose one (--objective N)";
    return false;
  }
  if (chosen < 0 || chosen > numObjs) {
    error = path + ": objective " + std::to_string(chosen) + " was chosen, but the model has " +
            std::to_string(numObjs);
    return false;
  }
  return true;
}

}  // namespace

std::unique_ptr<NlModel> readNl(const std::string& path, std::string& error,
                                const NlOptions& options) {
  try {
    InputFile in;
    if (!in.open(path, error)) return nullptr;
    NlHeader header;
    if (!readNlHeader(in, header, error) ||
        !checkObjectiveChoice(path, header.numObjs, options.objective, error)) {
      return nullptr;
    }
    std::unique_ptr<NlSource> source = makeNlSource(in, header.binary, header.arith);
    NlModelData data;
    SegmentReader reader(header, options, *source);
    if (!reader.read(data, error)) return nullptr;

    const std::string stub = nlStub(path);
    NlNames names;
    if (!readNlNames(stub, header.numVars, header.numCons, header.numObjs, names, error)) {
      return nullptr;
    }
    nameEverything(data, names, options.objective > 0 ? options.objective - 1 : 0);
    if (options.objective == kNoObjective) data.objectiveName = "none";
    const std::size_t slash = stub.find_last_of('/');
    data.name = slash == std::string::npos ? stub : stub.substr(slash + 1);

    std::string reason;
    std::unique_ptr<NlModel> model = NlModel::build(std::move(data), reason);
    if (model == nullptr) error = path + ": " + reason;
    return model;
  } catch (const std::bad_alloc&) {
    error = path + ": not enough memory to read the model";
    return nullptr;
  }
}

}  // namespace refhost
