// slp_stress: random small nonlinear models (random_nl.h) through the nonlinear driver of
// vexlin-host, each run in a child process of its own, each ending judged against what the
// generator knows and what an independent solver (nl_oracle.h) finds:
//
//   locally optimal   the point must satisfy the model, its objective must be the one reported,
//                     no point within 1% of it (in each variable's scale, integers fixed) may
//                     be better by a first-order amount, and on a convex model the objective
//                     must be the oracle's global optimum; an unbounded model has no local
//                     optimum at all;
//   infeasible        wrong on a convex model, on one that starts at its known point, and
//                     whenever the bounds are the reason (they admit the known point);
//   unbounded         wrong unless the model was built unbounded;
//   a crash, a hang past the time budget, or a file the host refuses.
//
//   slp_stress [--first SEED] [--runs N] [--jobs J] [--timeout SECONDS] [--host PATH]
//              [--keep DIR] [-- HOST-OPTION...]
//   slp_stress --show SEED [--keep DIR] [-- HOST-OPTION...]
//                      writes the model of SEED, prints what is known of it and runs the host
//                      on it with its progress lines
//   slp_stress --gjh N [--first SEED]
//                      checks the first N models' files with gjh_asl_json: the objective, the
//                      rows and their gradients at the known point against this tool's own
//                      evaluation
//
// Prints one line per run that went wrong, then the endings by class and family, and by what
// the models contain; the exit code is 1 when any run went wrong, crashed or hung.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "child_pool.h"
#include "nl_oracle.h"
#include "random_nl.h"

namespace {

namespace fs = std::filesystem;
using stress::Family;
using stress::NlModel;

std::string hostBinary = VEXLIN_HOST_BINARY;
std::vector<std::string> hostOptions;  // after --
fs::path workRoot;                     // where each run's folder goes
bool keepFiles = false;

std::string readFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void writeFile(const fs::path& p, const std::string& text) {
  std::ofstream out(p, std::ios::binary);
  out << text;
}

// The text of a JSON field at the top level of the host's result file ("status": "limit").
std::string jsonField(const std::string& json, const std::string& name) {
  const std::size_t at = json.find("\"" + name + "\": ");
  if (at == std::string::npos) return {};
  std::size_t begin = at + name.size() + 4;
  if (json[begin] == '"') {
    const std::size_t end = json.find('"', begin + 1);
    return json.substr(begin + 1, end - begin - 1);
  }
  const std::size_t end = json.find_first_of(",\n}", begin);
  return json.substr(begin, end - begin);
}

// The variables' values of the host's solution file, in the model's order.
std::vector<double> solutionValues(const std::string& csv) {
  std::vector<double> x;
  std::istringstream in(csv);
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("variable,", 0) != 0) continue;
    const std::size_t a = line.find(',', 9);
    x.push_back(std::strtod(line.c_str() + a + 1, nullptr));
  }
  return x;
}

struct HostRun {
  int status = 0;  // waitpid's
  std::string word, reason;
  double objective = NAN;
  std::vector<double> x;  // after a locally optimal end
};

HostRun runHost(const fs::path& dir, const fs::path& model, bool show) {
  std::vector<std::string> args = {hostBinary,
                                   "--logdir",
                                   (dir / "logs").string(),
                                   "--result",
                                   (dir / "result.json").string(),
                                   "--solution",
                                   (dir / "solution.csv").string()};
  if (!show) args.push_back("-q");
  args.insert(args.end(), hostOptions.begin(), hostOptions.end());
  args.push_back(model.string());
  HostRun r;
  std::fflush(stdout);
  const pid_t pid = fork();
  if (pid == 0) {
    if (!show) {
      const std::string out = (dir / "host.txt").string();
      if (!std::freopen(out.c_str(), "w", stdout) || dup2(1, 2) < 0) _exit(120);
    }
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(121);
  }
  waitpid(pid, &r.status, 0);
  const std::string json = readFile(dir / "result.json");
  r.word = jsonField(json, "status");
  r.reason = jsonField(json, "reason");
  const std::string objective = jsonField(json, "objective");
  if (!objective.empty() && objective != "null") r.objective = std::strtod(objective.c_str(), 0);
  r.x = solutionValues(readFile(dir / "solution.csv"));
  return r;
}

