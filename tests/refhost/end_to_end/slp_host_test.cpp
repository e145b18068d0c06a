// Nonlinear models solved by successive linear programming through the real plug-in: the
// bundled examples with vexlin-host (progress, result file, chart, solution, warm start, the
// endings a user meets), and vexlin as AMPL's solver (the .sol file against the one the AMPL
// solver library writes itself, options from the environment and the command line).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "host_process.h"
#include "nl_support.h"
#include "readers/nl_reader.h"

namespace {

std::string example(const std::string& name) { return e2e::examplesDir() + "/" + name; }

std::vector<std::string> withPlugin(std::vector<std::string> args) {
  args.insert(args.begin(), {"--plugin", e2e::pluginPath()});
  return args;
}

int count(const std::string& text, const std::string& what) {
  int n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// Lines of the progress table: start and major iteration first, the time last.
int progressLines(const std::string& out) {
  std::istringstream in(out);
  std::string line;
  int n = 0;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    int start = 0, major = 0;
    n += (words >> start >> major) && line.size() > 1 && line.back() == 's' ? 1 : 0;
  }
  return n;
}

TEST(SlpHost, ExamplesReachTheirPublishedOptima) {
  struct Case {
    const char* file;
    double optimum;
  } cases[] = {{"haverly1.nl", -400.0}, {"hs71.nl", 17.0140173}, {"synthesis1.nl", 6.0097589}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string dir = e2e::freshDir(c.file);
    const e2e::Run r =
        e2e::run(withPlugin({"--logdir", "logs", "--result", "r.json", example(c.file)}), dir);
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("Result: locally optimal, objective "), std::string::npos) << r.out;
    const std::string json = e2e::readFile(dir + "/r.json");
    EXPECT_EQ(e2e::jsonString(json, "status"), "locally optimal");
    double objective = 0, violation = 1, kkt = 1, majors = 0;
    ASSERT_TRUE(e2e::jsonNumber(json, "objective", objective)) << json;
    EXPECT_NEAR(objective, c.optimum, 1e-6 * std::fabs(c.optimum));
    ASSERT_TRUE(e2e::jsonNumber(json, "max_violation", violation));
    EXPECT_LE(violation, 1e-6);
    ASSERT_TRUE(e2e::jsonNumber(json, "kkt_residual", kkt));
    EXPECT_LE(kkt, 1e-6);
    ASSERT_TRUE(e2e::jsonNumber(json, "major_iterations", majors));
    // One progress line and one history entry per major iteration.
    EXPECT_EQ(count(json, "\"major\": "), static_cast<int>(majors));
    EXPECT_EQ(progressLines(r.out), static_cast<int>(majors)) << r.out;
  }
}

TEST(SlpHost, WritesTheChartAndTheSolution) {
  const std::string dir = e2e::freshDir("haverly1");
  const e2e::Run r = e2e::run(withPlugin({"-q", "--logdir", "logs", "--plot", "chart.svg",
                                          "--solution", "s.csv", example("haverly1.nl")}),
                              dir);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, "");
  const std::string svg = e2e::readFile(dir + "/chart.svg");
  EXPECT_EQ(svg.rfind("<?xml", 0), 0u);
  for (const char* id : {"id=\"objective\"", "id=\"violation\"", "id=\"kkt\""}) {
    EXPECT_EQ(count(svg, id), 1) << id;
  }
  // The names of haverly1.col and .row; B and C, 100 each, go to Y through the pool.
  const std::string csv = e2e::readFile(dir + "/s.csv");
  EXPECT_EQ(count(csv, "\n"), 1 + 7 + 6) << csv;
  EXPECT_NE(csv.find("variable,fB,"), std::string::npos) << csv;
  EXPECT_NE(csv.find("equation,quality,"), std::string::npos) << csv;
}

