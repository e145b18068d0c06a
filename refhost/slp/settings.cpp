// The driver's settings: one table row each for --help and vexlin_options, one parser.
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "refhost/slp.h"

namespace refhost::slp {

namespace {

const std::vector<SettingInfo> kSettings = {
    {"max-major", "N", "300", "major iterations of each start"},
    {"feasibility-tol", "TOL", "1e-6", "largest absolute row violation of an accepted solution"},
    {"optimality-tol", "TOL", "1e-6",
     "largest scaled KKT (stationarity) residual of a locally optimal point"},
    {"trust-region", "R", "1",
     "initial trust radius, in each variable's scale max(1, |x|); later starts also try R/10 "
     "and 10R"},
    {"starts", "N", "auto",
     "starts: the given point, then with other radii and from perturbed points; auto: up to "
     "20 while the run stays within 10 seconds; the best feasible end is the result"},
    {"seed", "S", "1", "seed of the perturbed starts (the same seed gives the same run)"},
    {"time-limit", "SECONDS", "none",
     "ends the run after this time, stopping the optimizer through the client stop callback"},
    {"elastic", "0|1", "1",
     "elastic variables on the nonlinear rows (0: a linearization may be infeasible)"},
    {"end-phase", "0|1", "1",
     "Newton steps on the active set near an optimum that is not a vertex"},
    {"penalty", "W", "auto",
     "initial penalty weight of the violation; auto: from the objective's gradient"},
};

std::string normalized(const std::string& name) {
  std::string out;
  for (char c : name) {
    out += c == '_' ? '-' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return out;
}

bool readReal(const std::string& text, double& value) {
  if (text.empty() || std::isspace(static_cast<unsigned char>(text[0]))) return false;
  errno = 0;
  char* end = nullptr;
  const double v = std::strtod(text.c_str(), &end);
  if (errno == ERANGE || *end != '\0' || !std::isfinite(v)) return false;
  value = v;
  return true;
}

bool readCount(const std::string& text, long long low, long long high, long long& value) {
  if (text.empty() || !std::isdigit(static_cast<unsigned char>(text[0]))) return false;
  errno = 0;
  char* end = nullptr;
  const long long v = std::strtoll(text.c_str(), &end, 10);
  if (errno == ERANGE || *end != '\0' || v < low || v > high) return false;
  value = v;
  return true;
}

std::string realText(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

}  // namespace

const std::vector<SettingInfo>& settingsTable() { return kSettings; }

bool applySetting(Settings& s, const std::string& rawName, const std::string& value,
                  std::string& error) {
  const std::string name = normalized(rawName);
  long long count = 0;
  double real = 0.0;
  const auto bad = [&](const char* what) {
    error = name + " takes " + what + ", not '" + value + "'";
    return false;
  };
  if (name == "max-major") {
    if (!readCount(value, 1, 100000000, count)) return bad("a whole number of at least 1");
    s.maxMajor = static_cast<int>(count);
  } else if (name == "feasibility-tol" || name == "optimality-tol") {
    if (!readReal(value, real) || real <= 0.0 || real > 1.0) {
      return bad("a number above 0 and at most 1");
    }
    (name == "feasibility-tol" ? s.feasibilityTol : s.optimalityTol) = real;
  } else if (name == "trust-region") {
    if (!readReal(value, real) || real <= 0.0 || real > 1e6) {
      return bad("a number above 0 and at most 1e6");
    }
    s.trustRegion = real;
  } else if (name == "starts") {
    if (normalized(value) == "auto") {
      s.starts = 0;
    } else if (!readCount(value, 1, 10000, count)) {
      return bad("'auto' or a whole number from 1 to 10000");
    } else {
      s.starts = static_cast<int>(count);
    }
  } else if (name == "seed") {
    if (!readCount(value, 0, 9007199254740992LL, count)) return bad("a whole number");
    s.seed = static_cast<std::uint64_t>(count);
  } else if (name == "time-limit") {
    if (normalized(value) == "none") {
      s.timeLimit = std::numeric_limits<double>::infinity();
    } else if (!readReal(value, real) || real <= 0.0) {
      return bad("'none' or a number of seconds above 0");
    } else {
      s.timeLimit = real;
    }
  } else if (name == "elastic" || name == "end-phase") {
    if (value != "0" && value != "1") return bad("0 or 1");
    (name == "elastic" ? s.elastic : s.endPhase) = value == "1";
  } else if (name == "penalty") {
    if (normalized(value) == "auto") {
      s.penalty = 0.0;
    } else if (!readReal(value, real) || real <= 0.0 || real > 1e12) {
      return bad("'auto' or a number above 0 and at most 1e12");
    } else {
      s.penalty = real;
    }
  } else {
    error.clear();
    return false;
  }
  return true;
}

std::vector<std::pair<std::string, std::string>> settingValues(const Settings& s) {
  return {
      {"max-major", std::to_string(s.maxMajor)},
      {"feasibility-tol", realText(s.feasibilityTol)},
      {"optimality-tol", realText(s.optimalityTol)},
      {"trust-region", realText(s.trustRegion)},
      {"starts", s.starts == 0 ? "auto" : std::to_string(s.starts)},
      {"seed", std::to_string(s.seed)},
      {"time-limit", std::isfinite(s.timeLimit) ? realText(s.timeLimit) : "none"},
      {"elastic", s.elastic ? "1" : "0"},
      {"end-phase", s.endPhase ? "1" : "0"},
      {"penalty", s.penalty > 0.0 ? realText(s.penalty) : "auto"},
  };
}

const char* statusWord(Status status) {
  switch (status) {
    case Status::kLocallyOptimal:
      return "locally optimal";
    case Status::kInfeasible:
      return "infeasible";
    case Status::kUnbounded:
      return "unbounded";
    case Status::kLimit:
      return "limit";
    case Status::kStopped:
      return "stopped";
    case Status::kFeasible:
      return "feasible";
    case Status::kFailed:
      break;
  }
  return "failed";
}

}  // namespace refhost::slp