double objectiveAt(const NlModel& m, const std::vector<double>& x) {
  double f = NAN;
  if (!stress::evaluate(m, m.objective, x, &f, nullptr)) return NAN;
  return f;
}

// How much better than `x` (in the model's sense) the oracle finds a point within `radius` of
// it in each variable's scale, the integers fixed; 0 when it finds none.
double gainNearby(const NlModel& m, const std::vector<double>& x, double radius) {
  std::vector<double> lo = m.lower, hi = m.upper;
  for (std::size_t j = 0; j < x.size(); ++j) {
    const double step = radius * std::fmax(1.0, std::fabs(x[j]));
    lo[j] = std::fmax(lo[j], x[j] - step);
    hi[j] = std::fmin(hi[j], x[j] + step);
  }
  const stress::OracleResult o = stress::oracleSolve(m, x, lo, hi);
  if (!o.feasible) return 0.0;
  const double gain = (m.maximize ? -1.0 : 1.0) * (objectiveAt(m, x) - o.objective);
  return std::fmax(gain, 0.0);
}

// The best feasible point the oracle finds from the known point and from `also` (when given).
stress::OracleResult bestOracle(const NlModel& m, const std::vector<double>& also) {
  stress::OracleResult best = stress::oracleSolve(m, m.known);
  if (!also.empty()) {
    stress::OracleResult other = stress::oracleSolve(m, also);
    const double sign = m.maximize ? -1.0 : 1.0;
    if (other.feasible && (!best.feasible || sign * other.objective < sign * best.objective)) {
      best = other;
    }
  }
  return best;
}

std::string number(double v) {
  char text[40];
  std::snprintf(text, sizeof text, "%.10g", v);
  return text;
}

// The class of a locally optimal ending, and why in `detail`.
std::string judgeOptimum(const NlModel& m, const HostRun& r, std::string* detail) {
  if (r.x.size() != static_cast<std::size_t>(m.n)) return "WRONG: locally optimal, no solution";
  const double v = stress::violation(m, r.x);
  if (!(v <= 1.5e-6)) {
    *detail = "violation " + number(v);
    return "WRONG optimal: the point violates the model";
  }
  const double f = objectiveAt(m, r.x);
  if (!(std::fabs(f - r.objective) <= 1e-6 * std::fmax(1.0, std::fabs(f)))) {
    *detail = "reported " + number(r.objective) + ", at the point " + number(f);
    return "WRONG optimal: objective misreported";
  }
  if (m.family == Family::kUnbounded) return "WRONG optimal: the model is unbounded";
  const double tol = 1e-6 * std::fmax(1.0, std::fabs(f));
  if (m.family == Family::kConvex) {
    const stress::OracleResult o = bestOracle(m, r.x);
    if (!o.feasible) return "right: locally optimal (the oracle found no point)";
    const double worse = (m.maximize ? -1.0 : 1.0) * (f - o.objective);
    *detail = "objective " + number(f) + ", the oracle's " + number(o.objective);
    if (worse > 1e-5 * std::fmax(1.0, std::fabs(o.objective))) {
      return "WORSE than the oracle on a convex model";
    }
    return "right: locally optimal";
  }
  const double wide = gainNearby(m, r.x, 1e-2);
  if (wide <= tol) return "right: locally optimal";
  const double narrow = gainNearby(m, r.x, 1e-3);
  *detail = "within 1%: " + number(wide) + " better, within 0.1%: " + number(narrow);
  // A first-order descent gains a tenth as much in a tenth of the box, a second-order one (a
  // saddle or a maximum) a hundredth.
  if (narrow > wide / 30.0) return "WRONG optimal: not stationary (better points nearby)";
  return "saddle: stationary, better points nearby";
}