// An option for the other kind of model is not dropped in silence.
TEST(SlpHost, SaysWhenAnOptionDoesNotApplyToTheModel) {
  const std::string dir = e2e::freshDir("options");
  const e2e::Run linear = e2e::run(
      withPlugin({"-q", "--logdir", "logs", "--plot", "chart.svg", example("production.mps")}),
      dir);
  EXPECT_EQ(linear.exitCode, 0) << linear.err;
  EXPECT_NE(linear.err.find("warning: --plot charts the run of a nonlinear model"),
            std::string::npos)
      << linear.err;
  EXPECT_FALSE(std::filesystem::exists(dir + "/chart.svg"));
  const e2e::Run nonlinear = e2e::run(withPlugin({"-q", "--logdir", "logs", "--starts", "1",
                                                  "--major-iterations", "3", example("hs71.nl")}),
                                      dir);
  EXPECT_EQ(nonlinear.exitCode, 0) << nonlinear.err;
  EXPECT_NE(nonlinear.err.find("warning: --major-iterations repeats a linear model's solve"),
            std::string::npos)
      << nonlinear.err;
}

// Under its short name the program's messages name it so, not vexlin-host.
TEST(SlpHost, TheShortNameIsTheNameItsMessagesGive) {
  const std::string dir = e2e::freshDir("short name");
  const e2e::Run missing = e2e::runProgram(e2e::solverPath(), {"no-such-model.nl"}, dir);
  EXPECT_EQ(missing.exitCode, 2);
  EXPECT_EQ(missing.err.rfind("vexlin: error: cannot open no-such-model.nl", 0), 0u) << missing.err;
  const e2e::Run bad = e2e::runProgram(e2e::solverPath(), {"--max-major", "0", "m.nl"}, dir);
  EXPECT_NE(bad.err.find("(vexlin --help shows the usage)"), std::string::npos) << bad.err;
}

TEST(SlpHost, StartsEachSubproblemFromTheLastBasisUnlessTold) {
  for (const char* warm : {"", "0"}) {
    SCOPED_TRACE(warm);
    const std::string dir = e2e::freshDir(std::string("warm") + warm);
    std::vector<std::string> args = {"-q", "--logdir", "logs", "--starts", "1"};
    if (warm[0] != '\0') args.insert(args.end(), {"--param", std::string("WSTART=") + warm});
    args.push_back(example("hs71.nl"));
    ASSERT_EQ(e2e::run(withPlugin(args), dir).exitCode, 0);
    const std::string log = e2e::readFile(dir + "/logs/cplex.log");
    EXPECT_EQ(count(log, "from a starting basis") > 0, warm[0] == '\0') << log;
  }
}

// far_equation.nl: x² = 1 from x = 0.1; with the first radius of 1 no step satisfies the
// linearization 0.01 + 0.2 d = 1, and without elastic variables the subproblem is infeasible.
std::string testModel(const std::string& name) {
  return std::string(VEXLIN_TEST_MODELS_DIR) + "/" + name + ".nl";
}

