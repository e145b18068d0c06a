#include "sol_file.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "readers/input_file.h"
#include "run_result.h"

namespace refhost {

namespace {

// The integers of a header line, up to its comment.
std::vector<long> integers(const std::string& line, std::size_t from, bool& ok) {
  std::vector<long> out;
  const std::string text = line.substr(
      from, line.find('#') == std::string::npos ? std::string::npos : line.find('#') - from);
  std::istringstream in(text);
  std::string word;
  ok = true;
  while (in >> word) {
    errno = 0;
    char* end = nullptr;
    const long v = std::strtol(word.c_str(), &end, 10);
    if (errno != 0 || *end != '\0') {
      ok = false;
      break;
    }
    out.push_back(v);
  }
  return out;
}

// Numbers as the solution reader takes them back exactly.
std::string exact(double value) {
  char text[40];
  // -0 reads back as 0; a file of "-0" values only puzzles its reader.
  std::snprintf(text, sizeof text, "%.17g", value == 0.0 ? 0.0 : value);
  return text;
}

}  // namespace

bool readNlSolHeader(const std::string& path, NlSolHeader& header, std::string& error) {
  InputFile in;
  if (!in.open(path, error)) return false;
  std::string lines[6];
  for (std::string& line : lines) {
    if (!in.readLine(line)) {
      error = in.failed() ? path + ": " + in.failure()
                          : path + ", line " + std::to_string(in.line() + 1) +
                                ": the file ends inside its header of ten lines";
      return false;
    }
    // Said of the first line, before a file of some other kind is read any further.
    if (in.line() == 1 && (line.empty() || (line[0] != 'g' && line[0] != 'b'))) {
      error = in.atLine("not a .nl header (it starts with neither g nor b)");
      return false;
    }
  }
  const std::string& first = lines[0];
  // "g3 0 1 0": the digits after the letter count the option values that follow; with
  // opt2 = 3 a real vbtol comes last.
  std::size_t k = 1;
  while (k < first.size() && first[k] >= '0' && first[k] <= '9') ++k;
  const long count = k > 1 ? std::strtol(first.substr(1, k - 1).c_str(), nullptr, 10) : 0;
  std::istringstream rest(first.substr(
      k, first.find('#') == std::string::npos ? std::string::npos : first.find('#') - k));
  header.options.clear();
  for (long o = 0; o < count && o < 9; ++o) {
    long v = 0;
    if (!(rest >> v)) {
      error = path + ", line 1: " + std::to_string(count) + " option values announced, " +
              std::to_string(o) + " given";
      return false;
    }
    header.options.push_back(v);
  }
  header.hasVbtol = header.options.size() >= 2 && header.options[1] == 3;
  if (header.hasVbtol && !(rest >> header.vbtol)) {
    error = path + ", line 1: vbtol missing";
    return false;
  }
  bool ok = false;
  const std::vector<long> sizes = integers(lines[1], 0, ok);
  if (!ok || sizes.size() < 3) {
    error = path + ", line 2: the counts of variables, constraints and objectives";
    return false;
  }
  header.numVars = static_cast<int>(sizes[0]);
  header.numCons = static_cast<int>(sizes[1]);
  header.numObjs = static_cast<int>(sizes[2]);
  const std::vector<long> line6 = integers(lines[5], 0, ok);
  header.flags = ok && line6.size() >= 4 ? static_cast<int>(line6[3]) : 0;
  return true;
}

std::string solText(const NlSolHeader& header, const SolContent& content) {
  std::ostringstream out;
  // The message ends at an empty line, so an empty line inside it becomes one blank.
  std::istringstream message(content.message);
  std::string line;
  bool any = false;
  while (std::getline(message, line)) {
    out << (line.empty() ? " " : line) << '\n';
    any = true;
  }
  if (!any) out << '\n';
  out << '\n';
  if (!header.options.empty()) {
    out << "Options\n" << header.options.size() + (header.hasVbtol ? 2 : 0) << '\n';
    for (long o : header.options) out << o << '\n';
  }
  out << header.numCons << '\n'
      << content.duals.size() << '\n'
      << header.numVars << '\n'
      << content.primals.size() << '\n';
  if (header.hasVbtol) out << exact(header.vbtol) << '\n';
  for (double d : content.duals) out << exact(d) << '\n';
  for (double x : content.primals) out << exact(x) << '\n';
  if ((header.flags & 1) != 0) {
    out << "objno " << content.objno << ' ' << content.solveResult << '\n';
  } else if (content.objno != 0) {
    out << "objno " << content.objno << '\n';
  }
  return out.str();
}

bool writeSolFile(const std::string& path, const NlSolHeader& header, const SolContent& content,
                  std::string& error) {
  return writeTextFile(path, solText(header, content), error);
}

}  // namespace refhost