std::string judge(const NlModel& m, const HostRun& r, std::string* detail) {
  if (WIFSIGNALED(r.status)) {
    return std::string("CRASH (") + strsignal(WTERMSIG(r.status)) + ")";
  }
  const int code = WEXITSTATUS(r.status);
  *detail = r.reason.empty() || r.reason == "null" ? "" : r.reason;
  if (code == 2) return "WRONG: the host refused the file";
  if (code != 0 && code != 1 && code != 3) return "unexpected exit code " + std::to_string(code);
  const std::string& w = r.word;
  if (w == "locally optimal") return judgeOptimum(m, r, detail);
  if (w == "infeasible") {
    if (r.reason.find("bounds") != std::string::npos) return "WRONG infeasible: bounds";
    if (m.family == Family::kConvex) return "WRONG infeasible: a convex model";
    if (m.startIsKnown) return "WRONG infeasible: started at a feasible point";
    return "infeasible, started at an infeasible point";
  }
  if (w == "unbounded") {
    return m.family == Family::kUnbounded ? "right: unbounded" : "WRONG unbounded";
  }
  if (w.empty()) return "WRONG: no result file";
  return w + (r.reason.empty() || r.reason == "null" ? "" : " (" + r.reason + ")");
}

std::string classify(std::uint64_t seed, bool show, std::string* detail) {
  const NlModel m = stress::randomNlModel(seed);
  const fs::path dir = workRoot / std::to_string(seed);
  fs::create_directories(dir / "logs");
  const fs::path file = dir / ("random" + std::to_string(seed) + ".nl");
  writeFile(file, stress::nlText(m, "random model of seed " + std::to_string(seed) + ", " +
                                        stress::familyName(m.family)));
  if (show) {
    std::printf("model %s (%s", file.c_str(), stress::familyName(m.family));
    for (const std::string& f : m.features) std::printf(", %s", f.c_str());
    std::printf(")\nknown point:");
    for (double v : m.known) std::printf(" %.10g", v);
    std::printf("\nobjective there %.10g\n", objectiveAt(m, m.known));
    if (m.family == Family::kConvex) {
      const stress::OracleResult o = bestOracle(m, {});
      std::printf("oracle: %s (%s, violation %.3g), objective %.10g, x =",
                  o.feasible ? "feasible" : "no point", o.status.c_str(), stress::violation(m, o.x),
                  o.objective);
      for (double v : o.x) std::printf(" %.10g", v);
      std::printf("\n");
    }
  }
  const HostRun r = runHost(dir, file, show);
  const std::string what = judge(m, r, detail);
  if (!keepFiles) fs::remove_all(dir);
  return what;
}

struct Tally {
  std::map<std::string, std::array<int, 3>> classes;    // class -> runs by family
  std::map<std::string, std::string> seeds;             // class -> first seeds
  std::map<std::string, std::array<int, 2>> byFeature;  // runs, wrong ones
  int runs = 0;
  double seconds = 0.0, longest = 0.0;
};

bool wrong(const std::string& what) {
  return what.rfind("WRONG", 0) == 0 || what.rfind("WORSE", 0) == 0 ||
         what.rfind("CRASH", 0) == 0 || what.rfind("HANG", 0) == 0 || what.rfind("TOOL", 0) == 0 ||
         what.rfind("unexpected", 0) == 0;
}

void record(Tally* t, const stress::ChildEnd& end) {
  const NlModel m = stress::randomNlModel(end.seed);
  std::string what = end.text.substr(0, end.text.find('\n'));
  std::string detail;
  const std::size_t tab = what.find('\t');
  if (tab != std::string::npos) detail = what.substr(tab + 1), what.resize(tab);
  if (end.hung) {
    what = "HANG past the time budget";
  } else if (WIFSIGNALED(end.status) || WEXITSTATUS(end.status) != 0 || what.empty()) {
    what = "TOOL failed (the stress child itself)";
    detail = end.text.substr(0, 200);
  }
  ++t->runs;
  t->seconds += end.seconds;
  t->longest = std::fmax(t->longest, end.seconds);
  std::array<int, 3>& counts = t->classes[what];
  ++counts[static_cast<int>(m.family)];
  std::string& seeds = t->seeds[what];
  if (std::count(seeds.begin(), seeds.end(), ' ') < 8) seeds += " " + std::to_string(end.seed);
  std::vector<std::string> features = m.features;
  features.push_back(std::string("family ") + stress::familyName(m.family));
  for (const std::string& f : features) {
    ++t->byFeature[f][0];
    if (wrong(what)) ++t->byFeature[f][1];
  }
  if (wrong(what)) {
    std::printf("seed %llu (%s): %s (%.1f s) %s\n", static_cast<unsigned long long>(end.seed),
                stress::familyName(m.family), what.c_str(), end.seconds, detail.c_str());
    std::fflush(stdout);
  }
}