TEST(SlpHost, AnInfeasibleLinearizationEndsTheRunWithItsReport) {
  const std::string dir = e2e::freshDir("far");
  std::filesystem::copy_file(testModel("far_equation"), dir + "/far.nl");
  const e2e::Run r = e2e::run(withPlugin({"--logdir", "logs", "--result", "r.json", "--elastic",
                                          "0", "--starts", "1", "--solution", "s.csv", "far.nl"}),
                              dir);
  EXPECT_EQ(r.exitCode, 1) << r.out << r.err;
  EXPECT_NE(r.out.find("Result: failed (linearization)"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("infeasible or unbounded (elastic variables are off)"), std::string::npos);
  EXPECT_NE(r.err.find("report on the subproblem: logs/lpsolver.inf"), std::string::npos) << r.err;
  EXPECT_TRUE(std::filesystem::exists(dir + "/logs/lpsolver.inf"));
  EXPECT_FALSE(std::filesystem::exists(dir + "/s.csv"));
  const std::string json = e2e::readFile(dir + "/r.json");
  EXPECT_EQ(e2e::jsonString(json, "status"), "failed");
  EXPECT_EQ(e2e::jsonString(json, "reason"), "linearization");
  // With them (the default) the nearer root is found.
  const e2e::Run elastic =
      e2e::run(withPlugin({"-q", "--logdir", "logs", "--starts", "1", "far.nl"}), dir);
  EXPECT_EQ(elastic.exitCode, 0) << elastic.err;
}

// First-order points that are none, from one start: the saddle on the plane that the first
// step reaches, the product of binaries at 0 (whose gradients vanish there), and a point
// within the tolerance of a bound that the objective still falls towards by more than it
// (sqrt_edge's steps onto x = 0, where sqrt has no slope, are rejected, and the run ended at
// x = 7.6e-7, its objective 1.9e-5 above the optimum 0). Each ends at its model's optimum
// instead.
TEST(SlpHost, FirstOrderPointsThatAreNoOptimaDoNotEndTheRun) {
  struct Case {
    const char* model;
    double optimum;
  } cases[] = {{"row_saddle", -9.0}, {"binary_product", 2.0}, {"sqrt_edge", 0.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.model);
    const std::string dir = e2e::freshDir(c.model);
    const e2e::Run r = e2e::run(withPlugin({"-q", "--logdir", "logs", "--starts", "1", "--result",
                                            "r.json", testModel(c.model)}),
                                dir);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    const std::string json = e2e::readFile(dir + "/r.json");
    EXPECT_EQ(e2e::jsonString(json, "status"), "locally optimal") << json;
    double objective = 0;
    ASSERT_TRUE(e2e::jsonNumber(json, "objective", objective)) << json;
    EXPECT_NEAR(objective, c.optimum, 1e-6);
  }
}

TEST(SlpHost, TheTimeLimitEndsTheRunAtALimit) {
  const std::string dir = e2e::freshDir("time");
  const e2e::Run r = e2e::run(withPlugin({"--logdir", "logs", "--result", "r.json", "--time-limit",
                                          "0.000001", example("synthesis1.nl")}),
                              dir);
  EXPECT_EQ(r.exitCode, 1) << r.out << r.err;
  const std::string json = e2e::readFile(dir + "/r.json");
  EXPECT_EQ(e2e::jsonString(json, "status"), "limit");
  EXPECT_EQ(e2e::jsonString(json, "reason"), "time");
  EXPECT_NE(r.out.find("time limit of 1e-06 s reached"), std::string::npos) << r.out;
}

// A .sol file as lines.
std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) out.push_back(line);
  return out;
}

// From "Options" to the last count (and vbtol): what both writers must agree on.
std::vector<std::string> optionsBlock(const std::vector<std::string>& sol, std::size_t& end) {
  std::size_t at = 0;
  while (at < sol.size() && sol[at] != "Options") ++at;
  if (at == sol.size()) return {};
  const std::size_t values = std::stoul(sol.at(at + 1));
  const bool vbtol = values >= 5 && sol.at(at + 3) == "3";
  end = at + 2 + (vbtol ? values - 2 : values) + 4 + (vbtol ? 1 : 0);
  return std::vector<std::string>(sol.begin() + static_cast<long>(at),
                                  sol.begin() + static_cast<long>(end));
}

class AmplSolver : public ::testing::Test {
 protected:
  // A copy of a shared model (with its names) in a fresh folder; false when it is absent.
  bool copy(const std::string& name, std::string& dir) {
    const std::string source = std::string(VEXLIN_DATA_DIR) + "/nl/" + name;
    if (!std::filesystem::exists(source + ".nl")) return false;
    dir = e2e::freshDir(name);
    for (const char* ext : {".nl", ".row", ".col"}) {
      std::error_code ec;
      std::filesystem::copy_file(source + ext, dir + "/" + name + ext, ec);
    }
    return true;
  }
};

