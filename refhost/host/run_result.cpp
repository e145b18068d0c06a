#include "run_result.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include "optimizer/cpx.h"
#include "optimizer_messages.h"
#include "signals.h"

namespace refhost {

namespace {
std::string number(double value) {
  if (!std::isfinite(value)) return "null";
  if (value == 0.0) return "0";  // also for -0.0
  char text[40];
  std::snprintf(text, sizeof text, "%.17g", value);
  return text;
}

std::string seconds(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.6f", value);
  return text;
}

// The length of the UTF-8 character that starts at text[k] (a byte of 0x80 or more), or 0 when
// the bytes there are not one: a stray continuation byte, a cut sequence, an overlong form, a
// surrogate or a code point beyond U+10FFFF.
std::size_t utf8Length(const std::string& text, std::size_t k) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(k);
  std::size_t length = 0;
  unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (k + length > text.size() || byte(k + 1) < low || byte(k + 1) > high) return 0;
  for (std::size_t i = 2; i < length; ++i) {
    if (byte(k + i) < 0x80 || byte(k + i) > 0xBF) return 0;
  }
  return length;
}

std::string optionalInt(bool present, long long value) {
  return present ? std::to_string(value) : "null";
}

bool cannotWrite(const std::string& path, std::string& error) {
  error = "cannot write " + path + ": " + std::strerror(errno);
  return false;
}

bool finishFile(std::ofstream& out, const std::string& path, std::string& error) {
  out.close();
  return out ? true : cannotWrite(path, error);
}
}  // namespace

void recordIteration(RunResult& result, const IterationReport& report, bool keep) {
  ++result.majorIterations;
  if (report.hasIterations) {
    result.lpIterations += report.lpIterations;
  } else {
    result.lpIterationsKnown = false;
  }
  result.last = report;
  if (keep) result.history.push_back(report);
}

std::optional<long long> totalLpIterations(const RunResult& result) {
  if (!result.lpIterationsKnown) return std::nullopt;
  return result.lpIterations;
}

std::string stopNote(const RunResult& result) {
  if (result.stopSignal != 0) {
    return std::string("stopped by ") + signalName(result.stopSignal);
  }
  if (result.timeLimitReached) {
    char text[64];
    std::snprintf(text, sizeof text, "time limit of %g s reached", result.timeLimit);
    return text;
  }
  return "";
}

std::string statusWord(const IterationReport& report) {
  if (!report.finished || report.completed != 1) {
    return report.hasStatus && report.status == 6 ? "no model" : "failed";
  }
  if (report.hasStatus && report.status == 8) return "stopped";
  if (refusedByOptimizer(report)) return "refused by the optimizer";
  switch (report.outcome) {
    case 0:
      return "optimal";
    case 1:
      return report.hasStatus && report.status == 2 ? "limit" : "infeasible or unbounded";
    default:
      if (namesOptimizerStatus(report)) return optimizerStatusName(report.optimizerStatus);
      return "unknown status";
  }
}

namespace {
// The plug-in's outcome for every optimizer status outside its table.
constexpr int kOtherStatus = 2;

bool ended(const IterationReport& report) {
  return report.finished && report.completed == 1 && !(report.hasStatus && report.status == 8);
}

bool otherOutcome(const IterationReport& report) {
  return ended(report) && report.outcome == kOtherStatus;
}

bool outOfMemory(const IterationReport& report) {
  return optimizerErrorCode(report.optimizerError) == CPXERR_NO_MEMORY;
}
}  // namespace

bool namesOptimizerStatus(const IterationReport& report) {
  return otherOutcome(report) && !optimizerStatusName(report.optimizerStatus).empty();
}

// Every optimization reports its status; none reported and an error means nothing was
// optimized. The plug-in ends such an iteration with its other outcome (the load was refused) or
// as a failed integer optimization (the column types or sets were).
bool refusedByOptimizer(const IterationReport& report) {
  return ended(report) && (report.outcome == 1 || report.outcome == kOtherStatus) &&
         report.optimizerStatus <= 0 && !report.optimizerError.empty();
}

std::string refusal(const IterationReport& report) {
  return (outOfMemory(report) ? "failed: " : "refused the model: ") + report.optimizerError;
}

int exitCodeFor(const IterationReport& report) {
  const std::string word = statusWord(report);
  if (word == "optimal") return kExitOptimal;
  if (word == "limit" || word == "stopped" || word == "infeasible or unbounded") {
    return kExitNotOptimal;
  }
  // An optimizer status other than those the plug-in maps is an honest end, not a failure.
  if (namesOptimizerStatus(report)) return kExitNotOptimal;
  // Input the optimizer refused is an input error; the optimizer running out of memory is not.
  if (refusedByOptimizer(report)) return outOfMemory(report) ? kExitPluginFailure : kExitUsage;
  return kExitPluginFailure;
}

bool hasSolution(const IterationReport& report) {
  // After an infeasible or unbounded end the values are the optimizer's last point, and after
  // a stop the point the iteration started from: neither is a solution. An optimal end always
  // comes with the values the plug-in wrote back. A limit counts only with a point that
  // satisfies the model: an integer search stopped after a solution returns one, while a simplex
  // run stopped halfway (an iteration or time limit) leaves a point that may break rows.
  const std::string word = statusWord(report);
  return word == "optimal" || (word == "limit" && !report.valuesRestored && report.feasible);
}

