// Reading MPS files into the host model: rows and their relations, ranges as equalities with a
// bounded slack, free rows, bounds and their conventions, integer markers, special ordered
// sets, the objective constant and sense, fixed and free fields, compressed files, and the
// files it refuses with the line at fault.
#include "readers/mps_reader.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "model_file_test.h"

namespace {

using refhost::HostModel;
using refhost::kInfinity;

using MpsFile = refhost_test::ModelFileTest;

// Every feature at once: a maximization with an objective constant, each kind of row, four
// ranged rows, a second free row, integer markers, the bound types and two sets.
const char* const kFeatures = R"(NAME          FEATURES
OBJSENSE
    MAX
ROWS
 N  PROFIT
 L  LIM1
 G  LIM2
 E  EQ1
 N  FREE2
 E  EQPOS
 E  EQNEG
 G  GRNG
COLUMNS
    X1        PROFIT         1.0   LIM1           1.0
    X1        LIM2           1.0   FREE2          3.0
    MARKER    'MARKER'     'INTORG'
    X2        PROFIT         2.0   LIM1           1.0
    X2        EQ1           -1.0
    MARKER    'MARKER'     'INTEND'
    X3        PROFIT        -1.0   EQ1            1.0
    X3        EQPOS          1.0   EQNEG          1.0
    X4        GRNG           1.0   LIM2           2.0
    X5        PROFIT         4.0   EQ1            1.0
    X6        LIM1           1.0
RHS
    RHS       PROFIT        -7.5   LIM1           4.0
    RHS       LIM2           1.0   EQ1            7.0
    RHS       EQPOS          2.0   EQNEG          2.0
    RHS       GRNG           1.0   FREE2         99.0
RANGES
    RNG       LIM1           2.5   EQPOS          1.5
    RNG       EQNEG         -1.0   GRNG           3.0
BOUNDS
 UP BND       X1             4.0
 LO BND       X3             2.0
 MI BND       X4
 UP BND       X4            -3.0
 FX BND       X5             1.5
 BV BND       X6
SOS
 S1 SOS       s1             1
    X1        1
    X3        2
 S2 SOS       s2             1
    X4        1
    X5        2
    X6        3
ENDATA
)";

TEST_F(MpsFile, RowsKeepTheirRelationAndRightHandSide) {
  HostModel m;
  std::string error;
  ASSERT_TRUE(refhost::readMps(write("features.mps", kFeatures), m, error)) << error;
  EXPECT_EQ(m.name, "FEATURES");
  ASSERT_EQ(m.numEquations(), 7);  // the objective row is not an equation
  struct Row {
    const char* name;
    int relation;
    double rhs;
  };
  // Ranged rows become equalities with right-hand side 0; a free row has relation 5.
  const Row rows[] = {{"LIM1", RT_EQN_EQ, 0.0},  {"LIM2", RT_EQN_GE, 1.0},
                      {"EQ1", RT_EQN_EQ, 7.0},   {"FREE2", RT_EQN_FREE, 0.0},
                      {"EQPOS", RT_EQN_EQ, 0.0}, {"EQNEG", RT_EQN_EQ, 0.0},
                      {"GRNG", RT_EQN_EQ, 0.0}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    const int i = equation(m, r.name);
    ASSERT_GE(i, 0);
    EXPECT_EQ(m.relation(i), r.relation);
    EXPECT_TRUE(m.included(i));
    EXPECT_DOUBLE_EQ(m.rhs()[i], r.rhs);
  }
}

