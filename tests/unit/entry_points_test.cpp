// The entry points the host calls by name: identity, the interface table and its version
// lookup, and adding and removing the solver with their results, texts and process-wide count.
#include "plugin/entry_points.h"

#include <gtest/gtest.h>

#include <string>

#include "callbacks/client_callbacks.h"
#include "solver/tzmcplex.h"
#include "test_solver_library.h"

namespace {

TEST(Identity, IsTheLibrarysText) {
  EXPECT_STREQ(tzmdll_vexlin_identity(), "VEXLIN solver library version 11.0");
  _force_jit_vexlin();  // exists and does nothing
}

TEST(InterfaceQuery, DescribesEachRowInKeyOrder) {
  struct Row {
    const char* key;
    int major, minor;
  };
  const Row rows[] = {{"TZMDLL", 11, 0}, {"TZMPIPE", 3, 0}, {"TZMSOLVER", 11, 0}};
  for (int index = 0; index < 3; ++index) {
    SCOPED_TRACE(index);
    const char* key = nullptr;
    int major = -1, minor = -1;
    EXPECT_EQ(tzmdll_vexlin_interface(index, &key, &major, &minor), 0);
    EXPECT_STREQ(key, rows[index].key);
    EXPECT_EQ(major, rows[index].major);
    EXPECT_EQ(minor, rows[index].minor);
  }
}

TEST(InterfaceQuery, RowsOutsideTheTableWriteNothing) {
  for (int index : {-1, 3, 1000, -2147483647 - 1}) {
    SCOPED_TRACE(index);
    const char* key = "untouched";
    int major = -7, minor = -7;
    EXPECT_EQ(tzmdll_vexlin_interface(index, &key, &major, &minor), 1);
    EXPECT_STREQ(key, "untouched");
    EXPECT_EQ(major, -7);
    EXPECT_EQ(minor, -7);
  }
}

TEST(InterfaceQuery, NullOutputsAreSkipped) {
  EXPECT_EQ(tzmdll_vexlin_interface(0, nullptr, nullptr, nullptr), 0);
  int minor = -1;
  EXPECT_EQ(tzmdll_vexlin_interface(1, nullptr, nullptr, &minor), 0);
  EXPECT_EQ(minor, 0);
  const char* key = nullptr;
  EXPECT_EQ(tzmdll_vexlin_interface(2, &key, nullptr, nullptr), 0);
  EXPECT_STREQ(key, "TZMSOLVER");
}

TEST(VersionLookup, FindsEveryKeyOfTheTable) {
  struct Case {
    const char* key;
    int major, minor;
  };
  for (const Case& c : {Case{"TZMDLL", 11, 0}, Case{"TZMPIPE", 3, 0}, Case{"TZMSOLVER", 11, 0}}) {
    SCOPED_TRACE(c.key);
    int major = -1, minor = -1;
    EXPECT_EQ(tzmdll_vexlin_version(c.key, &major, &minor), 0);
    EXPECT_EQ(major, c.major);
    EXPECT_EQ(minor, c.minor);
  }
}

TEST(VersionLookup, OnlyTheExactKeyMatches) {
  // Wrong case, prefixes, extensions, neighbours on both sides of each row and bytes above 127.
  for (const char* key : {"tzmdll", "TZM", "", "TZMDL", "TZMDLLX", "TZMDLL ", " TZMDLL", "TZMPIPE3",
                          "TZMSOLVERS", "A", "ZZZ", "TZMP", "\xff", "TZMDLL\xe9"}) {
    SCOPED_TRACE(key);
    int major = -7, minor = -7;
    EXPECT_EQ(tzmdll_vexlin_version(key, &major, &minor), 1);
    EXPECT_EQ(major, -7);
    EXPECT_EQ(minor, -7);
  }
}

TEST(VersionLookup, AnyNullPointerIsRefused) {
  int major = -7, minor = -7;
  EXPECT_EQ(tzmdll_vexlin_version("TZMDLL", nullptr, &minor), 1);
  EXPECT_EQ(tzmdll_vexlin_version("TZMDLL", &major, nullptr), 1);
  EXPECT_EQ(tzmdll_vexlin_version(nullptr, &major, &minor), 1);
  EXPECT_EQ(major, -7);
  EXPECT_EQ(minor, -7);
}

// instanceCount is shared by the whole process, so every test measures from its running value.
class InitUnload : public ::testing::Test {
 protected:
  int init(SolverLibrary* library) {
    return tzmdll_vexlin_init(messages.handle(), nullptr, nullptr, nullptr, nullptr, library);
  }
  int unload(SolverLibrary* library) {
    return tzmdll_vexlin_unload(messages.handle(), nullptr, nullptr, nullptr, nullptr, library);
  }
  // The test's own unload calls move the count; bring it back to where the test found it.
  void TearDown() override {
    while (vexlin::instanceCount() < before) {
      testlib::Library empty;
      tzmdll_vexlin_init(nullptr, nullptr, nullptr, nullptr, nullptr, &empty);
      for (RTSolver* s : empty.solvers) s->destroy();  // count only, no solver left behind
    }
    while (vexlin::instanceCount() > before) {
      testlib::Library empty;
      unload(&empty);
    }
  }

