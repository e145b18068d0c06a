// coin_stress: random small LPs and MIPs (random_problem.h) through the optimizer library's
// callable interface at its default settings (strong branching, probing, heuristics, no node
// limit), each in a child process of its own, so that an abort, a crash or a search that never
// ends is counted rather than fatal. Each run is checked against what the generator knows:
// a problem built around a feasible point is neither infeasible nor worse than that point, an
// optimum meets its bounds, rows, integrality and sets, and a problem whose columns are all
// bounded is not unbounded.
//
//   coin_stress [--first SEED] [--runs N] [--jobs J] [--stop SECONDS] [--timeout SECONDS]
//               [--slow SECONDS] [--fail-on crashes|all]
//   coin_stress --show SEED     prints the problem of SEED as data and solves it here, with
//                               the library's log on standard error
//   --set ID=VALUE              a parameter of the callable interface by number, for every run
//   --fail-on crashes|all       what makes the exit code 1: a crash or a hang only, or also a
//                               wrong verdict (all, the default)
//
// Prints one line per run that went wrong (seed, class, detail), then a table of outcomes.
// The LP callback asks every run to stop after --stop seconds (10), as a host's time limit
// does; a child that has not returned --timeout seconds (30) after it started has hung: it is
// sent SIGQUIT first, which prints where it was, then killed.
#include <sys/wait.h>

#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "child_pool.h"
#include "random_problem.h"