TEST_F(MpsFile, ARangedRowIsAnEqualityWithABoundedSlack) {
  HostModel m;
  std::string error;
  ASSERT_TRUE(refhost::readMps(write("ranges.mps", kFeatures), m, error)) << error;
  struct Range {
    const char* row;
    double lower, upper;
  };
  // L: [rhs-|R|, rhs]; E with R > 0: [rhs, rhs+R]; E with R < 0: [rhs+R, rhs]; G: [rhs, rhs+|R|].
  const Range ranges[] = {
      {"LIM1", 1.5, 4.0}, {"EQPOS", 2.0, 3.5}, {"EQNEG", 1.0, 2.0}, {"GRNG", 1.0, 4.0}};
  for (const Range& r : ranges) {
    SCOPED_TRACE(r.row);
    const int s = variable(m, std::string(r.row) + "_SLK");
    ASSERT_GE(s, 6) << "slacks come after the file's columns";
    EXPECT_DOUBLE_EQ(m.lower()[s], r.lower);
    EXPECT_DOUBLE_EQ(m.upper()[s], r.upper);
    EXPECT_EQ(m.variableType(s), RT_VAR_CONTINUOUS);
  }
  // LIM1: X1 + X2 + X6 - LIM1_SLK = 0, so its residual at x is the row's activity minus s.
  const int lim1 = equation(m, "LIM1");
  m.values().assign(m.numVariables(), 0.0);
  m.values()[variable(m, "X1")] = 1.0;
  m.values()[variable(m, "X2")] = 2.0;
  m.values()[variable(m, "LIM1_SLK")] = 3.0;
  m.evaluateResiduals();
  EXPECT_DOUBLE_EQ(m.residuals()[lim1], 0.0);
  // The free row keeps its coefficients; its right-hand side in the file is ignored.
  EXPECT_DOUBLE_EQ(m.residuals()[equation(m, "FREE2")], 3.0);
}

TEST_F(MpsFile, BoundsMarkersAndStartingValues) {
  HostModel m;
  std::string error;
  ASSERT_TRUE(refhost::readMps(write("bounds.mps", kFeatures), m, error)) << error;
  struct Column {
    const char* name;
    double lower, upper, start;
    int type;
  };
  const Column columns[] = {
      {"X1", 0.0, 4.0, 0.0, RT_VAR_CONTINUOUS},
      {"X2", 0.0, 1.0, 0.0, RT_VAR_INTEGER},  // marked integer without bounds: the reader's [0, 1]
      {"X3", 2.0, kInfinity, 2.0, RT_VAR_CONTINUOUS},
      {"X4", -kInfinity, -3.0, -3.0, RT_VAR_CONTINUOUS},
      {"X5", 1.5, 1.5, 1.5, RT_VAR_CONTINUOUS},
      {"X6", 0.0, 1.0, 0.0, RT_VAR_INTEGER}};
  for (const Column& c : columns) {
    SCOPED_TRACE(c.name);
    const int j = variable(m, c.name);
    ASSERT_GE(j, 0);
    EXPECT_EQ(m.lower()[j], c.lower);
    EXPECT_EQ(m.upper()[j], c.upper);
    EXPECT_EQ(m.values()[j], c.start);
    EXPECT_EQ(m.variableType(j), c.type);
    EXPECT_FALSE(m.variableFixed(j));
  }
}

TEST_F(MpsFile, ObjectiveSenseConstantAndSets) {
  HostModel m;
  std::string error;
  ASSERT_TRUE(refhost::readMps(write("objective.mps", kFeatures), m, error)) << error;
  EXPECT_TRUE(m.maximize());
  EXPECT_DOUBLE_EQ(m.objectiveConstant(), 7.5);  // c·x minus the objective row's entry -7.5
  EXPECT_DOUBLE_EQ(m.objectiveCoefficient(variable(m, "X5")), 4.0);
  EXPECT_DOUBLE_EQ(m.objectiveCoefficient(variable(m, "X4")), 0.0);
  m.values().assign(m.numVariables(), 0.0);
  m.values()[variable(m, "X2")] = 1.0;
  EXPECT_DOUBLE_EQ(m.objectiveValue(), 2.0 + 7.5);

  ASSERT_EQ(m.sets().size(), 2u);
  EXPECT_EQ(m.sets()[0].type, 1);
  EXPECT_EQ(m.sets()[0].members, (std::vector<int>{variable(m, "X1"), variable(m, "X3")}));
  EXPECT_EQ(m.sets()[1].type, 2);
  EXPECT_EQ(m.sets()[1].members.size(), 3u);
}