  testlib::Messages messages;
  const int before = vexlin::instanceCount();
};

TEST_F(InitUnload, InitAddsOneCplexSolverOnItsDefaults) {
  testlib::Library library;
  EXPECT_EQ(init(&library), 0);
  ASSERT_EQ(library.solvers.size(), 1u);
  RTSolver* solver = library.solvers[0];
  EXPECT_STREQ(solver->inqName(), "CPLEX");
  EXPECT_EQ(solver->inqNumIntParam(), 33);
  EXPECT_EQ(solver->inqIntParam("RANKID"), -1);
  EXPECT_EQ(solver->inqSolveFlag(), 1);
  EXPECT_EQ(vexlin::instanceCount(), before + 1);
  EXPECT_EQ(messages.text, "");

  // The solver the library holds is destroyed by unload: its destructor lets go of the
  // current solver.
  SetCurrentSolver(dynamic_cast<TZMCplex*>(solver));
  ASSERT_NE(CurrentSolver(), nullptr);
  EXPECT_EQ(unload(&library), before > 0 ? 1 : 0);
  EXPECT_TRUE(library.solvers.empty());
  EXPECT_EQ(CurrentSolver(), nullptr);
  EXPECT_EQ(vexlin::instanceCount(), before);
  EXPECT_EQ(messages.text, "");
}

TEST_F(InitUnload, WithoutALibraryNothingIsAddedOrCounted) {
  EXPECT_EQ(init(nullptr), 1);
  EXPECT_EQ(messages.text, "Can not add CPLEX solver: No solver library.\n");
  EXPECT_EQ(vexlin::instanceCount(), before);

  messages.text.clear();
  EXPECT_EQ(unload(nullptr), -2);
  EXPECT_EQ(messages.text, "Unable to remove CPLEX solver from library.\n");
  EXPECT_EQ(vexlin::instanceCount(), before);
}

TEST_F(InitUnload, ANullHandleSilencesTheTexts) {
  // Nothing to capture: the calls must simply not reach rtoprintf with a null handle.
  EXPECT_EQ(tzmdll_vexlin_init(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), 1);
  EXPECT_EQ(tzmdll_vexlin_unload(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), -2);
  testlib::Library refusing;
  refusing.refuseAll = true;
  EXPECT_EQ(tzmdll_vexlin_init(nullptr, nullptr, nullptr, nullptr, nullptr, &refusing), 1);
  EXPECT_EQ(vexlin::instanceCount(), before);
}

TEST_F(InitUnload, ARefusedSolverIsDestroyedAndNotCounted) {
  // Mark the offered solver as current from inside addSolver: its destruction clears the mark.
  struct Marking : testlib::Library {
    int addSolver(RTSolver* solver) override {
      SetCurrentSolver(dynamic_cast<TZMCplex*>(solver));
      return Library::addSolver(solver);
    }
  } marking;
  marking.refuseAll = true;

  EXPECT_EQ(init(&marking), 1);
  EXPECT_EQ(marking.offered.size(), 1u);
  EXPECT_TRUE(marking.solvers.empty());
  EXPECT_EQ(CurrentSolver(), nullptr);
  EXPECT_EQ(messages.text, "Duplicate Cplex solver or invalid solver name.\n");
  EXPECT_EQ(vexlin::instanceCount(), before);
}

TEST_F(InitUnload, ASecondSolverInTheSameLibraryIsRefused) {
  testlib::Library library;
  EXPECT_EQ(init(&library), 0);
  EXPECT_EQ(init(&library), 1);
  EXPECT_EQ(messages.text, "Duplicate Cplex solver or invalid solver name.\n");
  EXPECT_EQ(library.solvers.size(), 1u);
  EXPECT_EQ(vexlin::instanceCount(), before + 1);
  unload(&library);
  EXPECT_TRUE(library.solvers.empty());
}

TEST_F(InitUnload, TwoLibrariesAreCountedDownOneByOne) {
  testlib::Library first, second;
  EXPECT_EQ(init(&first), 0);
  EXPECT_EQ(init(&second), 0);
  EXPECT_EQ(vexlin::instanceCount(), before + 2);
  EXPECT_NE(first.solvers.at(0), second.solvers.at(0));
  EXPECT_EQ(unload(&first), 1);
  EXPECT_TRUE(first.solvers.empty());
  EXPECT_EQ(second.solvers.size(), 1u);
  EXPECT_EQ(unload(&second), before > 0 ? 1 : 0);
  EXPECT_EQ(vexlin::instanceCount(), before);
}

TEST_F(InitUnload, UnloadWithoutASolverStillCountsDown) {
  testlib::Library empty;
  const int expectedCount = before - 1;
  EXPECT_EQ(unload(&empty), expectedCount > 0 ? 1 : 0);
  EXPECT_EQ(empty.finds, 1);
  EXPECT_EQ(vexlin::instanceCount(), expectedCount);
  EXPECT_EQ(messages.text, "");
}

TEST_F(InitUnload, UnloadTakesOnlyTheSolverNamedCplex) {
  class Other : public RTMILSolver {
   public:
    Other() : RTMILSolver("OTHER") {}
    void iterate(VarProvider*, EqnProvider*, DerivProvider*, ObjProvider*, int*, int*,
                 int*) override {}
  } other;
  testlib::Library library;
  library.addSolver(&other);
  EXPECT_EQ(init(&library), 0);
  unload(&library);
  ASSERT_EQ(library.solvers.size(), 1u);
  EXPECT_EQ(library.solvers[0], &other);
}

// A host library that throws must not unwind through the entry points.
TEST_F(InitUnload, ALibraryThatThrowsIsContained) {
  struct Throwing : testlib::Library {
    RTSolver* findSolver(const char*) override { throw 42; }
  } throwing;
  EXPECT_EQ(init(&throwing), 1);  // addSolver asks findSolver and so throws
  EXPECT_EQ(vexlin::instanceCount(), before);
  EXPECT_NO_THROW(unload(&throwing));
  EXPECT_EQ(vexlin::instanceCount(), before - 1);
  for (RTSolver* s : throwing.offered) s->destroy();  // it was left with the library
}

}  // namespace
