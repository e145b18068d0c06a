// Reading LP-format files into the host model: the objective with its sense and constant,
// constraints in each form the format allows with ranges as equalities with a bounded slack,
// bounds, integer and binary variables, ordered sets, the same model as the MPS reader's for
// the same problem, the reader chosen by the file's name, and the files it refuses with the
// line at fault.
#include "readers/lp_reader.h"

#include <gtest/gtest.h>

#include <string>

#include "model_file_test.h"
#include "readers/model_file.h"
#include "readers/mps_reader.h"

namespace {

using refhost::HostModel;
using refhost::kInfinity;
using LpFile = refhost_test::ModelFileTest;

// Every feature at once.
const char* const kFeatures = R"(\Problem name: FEATURES
Maximize
 value: 2 x1 + 3x2 - 0.5 x3 + 4 + x1
   - 1.5e1 x4
Subject To
 c1: x1 + x2 + x3 >= 2
 -3 <= x1 - x2 <= 5
 range2: 10 >= x3 + x4 + 1 >= -2
 lim: 3 >= x2 + x4
 eq: x1 + x4 + 2 = 1
 nofinite: x1 + x2 <= +inf
 x1 + x2 + x3 + x4
   - 2 x5 =< 8
Bounds
 0 <= x1 <= 4
 -inf <= x2 <= 10
 x3 free
 x4 >= -2
 x5 = 1.5
 -5 <= x6
 x7 <= -1
 x8 <= 7
General
 x2 x6
Binary
 x8
SOS
 s1: S1:: x1:1 x2:2 x3:3
 S2:: x4:3 x5:1
   x6:2
End
)";

TEST_F(LpFile, ObjectiveAndConstraintsInEachForm) {
  HostModel m;
  std::string error;
  ASSERT_TRUE(refhost::readLp(write("features.lp", kFeatures), m, error)) << error;
  EXPECT_EQ(m.name, "FEATURES");
  EXPECT_TRUE(m.maximize());
  EXPECT_EQ(m.objectiveConstant(), 4.0);
  EXPECT_EQ(m.objectiveCoefficient(variable(m, "x1")), 3.0) << "repeated terms add up";
  EXPECT_EQ(m.objectiveCoefficient(variable(m, "x4")), -15.0) << "a term on the next line";
  struct Row {
    const char* name;
    int relation;
    double rhs;
  };
  // Unnamed rows are named by their position; constants move to the right-hand side.
  const Row rows[] = {{"c1", RT_EQN_GE, 2.0},     {"c2", RT_EQN_EQ, 0.0},
                      {"range2", RT_EQN_EQ, 0.0}, {"lim", RT_EQN_LE, 3.0},
                      {"eq", RT_EQN_EQ, -1.0},    {"nofinite", RT_EQN_FREE, 0.0},
                      {"c7", RT_EQN_LE, 8.0}};
  ASSERT_EQ(m.numEquations(), 7);
  for (int i = 0; i < 7; ++i) {
    SCOPED_TRACE(rows[i].name);
    EXPECT_EQ(m.equationName(i), rows[i].name);
    EXPECT_EQ(m.relation(i), rows[i].relation);
    EXPECT_EQ(m.rhs()[i], rows[i].rhs);
  }
  // The ranges' slacks, after the file's eight variables: -3 <= x1 - x2 <= 5 and
  // -2 <= x3 + x4 + 1 <= 10.
  ASSERT_EQ(m.numVariables(), 10);
  EXPECT_EQ(m.variableName(8), "c2_SLK");
  EXPECT_EQ(m.lower()[8], -3.0);
  EXPECT_EQ(m.upper()[8], 5.0);
  EXPECT_EQ(m.variableName(9), "range2_SLK");
  EXPECT_EQ(m.lower()[9], -3.0);
  EXPECT_EQ(m.upper()[9], 9.0);
  m.values().assign(m.numVariables(), 0.0);
  m.values()[variable(m, "x1")] = 2.0;
  m.values()[variable(m, "x5")] = 1.0;
  m.values()[8] = 2.0;
  m.evaluateResiduals();
  EXPECT_EQ(m.residuals()[1], 0.0);              // x1 - x2 - s = 0
  EXPECT_EQ(m.residuals()[6], 2.0 - 2.0 - 8.0);  // the row over two lines
}

