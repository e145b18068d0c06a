// Basis files in the MPS basis layout: NAME, then XU/XL (a basic column paired with a row
// nonbasic at its upper/lower bound), UL/LL (a column nonbasic at its upper/lower bound), then
// ENDATA. Rows not listed are basic, columns not listed at their lower bound. Row bounds are
// those of the row activity, as CLP keeps them.
#include <ClpSimplex.hpp>
#include <string>
#include <string_view>

#include "backend.h"
#include "file_names.h"

namespace cpxcoin {

namespace {

using Status = ClpSimplex::Status;

bool basic(Status s) { return s == ClpSimplex::basic; }
bool atUpper(Status s) { return s == ClpSimplex::atUpperBound; }

std::string basisText(const cpx_lp& lp) {
  const ClpSimplex& m = *lp.model;
  const ProblemData& d = lp.data;
  const FileNames cols(d.colNames, 'C');
  const FileNames rows(d.rowNames, 'R');
  const std::string name = lp.name.empty() ? std::string("problem") : lp.name;
  std::string out;
  // Every column at most once, with a row at most once: the text fits without growing.
  out.reserve(32 + name.size() + cols.characters() + rows.characters() +
              8 * static_cast<std::size_t>(d.ncols));
  out.append("NAME          ").append(name).push_back('\n');
  std::vector<int> nonbasicRows;
  for (int i = 0; i < d.nrows; ++i) {
    if (!basic(m.getRowStatus(i))) nonbasicRows.push_back(i);
  }
  std::size_t next = 0;
  for (int j = 0; j < d.ncols; ++j) {
    const Status s = m.getColumnStatus(j);
    if (basic(s)) {
      if (next >= nonbasicRows.size()) continue;  // a degenerate extra: CLP's own repair
      const int i = nonbasicRows[next++];
      out.append(atUpper(m.getRowStatus(i)) ? " XU " : " XL ");
      cols.append(out, j);
      out.append("  ");
      rows.append(out, i);
    } else if (atUpper(s)) {
      out.append(" UL ");
      cols.append(out, j);
    } else if (s == ClpSimplex::atLowerBound || s == ClpSimplex::isFixed) {
      out.append(" LL ");
      cols.append(out, j);
    } else {
      continue;
    }
    out.push_back('\n');
  }
  out.append("ENDATA\n");
  return out;
}

// The status a nonbasic variable takes at its lower (or upper) bound, given which bounds exist.
Status nonbasicAt(bool upper, double lower, double upperBound) {
  const bool hasLower = lower > -kInf;
  const bool hasUpper = upperBound < kInf;
  if (!hasLower && !hasUpper) return ClpSimplex::isFree;
  if (upper) return hasUpper ? ClpSimplex::atUpperBound : ClpSimplex::atLowerBound;
  return hasLower ? ClpSimplex::atLowerBound : ClpSimplex::atUpperBound;
}

// White space as the C locale has it: what separates the fields of a record.
bool isBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// The next field of `line` from `at`, empty at the end; `at` moves past it.
std::string_view nextField(std::string_view line, std::size_t& at) {
  while (at < line.size() && isBlank(line[at])) ++at;
  const std::size_t begin = at;
  while (at < line.size() && !isBlank(line[at])) ++at;
  return line.substr(begin, at - begin);
}

class BasisReader {
 public:
  BasisReader(cpx_env* env, const ProblemData& d)
      : env_(env), d_(d), cols_(d.colNames, 'C'), rows_(d.rowNames, 'R') {
    basis_.colStatus.assign(d.ncols, 0);
    basis_.rowStatus.assign(d.nrows, ClpSimplex::basic);
    colSeen_.assign(d.ncols, false);
    for (int j = 0; j < d.ncols; ++j) {
      basis_.colStatus[j] = nonbasicAt(false, d.lb[j], d.ub[j]);
    }
  }

  int read(std::string_view text, const std::string& file) {
    int number = 0;
    bool named = false;
    for (std::size_t at = 0; at < text.size();) {
      std::size_t end = text.find('\n', at);
      if (end == std::string_view::npos) end = text.size();
      const std::string_view line = text.substr(at, end - at);
      at = end + 1;
      ++number;
      if (line.empty() || line[0] == '*') continue;
      std::size_t pos = 0;
      const std::string_view kind = nextField(line, pos);
      const std::string_view first = nextField(line, pos);
      const std::string_view second = nextField(line, pos);
      const std::string_view extra = nextField(line, pos);
      if (!named) {
        if (kind != "NAME") return mismatch(file, number, "the file does not start with NAME");
        named = true;
        continue;
      }
      if (kind == "ENDATA") return finish(file);
      const int code = record(kind, first, second, extra, file, number);
      if (code != 0) return code;
    }
    return mismatch(file, number, "ENDATA missing");
  }