namespace {

using Clock = std::chrono::steady_clock;

// How a child ends: its exit code.
enum Outcome {
  kSolved = 0,    // a verdict that agrees with what is known
  kRefused = 10,  // the load or the optimization returned an error code
  kWrongInfeasible = 20,
  kWrongUnbounded = 21,
  kOptimumViolates = 22,
  kOptimumWorse = 23,
  kNoSolution = 24,  // an optimal status without a solution
  kStopped = 30,     // stopped by the callback (a search that was still going)
};

Clock::time_point runStarted;
std::vector<std::pair<int, double>> settings;  // --set ID=VALUE
double stopAfter = 10.0;
bool crashesOnly = false;  // --fail-on crashes

int CPX_CALL stopLater(cpx_env*, void*, int, void*) {
  return std::chrono::duration<double>(Clock::now() - runStarted).count() > stopAfter;
}

const char* outcomeName(int code) {
  switch (code) {
    case kSolved:
      return "solved";
    case kRefused:
      return "refused with an error code";
    case kWrongInfeasible:
      return "WRONG: infeasible, with a known point";
    case kWrongUnbounded:
      return "WRONG: unbounded, every column bounded";
    case kOptimumViolates:
      return "WRONG: optimum violates the problem";
    case kOptimumWorse:
      return "WRONG: optimum worse than a known point";
    case kNoSolution:
      return "WRONG: optimal without a solution";
    case kStopped:
      return "stopped by the callback";
    default:
      return "unexpected exit code";
  }
}

// Row i's activity bounds from its sense, right-hand side and range (infinite where open).
std::pair<double, double> rowBounds(const stress::Problem& p, int i) {
  const double rhs = p.rhs[i], range = p.rngval[i];
  const char sense = p.sense[i];
  if (sense == 'R') return range >= 0 ? std::pair(rhs, rhs + range) : std::pair(rhs + range, rhs);
  return {sense == 'G' || sense == 'E' ? rhs : -INFINITY,
          sense == 'L' || sense == 'E' ? rhs : INFINITY};
}

// The statuses a host takes for an optimum (those with infeasibilities included): each must
// hold a point that keeps the problem.
bool optimal(int stat) {
  return stat == CPX_STAT_OPTIMAL || stat == CPX_STAT_OPTIMAL_INFEAS || stat == CPXMIP_OPTIMAL ||
         stat == CPXMIP_OPTIMAL_TOL || stat == CPXMIP_OPTIMAL_INFEAS;
}

// The optimality tolerance (EPOPT, 1e-6 by default): a reduced cost that small counts as zero,
// so an optimum may lie above a better point by that much per unit of distance between them.
constexpr double kOptimalityTolerance = 1e-6;

double objective(const stress::Problem& p, const std::vector<double>& x) {
  double sum = 0.0;
  for (int j = 0; j < p.ncols(); ++j) sum += p.obj[j] * x[j];
  return sum;
}

// The first thing the point `x` violates, or empty. Tolerances are the optimizer's, relative
// to the magnitudes involved.
std::string violation(const stress::Problem& p, const std::vector<double>& x) {
  char text[200];
  for (int j = 0; j < p.ncols(); ++j) {
    const double tol = 1e-5 + 1e-9 * std::fabs(x[j]);
    if ((p.lb[j] > -1e20 && x[j] < p.lb[j] - tol) || (p.ub[j] < 1e20 && x[j] > p.ub[j] + tol)) {
      std::snprintf(text, sizeof text, "column %d at %.17g outside [%g, %g]", j, x[j], p.lb[j],
                    p.ub[j]);
      return text;
    }
    if (p.mip() && p.ctype[j] != 'C' && std::fabs(x[j] - std::round(x[j])) > tol) {
      std::snprintf(text, sizeof text, "integer column %d at %.17g", j, x[j]);
      return text;
    }
  }
  std::vector<double> activity(static_cast<std::size_t>(p.nrows()), 0.0);
  std::vector<double> size(static_cast<std::size_t>(p.nrows()), 1.0);
  for (const stress::Problem::Entry& e : p.entries) {
    activity[e.row] += e.value * x[e.col];
    size[e.row] += std::fabs(e.value * x[e.col]);
  }
  for (int i = 0; i < p.nrows(); ++i) {
    auto [lower, upper] = rowBounds(p, i);
    if (lower <= -1e20) lower = -INFINITY;
    if (upper >= 1e20) upper = INFINITY;
    // Each bound to its own magnitude: a ranged row of right-hand side 9e12 and range -9e12
    // has a lower bound of -14.56, which 1e-3 breaks.
    const double lowerTol = 1e-5 * (size[i] + std::fabs(lower));
    const double upperTol = 1e-5 * (size[i] + std::fabs(upper));
    if (activity[i] < lower - lowerTol || activity[i] > upper + upperTol) {
      std::snprintf(text, sizeof text, "row %d at %.17g outside [%g, %g]", i, activity[i], lower,
                    upper);
      return text;
    }
  }
  for (std::size_t s = 0; s < p.sets.size(); ++s) {
    const stress::Problem::Set& set = p.sets[s];
    std::vector<double> weight;
    for (std::size_t k = 0; k < set.members.size(); ++k) {
      const double v = x[set.members[k]];
      if (std::fabs(v) > 1e-6 * (1.0 + std::fabs(v))) weight.push_back(set.weights[k]);
    }
    bool broken = weight.size() > (set.type == '1' ? 1u : 2u);
    if (!broken && weight.size() == 2) {
      // The two must be adjacent in the order of the weights: no member's weight between.
      const double low = std::fmin(weight[0], weight[1]), high = std::fmax(weight[0], weight[1]);
      for (double w : set.weights) broken = broken || (w > low && w < high);
    }
    if (broken) {
      std::snprintf(text, sizeof text, "set %zu has %zu nonzero members", s, weight.size());
      return text;
    }
  }
  return {};
}

// The known point keeps its rows only as its activities were rounded when the right-hand sides
// were made from them: exactly (in long double) it may lie beyond a row by the rounding of
// terms up to 1e15, and an objective that far from the optimum's can then be better by the
// row's dual price times that distance. Without duals (a MIP) nothing is priced.
double knownPointSlack(const stress::Problem& p, const std::vector<double>& pi) {
  if (pi.empty()) return 0.0;
  std::vector<long double> activity(static_cast<std::size_t>(p.nrows()), 0.0L);
  for (const stress::Problem::Entry& e : p.entries) {
    activity[e.row] += static_cast<long double>(e.value) * p.known[e.col];
  }
  long double slack = 0.0L;
  for (int i = 0; i < p.nrows(); ++i) {
    const auto [lower, upper] = rowBounds(p, i);
    const long double beyond = std::fmax(0.0L, std::fmax(lower - activity[i], activity[i] - upper));
    if (std::isfinite(beyond)) slack += std::fabs(static_cast<long double>(pi[i])) * beyond;
  }
  return static_cast<double>(slack);
}

// One run, in this process: the outcome, and a line saying why in `detail`.
int solveOne(const stress::Problem& p, bool log, std::string* detail) {
  int status = 0;
  cpx_env* env = CPXopenCPLEX(&status);
  if (env == nullptr) {
    *detail = "CPXopenCPLEX failed";
    return kRefused;
  }
  CPXsetintparam(env, CPX_PARAM_DATACHECK, 1);  // as the plug-in sets it
  for (const auto& [id, value] : settings) {
    if (CPXsetdblparam(env, id, value) != 0 && CPXsetintparam(env, id, static_cast<int>(value))) {
      *detail = "parameter " + std::to_string(id) + " refused";
      return kRefused;
    }
  }
  if (log) {
    cpx_channel *results, *warning, *error, *logChannel;
    CPXgetchannels(env, &results, &warning, &error, &logChannel);
    const cpx_msgfunc print = [](void*, const char* text) { std::fputs(text, stderr); };
    for (cpx_channel* c : {results, warning, error, logChannel}) {
      CPXaddfuncdest(env, c, nullptr, print);
    }
  }
  runStarted = Clock::now();
  CPXsetlpcallbackfunc(env, stopLater, nullptr);
  cpx_lp* lp = CPXcreateprob(env, &status, "stress");
  int code = stress::load(env, lp, p);
  const bool mip = p.mip() || !p.sets.empty();
  if (code == 0) code = mip ? CPXmipopt(env, lp) : CPXlpopt(env, lp);
  char buffer[1024] = "";
  if (code != 0) {
    const char* text = CPXgeterrorstring(env, code, buffer);
    *detail = "error " + std::to_string(code) + ": " + (text ? text : "no text");
    while (!detail->empty() && detail->back() == '\n') detail->pop_back();
    return kRefused;
  }
  const int stat = CPXgetstat(env, lp);
  std::vector<double> x(static_cast<std::size_t>(p.ncols()));
  // An LP's duals price the known point's own rounding (see knownPointSlack).
  std::vector<double> pi(mip ? 0 : static_cast<std::size_t>(p.nrows()) + 1, 0.0);
  double objval = 0.0;
  const bool hasSolution = CPXsolution(env, lp, nullptr, &objval, x.data(),
                                       mip ? nullptr : pi.data(), nullptr, nullptr) == 0;
  CPXfreeprob(env, &lp);
  CPXcloseCPLEX(&env);
  if (log && hasSolution) {
    std::fprintf(stderr, "x =");
    for (double v : x) std::fprintf(stderr, " %.17g", v);
    std::fprintf(stderr, "\n");
  }

  *detail = "status " + std::to_string(stat);
  const bool known = !p.known.empty();
  // The known point counts where it satisfies the problem as loaded: a row's bounds formed from
  // huge numbers can lose it in their rounding.
  if (known && (stat == CPX_STAT_INFEASIBLE || stat == CPXMIP_INFEASIBLE) &&
      violation(p, p.known).empty()) {
    return kWrongInfeasible;
  }
  bool bounded = true;
  for (int j = 0; j < p.ncols(); ++j) bounded = bounded && p.lb[j] > -1e20 && p.ub[j] < 1e20;
  if (bounded && (stat == CPX_STAT_UNBOUNDED || stat == CPXMIP_UNBOUNDED)) return kWrongUnbounded;
  if (stat == CPX_STAT_ABORT_USER || stat == CPXMIP_ABORT_FEAS || stat == CPXMIP_ABORT_INFEAS) {
    return kStopped;
  }
  if (!optimal(stat)) return kSolved;
  if (!hasSolution) return kNoSolution;
  const std::string broken = violation(p, x);
  if (!broken.empty()) {
    *detail += ": " + broken;
    return kOptimumViolates;
  }
  if (known) {
    const double best = objective(p, p.known), got = objective(p, x);
    double size = 1.0, distance = 0.0;
    for (int j = 0; j < p.ncols(); ++j) {
      size += std::fabs(p.obj[j] * x[j]);
      distance += std::fabs(x[j] - p.known[j]);
    }
    // The relative gap (EPGAP), rounding of the objective's terms, and the optimality
    // tolerance over the distance to the known point.
    const double tol = 1e-4 * std::fmax(std::fabs(best), std::fabs(got)) + 1e-6 * size +
                       kOptimalityTolerance * distance + knownPointSlack(p, pi);
    if (p.objsense * (got - best) > tol) {
      char text[120];
      std::snprintf(text, sizeof text, ": objective %.17g, the known point's %.17g", got, best);
      *detail += text;
      return kOptimumWorse;
    }
  }
  return kSolved;
}

// What a dead child's stack says about where it stopped: the assertion, else the first frame
// inside COIN.
std::string crashPlace(const std::string& text) {
  if (text.find("Fatal glibc error") != std::string::npos) return "heap corrupted";
  const std::size_t assertion = text.find("Assertion");
  if (assertion != std::string::npos) {
    const std::size_t begin = text.rfind('\n', assertion);
    const std::size_t end = text.find('\n', assertion);
    return text.substr(begin == std::string::npos ? 0 : begin + 1,
                       end == std::string::npos ? std::string::npos : end - begin - 1);
  }
  for (const char* lib : {"libCbc", "libCgl", "libClp", "libOsi", "libCoin"}) {
    const std::size_t at = text.find(lib);
    if (at == std::string::npos) continue;
    const std::size_t begin = text.rfind('\n', at);
    const std::size_t end = text.find('\n', at);
    return text.substr(begin + 1, end - begin - 1);
  }
  return "no COIN frame";
}

struct Tally {
  std::map<std::string, int> classes;           // outcome or crash class -> runs
  std::map<std::string, std::string> examples;  // class -> first seeds
  std::vector<double> seconds;
  // feature -> runs, and of those the wrong, crashed and hung ones
  std::map<std::string, std::array<int, 4>> byFeature;
};

void record(Tally* t, const std::string& what, std::uint64_t seed) {
  if (t->classes[what]++ < 5) t->examples[what] += " " + std::to_string(seed);
}

void finish(const stress::ChildEnd& c, Tally* t, double slow) {
  const double seconds = c.seconds;
  const int status = c.status;
  t->seconds.push_back(seconds);
  std::string line = c.text.substr(0, c.text.find('\n'));
  std::string what;
  if (c.hung) {
    what = "HANG: " + crashPlace(c.text);
  } else if (WIFSIGNALED(status)) {
    what = std::string("CRASH (") + strsignal(WTERMSIG(status)) + "): " + crashPlace(c.text);
  } else {
    what = outcomeName(WEXITSTATUS(status));
    if (WEXITSTATUS(status) == kSolved && seconds > slow) what = "solved, but slow";
  }
  record(t, what, c.seed);
  const int kind = what.compare(0, 5, "WRONG") == 0   ? 1
                   : what.compare(0, 5, "CRASH") == 0 ? 2
                   : what.compare(0, 4, "HANG") == 0  ? 3
                                                      : 0;
  std::vector<std::string> features = stress::randomProblem(c.seed).features;
  features.push_back("all");
  for (const std::string& f : features) {
    std::array<int, 4>& counts = t->byFeature[f];
    ++counts[0];
    if (kind != 0) ++counts[kind];
  }
  if (what != outcomeName(kSolved) && what != outcomeName(kRefused) &&
      what != outcomeName(kStopped)) {
    std::printf("seed %llu: %s (%.1f s) %s\n", static_cast<unsigned long long>(c.seed),
                what.c_str(), seconds, line.c_str());
    std::fflush(stdout);
  }
}

int run(std::uint64_t first, int runs, int jobs, double timeout, double slow) {
  Tally tally;
  stress::runInChildren(
      first, runs, jobs, timeout,
      [](std::uint64_t seed) {
        std::string detail;
        const int outcome = solveOne(stress::randomProblem(seed), false, &detail);
        std::printf("%s\n", detail.c_str());
        return outcome;
      },
      [&](const stress::ChildEnd& end) { finish(end, &tally, slow); });
  double total = 0.0, longest = 0.0;
  for (double s : tally.seconds) total += s, longest = std::fmax(longest, s);
  std::printf("\n%d runs from seed %llu, %.1f s of runs, longest %.1f s (timeout %.0f s)\n", runs,
              static_cast<unsigned long long>(first), total, longest, timeout);
  std::printf("| runs | share | outcome | first seeds |\n|---:|---:|---|---|\n");
  int bad = 0;
  for (const auto& [what, count] : tally.classes) {
    std::printf("| %d | %.3f%% | %s |%s |\n", count, 100.0 * count / runs, what.c_str(),
                tally.examples[what].c_str());
    if ((what.compare(0, 5, "WRONG") == 0 && !crashesOnly) || what.compare(0, 5, "CRASH") == 0 ||
        what.compare(0, 4, "HANG") == 0) {
      bad += count;
    }
  }
  std::printf("\n| problems with | runs | wrong | crashed | hung |\n|---|---:|---:|---:|---:|\n");
  for (const auto& [feature, counts] : tally.byFeature) {
    std::printf("| %s | %d | %d | %d | %d |\n", feature.c_str(), counts[0], counts[1], counts[2],
                counts[3]);
  }
  return bad == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  std::uint64_t first = 1;
  int runs = 1000, jobs = 4;
  double timeout = 30.0, slow = 10.0;
  for (int k = 1; k < argc; ++k) {
    const std::string arg = argv[k];
    const char* value = k + 1 < argc ? argv[k + 1] : nullptr;
    if (value == nullptr) {
      std::fprintf(stderr, "coin_stress: %s needs a value\n", arg.c_str());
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
    } else if (arg == "--set") {
      const char* equals = std::strchr(value, '=');
      if (equals == nullptr) {
        std::fprintf(stderr, "coin_stress: --set needs ID=VALUE\n");
        return 2;
      }
      settings.emplace_back(std::atoi(value), std::atof(equals + 1));
    } else if (arg == "--stop") {
      stopAfter = std::atof(value);
    } else if (arg == "--fail-on") {
      if (std::strcmp(value, "crashes") != 0 && std::strcmp(value, "all") != 0) {
        std::fprintf(stderr, "coin_stress: --fail-on takes crashes or all\n");
        return 2;
      }
      crashesOnly = std::strcmp(value, "crashes") == 0;
    } else if (arg == "--slow") {
      slow = std::atof(value);
    } else if (arg == "--show") {
      const stress::Problem p = stress::randomProblem(std::strtoull(value, nullptr, 10));
      std::printf("%s", stress::describe(p).c_str());
      std::fflush(stdout);
      std::string detail;
      const int outcome = solveOne(p, true, &detail);
      std::printf("%s: %s\n", outcomeName(outcome), detail.c_str());
      return outcome == kSolved || outcome == kRefused || outcome == kStopped ? 0 : 1;
    } else {
      std::fprintf(stderr, "coin_stress: unknown option %s\n", arg.c_str());
      return 2;
    }
  }
  return run(first, runs, jobs, timeout, slow);
}