int report(const Tally& t, std::uint64_t first) {
  std::printf("\n%d runs from seed %llu, %.1f s of runs, longest %.1f s\n", t.runs,
              static_cast<unsigned long long>(first), t.seconds, t.longest);
  std::printf(
      "| ending | general | convex | unbounded | first seeds |\n|---|---:|---:|---:|---|\n");
  int bad = 0;
  for (const auto& [what, counts] : t.classes) {
    std::printf("| %s | %d | %d | %d |%s |\n", what.c_str(), counts[0], counts[1], counts[2],
                t.seeds.at(what).c_str());
    if (wrong(what)) bad += counts[0] + counts[1] + counts[2];
  }
  std::printf("\n| models with | runs | wrong |\n|---|---:|---:|\n");
  for (const auto& [feature, counts] : t.byFeature) {
    std::printf("| %s | %d | %d |\n", feature.c_str(), counts[0], counts[1]);
  }
  return bad == 0 ? 0 : 1;
}

// The entries of a JSON object {"key": number, ...} that starts after `name` in `json`.
std::map<std::string, double> jsonObject(const std::string& json, const std::string& name) {
  std::map<std::string, double> out;
  std::size_t at = json.find("\"" + name + "\": {");
  if (at == std::string::npos) return out;
  const std::size_t end = json.find('}', at);
  at = json.find('{', at) + 1;
  while (true) {
    const std::size_t key = json.find('"', at);
    if (key == std::string::npos || key > end) break;
    const std::size_t close = json.find('"', key + 1);
    const std::size_t colon = json.find(':', close);
    out[json.substr(key + 1, close - key - 1)] = std::strtod(json.c_str() + colon + 1, nullptr);
    at = json.find_first_of(",}", colon);
  }
  return out;
}

bool close(double a, double b) { return std::fabs(a - b) <= 1e-9 * (1.0 + std::fabs(a)); }