  Basis take() { return std::move(basis_); }

 private:
  int record(std::string_view kind, std::string_view col, std::string_view row,
             std::string_view extra, const std::string& file, int number) {
    const bool pair = kind == "XU" || kind == "XL";
    if (!pair && kind != "UL" && kind != "LL") {
      return mismatch(file, number, "unknown record '" + std::string(kind) + "'");
    }
    if (col.empty() || (pair ? row.empty() || !extra.empty() : !row.empty())) {
      return mismatch(file, number, "wrong number of fields");
    }
    const long j = cols_.find(col, nextCol_);
    nextCol_ = static_cast<std::size_t>(j + 1);
    if (j < 0) return mismatch(file, number, "unknown column '" + std::string(col) + "'");
    if (colSeen_[j])
      return mismatch(file, number, "column '" + std::string(col) + "' listed twice");
    colSeen_[j] = true;
    if (!pair) {
      basis_.colStatus[j] = nonbasicAt(kind == "UL", d_.lb[j], d_.ub[j]);
      return 0;
    }
    const long i = rows_.find(row, nextRow_);
    nextRow_ = static_cast<std::size_t>(i + 1);
    if (i < 0) return mismatch(file, number, "unknown row '" + std::string(row) + "'");
    if (basis_.rowStatus[i] != ClpSimplex::basic) {
      return mismatch(file, number, "row '" + std::string(row) + "' listed twice");
    }
    basis_.colStatus[j] = ClpSimplex::basic;
    basis_.rowStatus[i] = nonbasicAt(kind == "XU", d_.rowLower[i], d_.rowUpper[i]);
    return 0;
  }

  int finish(const std::string& file) {
    int basics = 0;
    for (unsigned char s : basis_.colStatus) basics += s == ClpSimplex::basic;
    for (unsigned char s : basis_.rowStatus) basics += s == ClpSimplex::basic;
    if (basics != d_.nrows) {
      return fail(env_, kErrBasisMismatch,
                  format("'%s': %d basic variables for %d rows", file.c_str(), basics, d_.nrows));
    }
    return 0;
  }

  int mismatch(const std::string& file, int line, const std::string& why) {
    return fail(env_, kErrBasisMismatch,
                format("'%s', line %d: %s", file.c_str(), line, why.c_str()));
  }

  cpx_env* env_;
  const ProblemData& d_;
  const FileNames cols_, rows_;
  std::size_t nextCol_ = 0, nextRow_ = 0;  // the entries a file in order lists next
  std::vector<bool> colSeen_;
  Basis basis_;
};

}  // namespace
}  // namespace cpxcoin

extern "C" {

int CPXmbasewrite(cpx_env* env, cpx_lp* lp, const char* filename) {
  if (!cpxcoin::validHandles(env, lp) || filename == nullptr) return CPXERR_NO_PROBLEM;
  if (lp->model == nullptr || !lp->model->statusExists()) {
    return cpxcoin::fail(env, CPXERR_NO_SOLN, "no basis to write");
  }
  return cpxcoin::writeTextFile(
      env, filename, [lp] { return cpxcoin::basisText(*lp); }, "the basis");
}

int CPXreadcopybase(cpx_env* env, cpx_lp* lp, const char* filename) {
  if (!cpxcoin::validHandles(env, lp) || filename == nullptr) return CPXERR_NO_PROBLEM;
  if (const int code = cpxcoin::requireData(env, lp, "CPXreadcopybase")) return code;
  lp->startBasis.reset();
  try {
    std::string text;
    if (!cpxcoin::readTextFile(filename, &text)) {
      return cpxcoin::fail(env, cpxcoin::kErrFailOpenRead, filename);
    }
    cpxcoin::BasisReader reader(env, lp->data);
    const int code = reader.read(text, filename);
    if (code != 0) return code;
    lp->startBasis = std::make_unique<cpxcoin::Basis>(reader.take());
  } catch (...) {
    return cpxcoin::failWhile(env, CPXERR_NO_MEMORY, "while reading the basis");
  }
  return 0;
}

}  // extern "C"