TEST_F(LpFile, BoundsTypesAndSets) {
  HostModel m;
  std::string error;
  ASSERT_TRUE(refhost::readLp(write("bounds.lp", kFeatures), m, error)) << error;
  struct Column {
    const char* name;
    double lower, upper;
    int type;
  };
  const Column columns[] = {{"x1", 0, 4, RT_VAR_CONTINUOUS},
                            {"x2", -kInfinity, 10, RT_VAR_INTEGER},
                            {"x3", -kInfinity, kInfinity, RT_VAR_CONTINUOUS},
                            {"x4", -2, kInfinity, RT_VAR_CONTINUOUS},
                            {"x5", 1.5, 1.5, RT_VAR_CONTINUOUS},
                            {"x6", -5, kInfinity, RT_VAR_INTEGER},
                            {"x7", 0, -1, RT_VAR_CONTINUOUS},
                            {"x8", 0, 1, RT_VAR_INTEGER}};
  for (const Column& c : columns) {
    SCOPED_TRACE(c.name);
    const int j = variable(m, c.name);
    ASSERT_GE(j, 0);
    EXPECT_EQ(m.lower()[j], c.lower);
    EXPECT_EQ(m.upper()[j], c.upper);
    EXPECT_EQ(m.variableType(j), c.type);
  }
  ASSERT_EQ(m.sets().size(), 2u);
  EXPECT_EQ(m.sets()[0].type, 1);
  EXPECT_EQ(m.sets()[0].members,
            (std::vector<int>{variable(m, "x1"), variable(m, "x2"), variable(m, "x3")}));
  // By weight: x5 (1), x6 (2), x4 (3); the set goes on over the line.
  EXPECT_EQ(m.sets()[1].type, 2);
  EXPECT_EQ(m.sets()[1].members,
            (std::vector<int>{variable(m, "x5"), variable(m, "x6"), variable(m, "x4")}));
}

TEST_F(LpFile, WhatCoinsWriterWrites) {
  // An empty row as "name:  = 0" right before the next label, and Integers for General.
  const std::string text =
      "\\Problem name: \n\nMinimize\nobj: 2 x0 + 3 x1\nSubject To\ncons0:  = 0\n"
      "cons1:  x0 + x1 >= 1\nBounds\n 0 <= x1 <= 5\nIntegers\nx1 \nEnd\n";
  HostModel m;
  std::string error;
  ASSERT_TRUE(refhost::readLp(write("coin.lp", text), m, error)) << error;
  EXPECT_EQ(m.name, std::to_string(getpid()) + "-coin");
  ASSERT_EQ(m.numVariables(), 2);
  ASSERT_EQ(m.numEquations(), 2);
  EXPECT_EQ(m.relation(0), RT_EQN_EQ);
  EXPECT_EQ(m.rhs()[0], 0.0);
  EXPECT_EQ(m.numTerms(), 2);
  EXPECT_EQ(m.variableType(1), RT_VAR_INTEGER);
  EXPECT_EQ(m.upper()[1], 5.0);
}