// The files of `count` models from `first`, at their known points, read by gjh_asl_json.
int checkWithGjh(std::uint64_t first, int count) {
  int bad = 0;
  fs::create_directories(workRoot);
  for (std::uint64_t seed = first; seed < first + std::uint64_t(count); ++seed) {
    NlModel m = stress::randomNlModel(seed);
    m.start = m.known;
    const fs::path stub = workRoot / ("g" + std::to_string(seed));
    writeFile(stub.string() + ".nl", stress::nlText(m, "gjh check"));
    const std::string command = "cd '" + workRoot.string() + "' && gjh_asl_json " +
                                stub.filename().string() + " -AMPL >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0 && !fs::exists(stub.string() + ".json")) {
      std::printf("seed %llu: gjh_asl_json did not read the file\n", (unsigned long long)seed);
      ++bad;
      continue;
    }
    const std::string json = readFile(stub.string() + ".json");
    std::vector<std::string> faults;
    double f = 0.0;
    std::vector<double> g;
    if (!stress::evaluate(m, m.objective, m.known, &f, &g) ||
        !(stress::violation(m, m.known) <= 1e-9)) {
      std::printf("seed %llu: the known point is outside the model\n", (unsigned long long)seed);
      ++bad;
      continue;
    }
    const std::size_t value = json.find("\"value\": ");
    const double theirs =
        value == std::string::npos ? NAN : std::strtod(json.c_str() + value + 9, 0);
    if (!close(f, theirs)) faults.push_back("objective " + number(f) + " vs " + number(theirs));
    const std::map<std::string, double> grad = jsonObject(json, "gradient");
    for (int j = 0; j < m.n; ++j) {
      const auto it = grad.find(std::to_string(j));
      const double t = it == grad.end() ? 0.0 : it->second;
      if (!close(g[std::size_t(j)], t)) faults.push_back("objective gradient " + std::to_string(j));
    }
    const std::map<std::string, double> rows = jsonObject(json, "constraints");
    const std::map<std::string, double> jac = jsonObject(json, "constraints' jacobian");
    for (int i = 0; i < m.m(); ++i) {
      double v = 0.0;
      std::vector<double> gi;
      stress::evaluate(m, m.rows[std::size_t(i)], m.known, &v, &gi);
      const auto it = rows.find(std::to_string(i));
      if (it == rows.end() || !close(v, it->second)) faults.push_back("row " + std::to_string(i));
      for (int j = 0; j < m.n; ++j) {
        const auto e = jac.find(std::to_string(i) + "_" + std::to_string(j));
        if (!close(gi[std::size_t(j)], e == jac.end() ? 0.0 : e->second)) {
          faults.push_back("row " + std::to_string(i) + " gradient " + std::to_string(j));
        }
      }
    }
    if (!faults.empty()) {
      ++bad;
      std::printf("seed %llu: %s\n", (unsigned long long)seed, faults.front().c_str());
    }
    for (const char* ext : {".nl", ".json", ".sol"}) fs::remove(stub.string() + ext);
  }
  std::printf("gjh_asl_json: %d of %d files agree at their known points\n", count - bad, count);
  return bad == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  std::uint64_t first = 1;
  int runs = 1000, jobs = 4, gjh = 0;
  double timeout = 60.0;
  long long show = -1;
  std::string keep;
  for (int k = 1; k < argc; ++k) {
    const std::string arg = argv[k];
    if (arg == "--") {
      hostOptions.assign(argv + k + 1, argv + argc);
      break;
    }
    const char* value = k + 1 < argc ? argv[k + 1] : nullptr;
    if (value == nullptr) {
      std::fprintf(stderr, "slp_stress: %s needs a value\n", arg.c_str());
      return 2;
    }
    ++k;
    if (arg == "--first") {
      first = std::strtoull(value, nullptr, 10);
    } else if (arg == "--runs") {
      runs = std::atoi(value);
    } else if (arg == "--jobs") {
      jobs = std::max(1, std::atoi(value));
    } else if (arg == "--timeout") {
      timeout = std::atof(value);
    } else if (arg == "--host") {
      hostBinary = value;
    } else if (arg == "--keep") {
      keep = value;
    } else if (arg == "--show") {
      show = std::atoll(value);
    } else if (arg == "--gjh") {
      gjh = std::atoi(value);
    } else {
      std::fprintf(stderr, "slp_stress: unknown option %s\n", arg.c_str());
      return 2;
    }
  }
  keepFiles = !keep.empty() || show >= 0;
  workRoot = !keep.empty() ? fs::path(keep)
                           : fs::temp_directory_path() / ("slp_stress." + std::to_string(getpid()));
  if (gjh > 0) {
    const int code = checkWithGjh(first, gjh);
    if (keep.empty()) fs::remove_all(workRoot);
    return code;
  }
  if (show >= 0) {
    std::string detail;
    const std::string what = classify(std::uint64_t(show), true, &detail);
    std::printf("%s %s\n", what.c_str(), detail.c_str());
    return wrong(what) ? 1 : 0;
  }
  Tally tally;
  stress::runInChildren(
      first, runs, jobs, timeout,
      [](std::uint64_t seed) {
        std::string detail;
        const std::string what = classify(seed, false, &detail);
        std::printf("%s\t%s\n", what.c_str(), detail.c_str());
        return 0;
      },
      [&](const stress::ChildEnd& end) { record(&tally, end); });
  if (keep.empty()) fs::remove_all(workRoot);
  return report(tally, first);
}
