// The host's side of the solver protocol: the solver library's registry, and one major
// iteration driven against a scripted solver that checks what the host provides at each call.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "refhost/convergence_summary.h"
#include "refhost/host_solver_library.h"
#include "refhost/major_iteration.h"
#include "solver/rt_solver.h"

namespace {

using refhost::HostModel;
using refhost::IterationReport;
using refhost::ModelProviders;

// A solver whose every iterate call runs the next step of a script.
class ScriptedSolver : public RTMILSolver {
 public:
  using Step = std::function<void(VarProvider*, EqnProvider*, DerivProvider*, ObjProvider*,
                                  int* request, int* completed, int* outcome)>;
  explicit ScriptedSolver(const char* name = "SCRIPTED") : RTMILSolver(name) {}
  void iterate(VarProvider* v, EqnProvider* e, DerivProvider* d, ObjProvider* o, int* request,
               int* completed, int* outcome) override {
    const Step& step = steps.at(std::min(calls, steps.size() - 1));
    ++calls;
    step(v, e, d, o, request, completed, outcome);
  }
  std::vector<Step> steps;
  std::size_t calls = 0;
};

TEST(HostSolverLibrary, RefusesASecondSolverOfTheSameName) {
  refhost::HostSolverLibrary library;
  ScriptedSolver first("ONE"), twin("ONE"), other("TWO"), unnamed("");
  EXPECT_EQ(library.addSolver(&first), 0);
  EXPECT_NE(library.addSolver(&twin), 0);
  EXPECT_NE(library.addSolver(&unnamed), 0);
  EXPECT_NE(library.addSolver(nullptr), 0);
  EXPECT_EQ(library.addSolver(&other), 0);
  EXPECT_EQ(library.findSolver("ONE"), &first);
  EXPECT_EQ(library.findSolver("one"), nullptr);
  EXPECT_EQ(library.findSolver(nullptr), nullptr);

  library.removeSolver(&first);
  EXPECT_EQ(library.findSolver("ONE"), nullptr);
  EXPECT_EQ(library.findSolver("TWO"), &other);
  EXPECT_EQ(library.addSolver(&twin), 0);  // the name is free again
}

// x + y >= 4 with values x = 3, y = 5 held by the host before the iteration.
struct OneRow : ::testing::Test {
  OneRow() {
    model.addVariable("x");
    model.addVariable("y");
    const int row = model.addEquation("cover", RT_EQN_GE, 4.0);
    model.addTerm(row, 0, 1.0);
    model.addTerm(row, 1, 1.0);
    model.setObjective(0, 1.0);
    model.values() = {3.0, 5.0};
  }
  ~OneRow() override { rtocvgsum_free(summary); }
  IterationReport run() { return refhost::runMajorIteration(solver, model, providers, summary); }

  HostModel model;
  ModelProviders providers{model};
  ScriptedSolver solver;
  rt_cvgsum_t* summary = rtocvgsum_create();
};

TEST_F(OneRow, AnswersRequestOneWithResidualsAndNineWithDerivatives) {
  double rhsSeen = 0.0;
  int nonzerosSeen = -1;
  solver.steps = {
      [](VarProvider* v, EqnProvider*, DerivProvider*, ObjProvider*, int* request, int*, int*) {
        v->values()[0] = v->values()[1] = 0.0;
        *request = 1;
      },
      [&](VarProvider*, EqnProvider* e, DerivProvider* d, ObjProvider*, int* request, int*, int*) {
        rhsSeen = -(e->residuals()[0] * e->scales()[0]);
        nonzerosSeen = d->inqNumNonzeros();  // not yet evaluated
        *request = 9;
      },
      [&](VarProvider* v, EqnProvider*, DerivProvider* d, ObjProvider*, int* request,
          int* completed, int* outcome) {
        nonzerosSeen = d->inqNumNonzeros();
        v->values()[0] = 4.0;
        v->values()[1] = 0.0;
        rtocvgsum_set_int_item(summary, "STATUS", 1);
        rtocvgsum_set_int_item(summary, "NUM_ITER", 2);
        rtocvgsum_set_real_item(summary, "FINAL_OBJ", 4.0);
        *request = 7;
        *completed = 1;
        *outcome = 0;
      }};
  solver.setConvergenceSummary(summary);
  rtocvgsum_set_int_item(summary, "NUM_ITER", 999);  // an earlier iteration's item
  const IterationReport report = run();
  EXPECT_DOUBLE_EQ(rhsSeen, 4.0);
  EXPECT_EQ(nonzerosSeen, 2);
  EXPECT_TRUE(report.finished);
  EXPECT_EQ(report.calls, 3);
  EXPECT_EQ(report.outcome, 0);
  EXPECT_EQ(report.status, 1);
  EXPECT_EQ(report.lpIterations, 2);
  EXPECT_DOUBLE_EQ(report.finalObjective, 4.0);
  EXPECT_FALSE(report.valuesRestored);
  EXPECT_EQ(model.values(), (std::vector<double>{4.0, 0.0}));
}

TEST_F(OneRow, AnIterationWithoutSolutionGivesTheHostItsValuesBack) {
  // Status outside every group: the plug-in leaves its scaled values and writes no solution.
  solver.steps = {[](VarProvider* v, EqnProvider*, DerivProvider*, ObjProvider*, int* request,
                     int* completed, int* outcome) {
    v->values()[0] = 0.03;
    *request = 7;
    *completed = 1;
    *outcome = 2;
  }};
  const IterationReport report = run();
  EXPECT_TRUE(report.finished);
  EXPECT_FALSE(report.hasStatus);
  EXPECT_TRUE(report.valuesRestored);
  EXPECT_EQ(model.values(), (std::vector<double>{3.0, 5.0}));
}

TEST_F(OneRow, AStopKeepsTheValuesThePlugInWroteBack) {
  solver.steps = {[&](VarProvider* v, EqnProvider*, DerivProvider*, ObjProvider*, int* request,
                      int* completed, int*) {
    v->values()[0] = 1.5;
    rtocvgsum_set_int_item(summary, "STATUS", 8);
    *request = 7;
    *completed = 1;
  }};
  const IterationReport report = run();
  EXPECT_EQ(report.outcome, refhost::kOutcomeNotWritten);
  EXPECT_EQ(report.status, 8);
  EXPECT_FALSE(report.valuesRestored);
  EXPECT_DOUBLE_EQ(model.values()[0], 1.5);
}

TEST_F(OneRow, APlugInThatNeverEndsTheSequenceIsCutOff) {
  for (int endless : {1, 9}) {
    SCOPED_TRACE(endless);
    solver.calls = 0;
    solver.steps = {[endless](VarProvider*, EqnProvider*, DerivProvider*, ObjProvider*,
                              int* request, int*, int*) { *request = endless; }};
    const IterationReport report = run();
    EXPECT_FALSE(report.finished);
    EXPECT_EQ(report.lastRequest, endless);
    EXPECT_GT(report.calls, 3);
    EXPECT_TRUE(report.valuesRestored);
  }
  solver.steps = {[](VarProvider*, EqnProvider*, DerivProvider*, ObjProvider*, int* request, int*,
                     int*) { *request = 42; }};
  const IterationReport unknown = run();
  EXPECT_FALSE(unknown.finished);
  EXPECT_EQ(unknown.calls, 1);
}

}  // namespace