TEST_F(MpsFile, SetMembersFollowTheirWeightsNotTheFilesOrder) {
  const std::string text =
      "NAME          SOSW\nROWS\n N  C\n L  R\nCOLUMNS\n"
      "    X1        C              1.0   R              1.0\n"
      "    X2        C              1.0   R              1.0\n"
      "    X3        C              1.0   R              1.0\nRHS\n"
      "    RHS       R              1.0\nSOS\n S2 SOS       s2             1\n"
      "    X1        3\n    X2        1\n    X3        2\nENDATA\n";
  HostModel m;
  std::string error;
  ASSERT_TRUE(refhost::readMps(write("weights.mps", text), m, error)) << error;
  ASSERT_EQ(m.sets().size(), 1u);
  // Neighbours by weight: X2 (1), X3 (2), X1 (3).
  EXPECT_EQ(m.sets()[0].members,
            (std::vector<int>{variable(m, "X2"), variable(m, "X3"), variable(m, "X1")}));
}

TEST_F(MpsFile, ACompressedFileReadsLikeThePlainOne) {
  HostModel plain, packed;
  std::string error;
  ASSERT_TRUE(refhost::readMps(write("plain.mps", kFeatures), plain, error)) << error;
  ASSERT_TRUE(refhost::readMps(writeGzip("packed.mps.gz", kFeatures), packed, error)) << error;
  EXPECT_EQ(packed.numVariables(), plain.numVariables());
  EXPECT_EQ(packed.numEquations(), plain.numEquations());
  EXPECT_EQ(packed.numTerms(), plain.numTerms());
  EXPECT_EQ(packed.rhs(), plain.rhs());
  EXPECT_EQ(packed.objectiveConstant(), plain.objectiveConstant());
  EXPECT_EQ(packed.maximize(), plain.maximize());
}

TEST_F(MpsFile, AMinimizationWithoutExtrasStaysAsWritten) {
  const std::string text =
      "NAME          SMALL\nROWS\n N  COST\n L  R1\nCOLUMNS\n"
      "    X         COST           1.0   R1             2.0\nRHS\n"
      "    RHS       R1             4.0\nENDATA\n";
  HostModel m;
  std::string error;
  ASSERT_TRUE(refhost::readMps(write("small.mps", text), m, error)) << error;
  EXPECT_FALSE(m.maximize());
  EXPECT_EQ(m.objectiveConstant(), 0.0);
  EXPECT_EQ(m.numVariables(), 1);
  EXPECT_EQ(m.relation(0), RT_EQN_LE);
  EXPECT_EQ(m.rhs()[0], 4.0);
}

TEST_F(MpsFile, AModelWithoutRightHandSidesReadsWithItsBounds) {
  const std::string text =
      "NAME          NORHS\nROWS\n N  COST\n L  R1\nCOLUMNS\n"
      "    X         COST           1.0   R1             2.0\nBOUNDS\n"
      " LO BND       X              2.0\n UP BND       X              5.0\nENDATA\n";
  HostModel m;
  std::string error;
  ASSERT_TRUE(refhost::readMps(write("norhs.mps", text), m, error)) << error;
  EXPECT_EQ(m.rhs()[0], 0.0);
  EXPECT_EQ(m.lower()[0], 2.0);
  EXPECT_EQ(m.upper()[0], 5.0);
}

// One row named `row`; `gap` widens the line of the column's entries.
std::string smallModel(const std::string& row, const std::string& gap = "  ") {
  return "NAME          LONG\nROWS\n N  COST\n L  " + row + "\nCOLUMNS\n    X  COST  1.0" + gap +
         row + "  2.0\nRHS\n    RHS  " + row + "  4.0\nENDATA\n";
}

TEST_F(MpsFile, NamesAndLinesHaveNoLimitButTheLinesLength) {
  // COIN's reader stopped at 159 characters a name and 879 a line.
  const std::string row(5000, 'R');
  HostModel m;
  std::string error;
  ASSERT_TRUE(
      refhost::readMps(write("longest.mps", smallModel(row, std::string(20000, ' '))), m, error))
      << error;
  ASSERT_EQ(m.numEquations(), 1);
  EXPECT_EQ(m.equationName(0), row);
  EXPECT_EQ(m.rhs()[0], 4.0);
  EXPECT_EQ(m.numTerms(), 1);
}