TEST_F(AmplSolver, WritesTheSolutionFileTheSolverLibraryReads) {
  const std::string gjh = nltest::findGjh();
  for (const char* name : {"hs100", "power5", "haverly", "nvs01", "ex2_1_5"}) {
    SCOPED_TRACE(name);
    std::string dir;
    if (!copy(name, dir)) GTEST_SKIP() << "the shared models are absent";
    if (!gjh.empty()) {
      // The solver library's own .sol (gjh's empty message, its assumed duals and primals).
      ASSERT_EQ(e2e::runProgram(gjh, {"-s", name}, dir).exitCode, 0);
      std::filesystem::rename(dir + "/" + name + ".sol", dir + "/gjh.sol");
    }
    const e2e::Run r = e2e::runProgram(e2e::solverPath(), {name, "-AMPL"}, dir);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::vector<std::string> sol = lines(e2e::readFile(dir + "/" + name + ".sol"));
    ASSERT_FALSE(sol.empty());
    // It prints its one-line message and nothing else; the file's message is the same line.
    EXPECT_EQ(r.out, sol[0] + "\n");
    EXPECT_EQ(sol[0].rfind("vexlin ", 0), 0u) << sol[0];
    EXPECT_EQ(sol.at(1), "");
    std::size_t end = 0;
    const std::vector<std::string> ours = optionsBlock(sol, end);
    ASSERT_FALSE(ours.empty());
    if (!gjh.empty()) {
      std::size_t gjhEnd = 0;
      EXPECT_EQ(ours, optionsBlock(lines(e2e::readFile(dir + "/gjh.sol")), gjhEnd));
    }
    // Then the duals and the primals, as many as the counts say, and the objno line.
    const int numCons = std::stoi(ours.at(ours.size() - 4)), numVars = std::stoi(ours.back());
    ASSERT_EQ(sol.size(), end + numCons + numVars + 1);
    std::vector<double> x;
    for (std::size_t k = end + numCons; k < end + numCons + numVars; ++k) {
      x.push_back(std::stod(sol[k]));
    }
    EXPECT_EQ(sol.back(), "objno 0 0");
    // The primals are the point whose objective the message states.
    std::string error;
    auto model = refhost::readNl(dir + "/" + name + ".nl", error);
    ASSERT_NE(model, nullptr) << error;
    double objective = 0.0;
    std::vector<double> rows(model->rows().size());
    ASSERT_TRUE(model->evaluate(x.data(), objective, rows.data(), error)) << error;
    const std::size_t at = sol[0].find("objective ");
    ASSERT_NE(at, std::string::npos);
    const double stated = std::stod(sol[0].substr(at + 10));
    EXPECT_NEAR(objective, stated, 1e-9 * std::max(1.0, std::fabs(stated)));
  }
}

TEST_F(AmplSolver, TakesOptionsFromTheEnvironmentThenTheCommandLine) {
  std::string dir;
  if (!copy("hs100", dir)) GTEST_SKIP() << "the shared models are absent";
  const std::vector<std::string> env = {"vexlin_options=starts=1 max_major=1"};
  const e2e::Run limited = e2e::runProgram(e2e::solverPath(), {"hs100.nl", "-AMPL"}, dir, env);
  ASSERT_EQ(limited.exitCode, 0) << limited.err;
  EXPECT_NE(limited.out.find(": limit (the limit of 1 major iteration)"), std::string::npos)
      << limited.out;
  EXPECT_EQ(lines(e2e::readFile(dir + "/hs100.sol")).back(), "objno 0 403");
  // The words after -AMPL come last and win; outlev=1 adds the progress lines.
  const e2e::Run full =
      e2e::runProgram(e2e::solverPath(), {"hs100", "-AMPL", "max_major=300", "outlev=1"}, dir, env);
  ASSERT_EQ(full.exitCode, 0) << full.err;
  EXPECT_NE(full.out.find(": locally optimal, objective 680.63005"), std::string::npos) << full.out;
  EXPECT_GT(progressLines(full.out), 1);
  EXPECT_EQ(lines(e2e::readFile(dir + "/hs100.sol")).back(), "objno 0 0");
}