std::string jsonEscape(const std::string& text) {
  std::string out;
  for (std::size_t k = 0; k < text.size(); ++k) {
    const char c = text[k];
    const auto u = static_cast<unsigned char>(c);
    const std::size_t sequence = u < 0x80 ? 1 : utf8Length(text, k);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (u < 0x20 || sequence == 0) {
      // A control character, or a byte that is no part of a UTF-8 character (a file name in
      // another encoding): JSON text is UTF-8, so the byte is written as the character it
      // stands for in Latin-1.
      char code[8];
      std::snprintf(code, sizeof code, "\\u%04x", u);
      out += code;
    } else {
      out.append(text, k, sequence);
      k += sequence - 1;
    }
  }
  return out;
}

std::string csvField(std::string_view text) {
  if (text.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(text);
  std::string out = "\"";
  for (const char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

bool writeResultJson(const std::string& path, const RunResult& result, const HostModel& model,
                     std::string& error) {
  if (result.majorIterations == 0) {
    error = "no major iteration ran";
    return false;
  }
  const IterationReport& last = result.last;
  const std::optional<long long> lpIterations = totalLpIterations(result);
  std::ostringstream j;
  j << "{\n"
    << "  \"model\": \"" << jsonEscape(result.modelPath) << "\",\n"
    << "  \"name\": \"" << jsonEscape(model.name) << "\",\n"
    << "  \"status\": \"" << statusWord(last) << "\",\n"
    << "  \"outcome\": " << optionalInt(last.outcome != kOutcomeNotWritten, last.outcome) << ",\n"
    << "  \"STATUS\": " << optionalInt(last.hasStatus, last.status) << ",\n"
    << "  \"optimizer_status\": " << optionalInt(last.optimizerStatus >= 0, last.optimizerStatus)
    << ",\n"
    << "  \"optimizer_error\": "
    << (last.optimizerError.empty() ? "null" : "\"" + jsonEscape(last.optimizerError) + "\"")
    << ",\n"
    << "  \"objective\": " << (hasSolution(last) ? number(model.objectiveValue()) : "null") << ",\n"
    << "  \"objective_constant\": " << number(model.objectiveConstant()) << ",\n"
    << "  \"final_obj\": " << (last.hasObjective ? number(last.finalObjective) : "null") << ",\n"
    << "  \"major_iterations\": " << result.majorIterations << ",\n"
    << "  \"lp_iterations\": " << optionalInt(lpIterations.has_value(), lpIterations.value_or(0))
    << ",\n"
    << "  \"seconds\": " << seconds(result.seconds) << ",\n"
    << "  \"interrupted\": " << (result.stopSignal != 0 ? "true" : "false") << ",\n"
    << "  \"time_limit\": " << (result.timeLimit > 0.0 ? number(result.timeLimit) : "null") << ",\n"
    << "  \"time_limit_reached\": " << (result.timeLimitReached ? "true" : "false") << ",\n"
    << "  \"iterations\": [";
  for (std::size_t k = 0; k < result.history.size(); ++k) {
    const IterationReport& it = result.history[k];
    j << (k == 0 ? "\n" : ",\n") << "    {\"major\": " << k + 1 << ", \"status\": \""
      << statusWord(it) << "\", \"STATUS\": " << optionalInt(it.hasStatus, it.status)
      << ", \"optimizer_status\": " << optionalInt(it.optimizerStatus >= 0, it.optimizerStatus)
      << ", \"lp_iterations\": " << optionalInt(it.hasIterations, it.lpIterations)
      << ", \"final_obj\": " << (it.hasObjective ? number(it.finalObjective) : "null")
      << ", \"seconds\": " << seconds(it.seconds) << "}";
  }
  j << "\n  ]\n}\n";
  std::ofstream out(path, std::ios::trunc);
  if (!out) return cannotWrite(path, error);
  out << j.str();
  return finishFile(out, path, error);
}

bool writeSolutionCsv(const std::string& path, const HostModel& model, std::string& error) {
  std::ofstream out(path, std::ios::trunc);
  if (!out) return cannotWrite(path, error);
  // One table: a variable's value and reduced cost, an equation's activity and multiplier.
  out << "kind,name,value,marginal\n";
  for (int j = 0; j < model.numVariables(); ++j) {
    out << "variable," << csvField(model.variableName(j)) << ',' << number(model.values()[j]) << ','
        << number(model.reducedCosts()[j]) << '\n';
  }
  const std::vector<double> activity = model.activities();
  for (int i = 0; i < model.numEquations(); ++i) {
    out << "equation," << csvField(model.equationName(i)) << ',' << number(activity[i]) << ','
        << number(model.multipliers()[i]) << '\n';
  }
  return finishFile(out, path, error);
}

std::string jsonNumber(double value) { return number(value); }

bool writeTextFile(const std::string& path, const std::string& text, std::string& error) {
  std::ofstream out(path, std::ios::trunc | std::ios::binary);
  if (!out) return cannotWrite(path, error);
  out << text;
  return finishFile(out, path, error);
}

}  // namespace refhost