TEST_F(LpFile, TheSameModelAsItsMpsFile) {
  const std::string mps =
      "NAME          SAME\nOBJSENSE\n    MAX\nROWS\n N  PROFIT\n L  A\n G  B\n E  C\n L  D\n"
      "COLUMNS\n    MARKER  'MARKER'  'INTORG'\n    X  PROFIT  3  A  1\n    X  D  1\n"
      "    MARKER  'MARKER'  'INTEND'\n    Y  PROFIT  5  B  2\n    Y  C  1  D  1\n"
      "RHS\n    RHS  PROFIT  -2  A  4\n    RHS  B  1  C  3\n    RHS  D  9\nRANGES\n"
      "    RNG  D  4\nBOUNDS\n UP BND  X  8\n MI BND  Y\nENDATA\n";
  const std::string lp =
      "\\Problem name: SAME\nmaximize\n PROFIT: 3 X + 5 Y + 2\nsubject to\n A: X <= 4\n"
      " B: 2 Y >= 1\n C: Y = 3\n D: 5 <= X + Y <= 9\nbounds\n X <= 8\n -inf <= Y\n"
      "general\n X\nend\n";
  HostModel a, b;
  std::string error;
  ASSERT_TRUE(refhost::readMps(write("same.mps", mps), a, error)) << error;
  ASSERT_TRUE(refhost::readLp(write("same.lp", lp), b, error)) << error;
  EXPECT_EQ(a.name, b.name);
  EXPECT_EQ(a.maximize(), b.maximize());
  EXPECT_EQ(a.objectiveConstant(), b.objectiveConstant());
  ASSERT_EQ(a.numVariables(), b.numVariables());
  ASSERT_EQ(a.numEquations(), b.numEquations());
  for (int j = 0; j < a.numVariables(); ++j) {
    SCOPED_TRACE(a.variableName(j));
    EXPECT_EQ(a.variableName(j), b.variableName(j));
    EXPECT_EQ(a.lower()[j], b.lower()[j]);
    EXPECT_EQ(a.upper()[j], b.upper()[j]);
    EXPECT_EQ(a.variableType(j), b.variableType(j));
    EXPECT_EQ(a.objectiveCoefficient(j), b.objectiveCoefficient(j));
  }
  for (int i = 0; i < a.numEquations(); ++i) {
    SCOPED_TRACE(a.equationName(i));
    EXPECT_EQ(a.equationName(i), b.equationName(i));
    EXPECT_EQ(a.relation(i), b.relation(i));
    EXPECT_EQ(a.rhs()[i], b.rhs()[i]);
  }
  a.evaluateDerivatives();
  b.evaluateDerivatives();
  EXPECT_EQ(a.jacobianValues().size(), b.jacobianValues().size());
}

TEST_F(LpFile, TheReaderFollowsTheFilesName) {
  const std::string lp = "Minimize\n obj: x\nSubject To\n x >= 1\nEnd\n";
  HostModel plain, packed, upper;
  std::string error;
  ASSERT_TRUE(refhost::readModel(write("model.lp", lp), plain, error)) << error;
  ASSERT_TRUE(refhost::readModel(writeGzip("model.lp.gz", lp), packed, error)) << error;
  ASSERT_TRUE(refhost::readModel(write("MODEL.LP", lp), upper, error)) << error;
  // Without a problem-name comment the model is named after the file.
  EXPECT_EQ(plain.name, std::to_string(getpid()) + "-model");
  EXPECT_EQ(packed.name, plain.name);
  EXPECT_EQ(packed.numEquations(), 1);
  EXPECT_EQ(upper.numEquations(), 1);
  // Any other name is an MPS file.
  HostModel other;
  EXPECT_FALSE(refhost::readModel(write("model.txt", lp), other, error));
  EXPECT_NE(error.find("where NAME must come first"), std::string::npos) << error;
}