TEST_F(AmplSolver, RefusesAnUnknownOptionAndWritesNoSolution) {
  std::string dir;
  if (!copy("hs100", dir)) GTEST_SKIP() << "the shared models are absent";
  const e2e::Run r = e2e::runProgram(e2e::solverPath(), {"hs100", "-AMPL", "bogus=1"}, dir);
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_NE(r.err.find("unknown option 'BOGUS'"), std::string::npos) << r.err;
  EXPECT_FALSE(std::filesystem::exists(dir + "/hs100.sol"));
  // Its plug-in files go to a temporary folder that is gone again: none is left here.
  EXPECT_EQ(e2e::runProgram(e2e::solverPath(), {"hs100", "-AMPL"}, dir).exitCode, 0);
  EXPECT_FALSE(std::filesystem::exists(dir + "/cplex.log"));
}

// Objective number 0 (AMPL's objno=0, vexlin-host's --objective 0) is none: two_objectives.nl
// becomes the problem of finding a point within its rows, which ends feasible at the first
// one, with a .sol file whose objno line names no objective and whose duals are 0.
TEST(AmplEndings, NoObjectiveIsAFeasibilityProblem) {
  const std::string dir = e2e::freshDir("no objective");
  std::filesystem::copy_file(testModel("two_objectives"), dir + "/two.nl");
  const e2e::Run r = e2e::runProgram(e2e::solverPath(), {"two", "-AMPL", "objno=0"}, dir);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.out.find(": feasible, largest violation "), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("objective"), std::string::npos) << r.out;
  const std::vector<std::string> sol = lines(e2e::readFile(dir + "/two.sol"));
  ASSERT_GE(sol.size(), 4u);
  EXPECT_EQ(sol.back(), "objno -1 0");
  // Two duals, then two primals: a point of x² + y² <= 4 and x + y >= 1.
  const std::size_t n = sol.size();
  EXPECT_EQ(std::stod(sol[n - 5]), 0.0);
  EXPECT_EQ(std::stod(sol[n - 4]), 0.0);
  const double x = std::stod(sol[n - 3]), y = std::stod(sol[n - 2]);
  EXPECT_LE(x * x + y * y, 4 + 1e-6);
  EXPECT_GE(x + y, 1 - 1e-6);

  const e2e::Run host =
      e2e::run(withPlugin({"-q", "--logdir", "logs", "--objective", "0", "--result", "r.json",
                           "--solution", "s.csv", "two.nl"}),
               dir);
  EXPECT_EQ(host.exitCode, 0) << host.err;
  const std::string json = e2e::readFile(dir + "/r.json");
  EXPECT_EQ(e2e::jsonString(json, "status"), "feasible") << json;
  EXPECT_TRUE(std::filesystem::exists(dir + "/s.csv"));
  // The model's objectives stay what they were: the second is max x + y.
  const e2e::Run second =
      e2e::runProgram(e2e::solverPath(), {"two", "-AMPL", "objno=2", "starts=3"}, dir);
  EXPECT_NE(second.out.find(": locally optimal, objective 2.828427"), std::string::npos)
      << second.out;
  EXPECT_EQ(lines(e2e::readFile(dir + "/two.sol")).back(), "objno 1 0");
  const e2e::Run negative = e2e::run(withPlugin({"--objective", "-1", "two.nl"}), dir);
  EXPECT_EQ(negative.exitCode, 2);
  EXPECT_NE(negative.err.find("--objective takes a whole number of at least 0"), std::string::npos)
      << negative.err;
}