TEST_F(MpsFile, FixedFieldsHoldNamesWithBlanks) {
  // Columns 5-12 and 15-22 hold the names, 25-36 the value; a blank inside a name is dropped.
  const std::string text =
      "NAME          FIXED\nROWS\n N  OBJ\n L  MY ROW\nCOLUMNS\n"
      "    COL 1     OBJ                1.0   MY ROW             2.0\n"
      "RHS\n              MY ROW             4.0\nBOUNDS\n UP BND       COL 1              3.0\n"
      "ENDATA\n";
  HostModel m;
  std::string error;
  ASSERT_TRUE(refhost::readMps(write("fixed.mps", text), m, error)) << error;
  ASSERT_EQ(m.numVariables(), 1);
  EXPECT_EQ(m.variableName(0), "COL1");
  EXPECT_EQ(m.equationName(0), "MYROW");
  EXPECT_EQ(m.rhs()[0], 4.0);
  EXPECT_EQ(m.upper()[0], 3.0);
  EXPECT_EQ(m.objectiveCoefficient(0), 1.0);
}

TEST_F(MpsFile, SenseAndObjectiveRowAsWritersGiveThem) {
  struct Case {
    const char* label;
    const char* head;  // between NAME and ROWS
    bool maximize;
    const char* objective;  // the row whose entries are the objective
  };
  const Case cases[] = {
      {"on the next line", "OBJSENSE\n    MAX\n", true, "A"},
      {"on the same line", "OBJSENSE MAXIMIZE\n", true, "A"},
      {"minimize said", "OBJSENSE\n    MIN\n", false, "A"},
      {"OBJNAME picks the second free row", "OBJSENSE MAX\nOBJNAME B\n", true, "B"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const std::string text = std::string("NAME S\n") + c.head +
                             "ROWS\n N  A\n N  B\n L  R\nCOLUMNS\n    X  A  1  B  2\n"
                             "    X  R  1\nRHS\n    RHS  R  1\nENDATA\n";
    HostModel m;
    std::string error;
    ASSERT_TRUE(refhost::readMps(write("sense.mps", text), m, error)) << error;
    EXPECT_EQ(m.maximize(), c.maximize);
    EXPECT_EQ(m.objectiveCoefficient(0), c.objective[0] == 'A' ? 1.0 : 2.0);
    // The other free row stays as an equation of relation "free".
    ASSERT_EQ(m.numEquations(), 2);
    EXPECT_EQ(m.equationName(0), c.objective[0] == 'A' ? "B" : "A");
    EXPECT_EQ(m.relation(0), RT_EQN_FREE);
  }
}

TEST_F(MpsFile, IntegerColumnsAndTheBoundsConventions) {
  // I1..I3 between markers: without bounds binary; a bound gives the usual defaults. An UP below
  // 0 on a column without other bounds frees its lower side; LI, UI and BV make integers. Only
  // the first bound vector counts.
  const std::string text =
      "NAME B\nROWS\n N  C\n L  R\nCOLUMNS\n    M  'MARKER'  'INTORG'\n"
      "    I1  R  1\n    I2  R  1\n    I3  R  1\n    M  'MARKER'  'INTEND'\n"
      "    X1  R  1\n    X2  R  1\n    X3  R  1\n    X4  R  1\n    X5  R  1\n    X6  R  1\n"
      "RHS\n    R  1\nBOUNDS\n LO BND  I2  2\n UP BND  I3  7\n UP BND  X1  -2\n"
      " LO BND  X2  -1\n UP BND  X2  -0.5\n LI BND  X3  -4\n UI BND  X4  9\n BV BND  X5\n"
      " UP BND  X6  5\n UP OTHER  X6  6\nENDATA\n";
  HostModel m;
  std::string error;
  ASSERT_TRUE(refhost::readMps(write("intbounds.mps", text), m, error)) << error;
  struct Column {
    const char* name;
    double lower, upper;
    int type;
  };
  const Column columns[] = {
      {"I1", 0, 1, RT_VAR_INTEGER},        {"I2", 2, kInfinity, RT_VAR_INTEGER},
      {"I3", 0, 7, RT_VAR_INTEGER},        {"X1", -kInfinity, -2, RT_VAR_CONTINUOUS},
      {"X2", -1, -0.5, RT_VAR_CONTINUOUS}, {"X3", -4, kInfinity, RT_VAR_INTEGER},
      {"X4", 0, 9, RT_VAR_INTEGER},        {"X5", 0, 1, RT_VAR_INTEGER},
      {"X6", 0, 5, RT_VAR_CONTINUOUS}};
  for (const Column& c : columns) {
    SCOPED_TRACE(c.name);
    const int j = variable(m, c.name);
    ASSERT_GE(j, 0);
    EXPECT_EQ(m.lower()[j], c.lower);
    EXPECT_EQ(m.upper()[j], c.upper);
    EXPECT_EQ(m.variableType(j), c.type);
  }
  EXPECT_EQ(m.rhs()[0], 1.0) << "a right-hand side without a vector name";
}

TEST_F(MpsFile, OnlyTheFirstRightHandSideVectorCounts) {
  const std::string text =
      "NAME V\nROWS\n N  C\n L  R\n G  S\nCOLUMNS\n    X  R  1  S  1\nRHS\n"
      "    RHS1  R  4\n    RHS2  R  9  S  9\n    RHS1  S  2\nENDATA\n";
  HostModel m;
  std::string error;
  ASSERT_TRUE(refhost::readMps(write("vectors.mps", text), m, error)) << error;
  EXPECT_EQ(m.rhs()[0], 4.0);
  EXPECT_EQ(m.rhs()[1], 2.0);
}

TEST_F(MpsFile, FilesThatCannotBeReadGiveOneLineErrors) {
  struct Case {
    const char* label;
    std::string text;
    const char* mentions;  // with the line
  };
  const std::string head = "NAME X\nROWS\n N  C\n L  R\nCOLUMNS\n";  // COLUMNS is line 5
  const std::string tail = "RHS\n    RHS  R  1\nENDATA\n";
  const Case cases[] = {
      {"not mps", "this is\nnot a model\n", "line 1: the file starts with this where NAME"},
      // COIN's reader: out-of-bounds writes for these two, an empty model for the third.
      {"RHS before NAME", "RHS\n    RHS  R  1\nNAME X\n", "line 1: the file starts with RHS"},
      {"BOUNDS before NAME", "BOUNDS\n UP BND X 1\n", "line 1: the file starts with BOUNDS"},
      {"only RHS", "RHS\n", "line 1: the file starts with RHS where NAME must come first"},
      {"a stray line in the SOS section",
       head + "    X  R  1\n" + tail.substr(0, tail.size() - 7) + "SOS\n    X  1\nENDATA\n",
       "line 10: a set member before any set"},
      // COIN's reader gave "optimal, objective 0": the second COST took the entries.
      {"the objective row twice", "NAME X\nROWS\n N  C\n N  C\n", "line 4: a second row named C"},
      {"a column split over two groups", head + "    X  C  1\n    Y  R  1\n    X  R  1\n" + tail,
       "line 8: column X appears again after other columns"},
      {"a row twice in a column", head + "    X  R  1\n    X  R  2\n" + tail,
       "line 7: a second entry of column X in row R"},
      {"unknown row", head + "    X  C  1  NOROW  1\n" + tail, "line 6: unknown row NOROW"},
      {"an error after the objective sense, at its line in the file",
       "NAME X\nOBJSENSE\n    MAX\nROWS\n N  C\n L  R\nCOLUMNS\n    X  C  1.0  NOROW  1.0\n",
       "line 8: unknown row NOROW"},
      {"NaN value", head + "    X  R  nan\n" + tail, "line 6: the value nan is not a number"},
      {"malformed value", head + "    X  R  1.2.3\n" + tail, "the value 1.2.3 is not a number"},
      {"hexadecimal value", head + "    X  R  0x10\n" + tail, "the value 0x10 is not a number"},
      {"infinite coefficient", head + "    X  R  1e999\n" + tail, "the value 1e999 is not finite"},
      {"NaN weight",
       head + "    X  R  1\n" + tail.substr(0, tail.size() - 7) + "SOS\n S1 SOS s 1\n    X  nan\n",
       "line 11: the weight nan is not a number"},
      {"a set without members",
       head + "    X  R  1\n" + tail.substr(0, tail.size() - 7) + "SOS\n S1 SOS s 1\nENDATA\n",
       "line 11: set s has no members"},
      {"a column twice in a set",
       head + "    X  R  1\n" + tail.substr(0, tail.size() - 7) +
           "SOS\n S1 SOS s 1\n    X  1\n    X  2\n",
       "line 12: column X is in set s twice"},
      {"sections out of order", head + "    X  R  1\nRANGES\n    RNG  R  1\nRHS\n",
       "line 9: the RHS section comes after RANGES"},
      {"no ROWS section", "NAME X\nCOLUMNS\n", "line 2: COLUMNS before any ROWS section"},
      {"no COLUMNS section", "NAME X\nROWS\n N  C\nRHS\n", "line 4: RHS before any COLUMNS"},
      {"cut short", head + "    X  R  1\n", "line 6: the file ends without ENDATA"},
      {"a second right-hand side", head + "    X  R  1\nRHS\n    RHS  R  1\n    RHS  R  2\n",
       "line 9: a second right-hand side for row R"},
      {"unknown bound type",
       head + "    X  R  1\n" + tail.substr(0, tail.size() - 7) + "BOUNDS\n XX BND X 1\n",
       "line 10: unknown bound type XX"},
      {"semi-continuous",
       head + "    X  R  1\n" + tail.substr(0, tail.size() - 7) + "BOUNDS\n SC BND X 1\n",
       "line 10: column X is semi-continuous"},
      {"unknown column in BOUNDS",
       head + "    X  R  1\n" + tail.substr(0, tail.size() - 7) + "BOUNDS\n UP BND Y 1\n",
       "line 10: unknown column Y"},
      {"a quadratic objective",
       head + "    X  R  1\n" + tail.substr(0, tail.size() - 7) + "QUADOBJ\n    X  X  1\n",
       "line 9: the QUADOBJ section is not supported"},
      {"binary data", "NAME X\nROWS\n N \x01\x02\n", "line 3: a control character (code 1)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const std::string path = write("bad.mps", c.text);
    HostModel m;
    std::string error;
    EXPECT_FALSE(refhost::readMps(path, m, error));
    EXPECT_EQ(error.rfind(path + ", ", 0), 0u) << error;
    EXPECT_NE(error.find(c.mentions), std::string::npos) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
  }
}

TEST_F(MpsFile, OnlyRegularFilesAreRead) {
  // COIN's reader read a file named stdin from standard input, and /dev/zero until memory ran
  // out.
  HostModel m;
  std::string error;
  EXPECT_FALSE(refhost::readMps("/dev/zero", m, error));
  EXPECT_EQ(error, "cannot read /dev/zero: it is not a regular file");
  EXPECT_FALSE(refhost::readMps(pathFor("no-such-model.mps"), m, error));
  EXPECT_NE(error.find("cannot open"), std::string::npos) << error;

  const std::string dir = ::testing::TempDir() + std::to_string(getpid()) + "-stdin";
  ASSERT_EQ(mkdir(dir.c_str(), 0700), 0);
  const std::string file = dir + "/stdin";
  std::ofstream(file) << smallModel("R");
  char old[4096];
  ASSERT_NE(getcwd(old, sizeof old), nullptr);
  ASSERT_EQ(chdir(dir.c_str()), 0);
  const bool read = refhost::readMps("stdin", m, error);
  EXPECT_EQ(chdir(old), 0);
  std::remove(file.c_str());
  rmdir(dir.c_str());
  ASSERT_TRUE(read) << error;
  EXPECT_EQ(m.name, "LONG");
}

}  // namespace