TEST_F(LpFile, FilesThatCannotBeReadGiveOneLineErrors) {
  struct Case {
    const char* label;
    std::string text;
    const char* mentions;  // with the line
  };
  const std::string head = "Minimize\n x + y\nSubject To\n";  // constraints from line 4
  const Case cases[] = {
      {"empty", "\\ nothing but a comment\n", "line 1: the file holds no LP model"},
      {"no sense first", "Subject To\n x >= 1\nEnd\n", "line 1: the file must start with Minimize"},
      {"cut short", head + " c1: x + y >= 1\n", "line 4: the file ends without End"},
      {"cut short in a constraint", head + " c1: x + y >=\n", "the file ends where the right"},
      {"quadratic", "Minimize\n obj: [ x ^ 2 ]\nEnd\n",
       "line 2: quadratic terms are not supported"},
      {"indicator", head + " b = 1 -> x + y <= 2\nEnd\n",
       "indicator constraints are not supported"},
      {"semi-continuous", head + " x >= 1\nSemi-continuous\n x\nEnd\n",
       "line 5: semi-continuous variables are not supported"},
      {"lazy constraints", head + " x >= 1\nLazy Constraints\n x <= 2\nEnd\n",
       "line 5: Lazy sections are not supported"},
      {"a constraint name twice", head + " a: x >= 1\n a: y >= 1\nEnd\n",
       "line 5: a second constraint named a"},
      {"an unnamed constraint's name given later", head + " x >= 1\n c1: y >= 1\nEnd\n",
       "line 5: a second constraint named c1 (unnamed constraints"},
      {"no relation", head + " x + y 3\nEnd\n", "line 4: unexpected number 3 in a constraint"},
      {"variables on the right", head + " x >= y\nEnd\n", "line 4: unexpected name y where the"},
      {"two constraints on a line", head + " x >= 1 y >= 2\nEnd\n",
       "line 4: unexpected name y after the end of the item"},
      {"a range both ways", head + " 1 <= x + y >= 3\nEnd\n", "a range takes <= on both sides"},
      {"a constraint without variables", head + " 1 <= 3\nEnd\n", "a constraint without variables"},
      {"an impossible constraint", head + " x + y >= +inf\nEnd\n", "a constraint that no value"},
      {"numbers too large", head + " 1e308 x + 1e308 x >= 1\nEnd\n", "too large to add up"},
      {"a coefficient too large", "Minimize\n 1e999 x\nEnd\n", "the number 1e999 is too large"},
      {"a sign alone", "Minimize\n x + \nSubject To\nEnd\n", "after a sign, where a term"},
      {"a lower bound of +inf", head + " x >= 1\nBounds\n x >= inf\nEnd\n",
       "line 6: variable x gets a lower bound of +infinity"},
      {"a bound both ways", head + " x >= 1\nBounds\n 1 <= x >= 3\nEnd\n",
       "a bound on both sides takes <= twice"},
      {"a bound without a number", head + " x >= 1\nBounds\n x <= y\nEnd\n",
       "line 6: unexpected name y in a bound"},
      {"a set without members", head + " x >= 1\nSOS\n s: S1::\nEnd\n",
       "line 6: set s has no members"},
      {"a variable twice in a set", head + " x >= 1\nSOS\n s: S2:: x:1 y:2 x:3\nEnd\n",
       "line 6: variable x is in set s twice"},
      {"a set of type 3", head + " x >= 1\nSOS\n s: S3:: x:1\nEnd\n",
       "line 6: unexpected name s in the SOS section"},
      {"a NaN weight", head + " x >= 1\nSOS\n s: S1:: x:nan\nEnd\n", "the member's weight"},
      {"constraints after bounds", head + " x >= 1\nBounds\n x <= 1\nSubject To\n y >= 1\nEnd\n",
       "line 7: the constraints come after another section"},
      {"a second objective", head + " x >= 1\nMaximize\n x\nEnd\n", "line 5: a second objective"},
      {"binary data", "Minimize\n x \x01\nEnd\n", "line 2: a control character (code 1)"},
      {"a name starting with a point", "Minimize\n .x\nEnd\n", "a name cannot start with '.'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const std::string path = write("bad.lp", c.text);
    HostModel m;
    std::string error;
    EXPECT_FALSE(refhost::readLp(path, m, error));
    EXPECT_EQ(error.rfind(path + ", ", 0), 0u) << error;
    EXPECT_NE(error.find(c.mentions), std::string::npos) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
  }
}

}  // namespace