// Small models made to end one way each (tests/refhost/data/nl): the .sol file's
// solve_result_num lies in the range AMPL gives that ending, nothing but the result line is
// printed, and vexlin-host's exit code says the same.
TEST(AmplEndings, ReachTheSolutionFileInTheirRanges) {
  struct Case {
    const char* model;
    std::vector<std::string> words;  // after -AMPL, and as vexlin-host's options
    int lowest, highest;             // of solve_result_num
    const char* said;
  } cases[] = {
      {"empty_bounds", {}, 200, 299, ": infeasible (no point satisfies the bounds: x1: "},
      {"integer_runoff", {}, 300, 399, ": unbounded"},
      // Unbounded along a linear integer that a linear variable follows (as st_test1 is): once
      // the first subproblem was unbounded and every variable confined, the run stopped where
      // the box ended and was called locally optimal.
      {"defined_runoff", {}, 300, 399, ": unbounded"},
      // Along -t^2 the scaled objective coefficient 2t^2 leaves the optimizer's range (1e15)
      // while t is near 2e7, far below 1e10: every subproblem from there was refused and the
      // run ended failed (plug-in).
      {"square_runoff", {}, 300, 399, ": unbounded"},
      // The infimum -10 lies where sqrt's slope is infinite (x = 0). The end phase's step there,
      // cut back to the bound, had values but no derivatives; rejected, it came back in every
      // major iteration, the radius never fell, and the run spent its iterations at t = 0.
      {"edge_integer", {}, 400, 400, ", objective -9.99999999"},
      // Unbounded along the integer t. The integers were fixed, and the one subproblem that
      // let them move by 1 also moved x to 0, where x log x is undefined: its step rejected,
      // the run was called locally optimal at t = 66. A model without an optimum may end
      // unbounded or at a limit, never locally optimal.
      {"unbounded_product", {}, 300, 499, ", objective -"},
      // A linear t runs off at points that violate the rows by 0.008: t's objective
      // coefficient, scaled by the plug-in by t's size, leaves the optimizer's range, and the
      // run said only that the plug-in gave no solution three times.
      {"linear_runoff", {}, 500, 599, "has a coefficient beyond the optimizer's range of 1e+15"},
      // Unbounded along the free integer t, whose term -1.32 t^2 has no slope at t = 0: the
      // check of the integers' neighbourhood solves a linearization and saw no gain there, and
      // the run was called locally optimal at t = 0.
      {"integer_square", {}, 300, 499, ", objective -"},
      // -log x on [0, 1] grows without end as x falls to 0, where it is undefined. Within the
      // tolerance of 0 (x = 8.7e-8) the bound was taken for reached, though the objective still
      // rose by 1 on the way there, and the run was called locally optimal.
      {"steep_log",
       {},
       400,
       400,
       ": limit (no further progress: the trust region fell below 1e-09 at a feasible point)"},
      // 1/x on x >= 0 has no minimizer: x runs off while the objective levels off at 0.
      {"reciprocal",
       {"starts=1"},
       410,
       410,
       ": limit (a variable passed 1e+10 at feasible points while the objective levelled off"},
      // The report file the message names is in the temporary log folder, gone at the end.
      {"far_equation",
       {"elastic=0", "starts=1"},
       500,
       599,
       "(elastic variables are off); the plug-in wrote its report file in the log folder), "
       "objective 0.1, largest violation 0.99; start 1 of 1, 2 major iterations, 0 LP "
       "iterations (logdir=DIR keeps the plug-in's files)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.model);
    const std::string dir = e2e::freshDir(c.model);
    std::filesystem::copy_file(testModel(c.model), dir + "/" + c.model + ".nl");
    std::vector<std::string> args = {c.model, "-AMPL"};
    args.insert(args.end(), c.words.begin(), c.words.end());
    const e2e::Run r = e2e::runProgram(e2e::solverPath(), args, dir);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find(c.said), std::string::npos) << r.out;
    // The one line and nothing else: the plug-in's reports of the subproblems it could not
    // solve (integer_runoff's first ones are unbounded) are not shown unless outlev asks.
    EXPECT_EQ(r.err, "");
    const std::string last = lines(e2e::readFile(dir + "/" + c.model + ".sol")).back();
    ASSERT_EQ(last.rfind("objno 0 ", 0), 0u) << last;
    const int code = std::stoi(last.substr(8));
    EXPECT_GE(code, c.lowest) << last;
    EXPECT_LE(code, c.highest) << last;
    std::vector<std::string> host = {"-q", "--logdir", "logs"};
    for (const std::string& w : c.words) {
      std::string option = "--" + w.substr(0, w.find('='));
      host.insert(host.end(), {option, w.substr(w.find('=') + 1)});
    }
    host.push_back(c.model + std::string(".nl"));
    const e2e::Run hostRun = e2e::run(withPlugin(host), dir);
    EXPECT_EQ(hostRun.exitCode, 1) << hostRun.err;
  }
}

}  // namespace
