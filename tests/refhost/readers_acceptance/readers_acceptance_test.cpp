// Every Netlib and MIPLIB 3 file read by the host's MPS reader gives the model that COIN's
// reader gives under the host's conventions (the reader this one replaced); the same model,
// written by COIN in the LP format, read back by the LP reader gives it again.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <coin/CoinLpIO.hpp>
#include <coin/CoinMessageHandler.hpp>
#include <coin/CoinMpsIO.hpp>
#include <coin/CoinPackedMatrix.hpp>
#include <cstdio>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "mps_instance.h"
#include "readers/lp_reader.h"
#include "readers/mps_reader.h"

namespace {

using refhost::HostModel;
using refhost::kInfinity;
using Case = testdata::SetCase;

std::string caseName(const ::testing::TestParamInfo<Case>& info) { return info.param.instance; }

double hostBound(double v) { return std::max(-kInfinity, std::min(kInfinity, v)); }

// COIN gives an integer column without an upper bound its largest integer.
double coinUpper(const CoinMpsIO& mps, int j) {
  const double u = mps.getColUpper()[j];
  return mps.isInteger(j) && u >= 2147483647.0 ? kInfinity : hostBound(u);
}

// The model as the earlier host built it from COIN's reader (every test file here has one free
// row, the objective).
void fromCoin(const CoinMpsIO& mps, HostModel& m) {
  for (int j = 0; j < mps.getNumCols(); ++j) {
    const int v =
        m.addVariable(mps.columnName(j), hostBound(mps.getColLower()[j]), coinUpper(mps, j),
                      mps.isInteger(j) ? RT_VAR_INTEGER : RT_VAR_CONTINUOUS);
    m.setObjective(v, mps.getObjCoefficients()[j]);
  }
  const char* sense = mps.getRowSense();
  for (int i = 0; i < mps.getNumRows(); ++i) {
    const double lo = mps.getRowLower()[i], up = mps.getRowUpper()[i];
    if (sense[i] == 'L') m.addEquation(mps.rowName(i), RT_EQN_LE, up);
    if (sense[i] == 'G') m.addEquation(mps.rowName(i), RT_EQN_GE, lo);
    if (sense[i] == 'E') m.addEquation(mps.rowName(i), RT_EQN_EQ, up);
    if (sense[i] == 'R') m.addEquation(mps.rowName(i), RT_EQN_EQ, lo == up ? up : 0.0);
  }
  const CoinPackedMatrix* byCol = mps.getMatrixByCol();
  for (int j = 0; j < byCol->getNumCols(); ++j) {
    for (CoinBigIndex e = byCol->getVectorFirst(j); e < byCol->getVectorLast(j); ++e) {
      m.addTerm(byCol->getIndices()[e], j, byCol->getElements()[e]);
    }
  }
  for (int i = 0; i < mps.getNumRows(); ++i) {
    const double lo = mps.getRowLower()[i], up = mps.getRowUpper()[i];
    if (sense[i] != 'R' || lo == up) continue;
    m.addTerm(i, m.addVariable(std::string(mps.rowName(i)) + "_SLK", lo, up), -1.0);
  }
  m.setObjectiveConstant(0.0 - mps.objectiveOffset());
}

bool near(double a, double b, double tolerance) {
  return a == b || std::fabs(a - b) <= tolerance * std::max(1.0, std::fabs(b));
}

// Names, bounds, types, objective, relations, right-hand sides and the matrix, to `tolerance`;
// variables and equations matched by name, as an LP file lists the variables in the order they
// first appear.
// With `positional`, a's names are the LP writer's defaults "x<j>" and "cons<i>".
void expectSameModel(HostModel& a, HostModel& b, double tolerance, bool positional = false) {
  EXPECT_EQ(a.objectiveSense(), b.objectiveSense());
  EXPECT_TRUE(near(a.objectiveConstant(), b.objectiveConstant(), tolerance));
  ASSERT_EQ(a.numVariables(), b.numVariables());
  ASSERT_EQ(a.numEquations(), b.numEquations());
  std::map<std::string, int> columnOf, rowOf;
  for (int j = 0; j < b.numVariables(); ++j) {
    columnOf[positional ? "x" + std::to_string(j) : std::string(b.variableName(j))] = j;
  }
  for (int i = 0; i < b.numEquations(); ++i) {
    rowOf[positional ? "cons" + std::to_string(i) : std::string(b.equationName(i))] = i;
  }
  int faults = 0;
  std::vector<int> column(a.numVariables()), row(a.numEquations());
  for (int j = 0; j < a.numVariables() && faults < 5; ++j) {
    ASSERT_EQ(columnOf.count(std::string(a.variableName(j))), 1u) << a.variableName(j);
    const int k = column[j] = columnOf[std::string(a.variableName(j))];
    const bool same = near(a.lower()[j], b.lower()[k], tolerance) &&
                      near(a.upper()[j], b.upper()[k], tolerance) &&
                      a.variableType(j) == b.variableType(k) &&
                      near(a.objectiveCoefficient(j), b.objectiveCoefficient(k), tolerance);
    EXPECT_TRUE(same) << "variable " << a.variableName(j) << " [" << a.lower()[j] << ", "
                      << a.upper()[j] << "] type " << a.variableType(j) << " c "
                      << a.objectiveCoefficient(j) << " against [" << b.lower()[k] << ", "
                      << b.upper()[k] << "] type " << b.variableType(k) << " c "
                      << b.objectiveCoefficient(k);
    faults += !same;
  }
  for (int i = 0; i < a.numEquations() && faults < 5; ++i) {
    ASSERT_EQ(rowOf.count(std::string(a.equationName(i))), 1u) << a.equationName(i);
    const int k = row[i] = rowOf[std::string(a.equationName(i))];
    const bool same = a.relation(i) == b.relation(k) && near(a.rhs()[i], b.rhs()[k], tolerance);
    EXPECT_TRUE(same) << "equation " << a.equationName(i) << " " << a.relation(i) << " "
                      << a.rhs()[i] << " against " << b.relation(k) << " " << b.rhs()[k];
    faults += !same;
  }
  if (faults > 0) return;
  // The entries, a's in b's numbering.
  auto triplets = [](HostModel& m, const std::vector<int>* rows, const std::vector<int>* cols) {
    m.evaluateDerivatives();
    std::vector<std::tuple<int, int, double>> t;
    for (std::size_t e = 0; e < m.jacobianValues().size(); ++e) {
      const int i = m.jacobianRows()[e] - 1, j = m.jacobianColumns()[e] - 1;
      t.emplace_back(rows ? (*rows)[i] : i, cols ? (*cols)[j] : j, m.jacobianValues()[e]);
    }
    std::sort(t.begin(), t.end());
    return t;
  };
  const auto ta = triplets(a, &row, &column), tb = triplets(b, nullptr, nullptr);
  ASSERT_EQ(ta.size(), tb.size());
  for (std::size_t e = 0; e < ta.size() && faults < 5; ++e) {
    const bool same = std::get<0>(ta[e]) == std::get<0>(tb[e]) &&
                      std::get<1>(ta[e]) == std::get<1>(tb[e]) &&
                      near(std::get<2>(ta[e]), std::get<2>(tb[e]), tolerance);
    EXPECT_TRUE(same) << "entry of " << b.equationName(std::get<0>(tb[e])) << " and "
                      << b.variableName(std::get<1>(tb[e])) << ": " << std::get<2>(ta[e])
                      << " against " << std::get<2>(tb[e]);
    faults += !same;
  }
}

class TestSetFile : public ::testing::TestWithParam<Case> {
 protected:
  void SetUp() override {
    if (GetParam().absent()) {
      GTEST_SKIP() << "test data not found under " << testdata::dataDir() << "/" << GetParam().set;
    }
    quiet_.setLogLevel(0);
    coin_.passInMessageHandler(&quiet_);
    ASSERT_EQ(coin_.readMps(GetParam().path().c_str(), ""), 0);
  }
  CoinMessageHandler quiet_;
  CoinMpsIO coin_;
};

TEST_P(TestSetFile, TheMpsReaderReadsWhatCoinsReaderRead) {
  HostModel ours, theirs;
  std::string error;
  ASSERT_TRUE(refhost::readMps(GetParam().path(), ours, error)) << error;
  fromCoin(coin_, theirs);
  EXPECT_EQ(ours.name, coin_.getProblemName());
  // COIN's own conversion of decimal text is off by an ulp at times; this reader's is exact.
  expectSameModel(ours, theirs, 1e-15);
}

TEST_P(TestSetFile, TheLpReaderReadsTheModelInLpFormat) {
  bool ranged = false;
  for (int i = 0; i < coin_.getNumRows(); ++i) ranged = ranged || coin_.getRowSense()[i] == 'R';
  if (ranged) GTEST_SKIP() << "COIN writes a ranged row as two rows in the LP format";
  CoinLpIO lp;
  lp.passInMessageHandler(&quiet_);
  lp.setLpDataWithoutRowAndColNames(
      *coin_.getMatrixByRow(), coin_.getColLower(), coin_.getColUpper(), coin_.getObjCoefficients(),
      coin_.integerColumns(), coin_.getRowLower(), coin_.getRowUpper());
  std::vector<const char*> rows, columns;
  for (int i = 0; i < coin_.getNumRows(); ++i) rows.push_back(coin_.rowName(i));
  rows.push_back(coin_.rowName(coin_.getNumRows()));  // the objective's
  for (int j = 0; j < coin_.getNumCols(); ++j) columns.push_back(coin_.columnName(j));
  // The LP format's names are narrower than MPS's (no leading digit, for one): with a name it
  // cannot write, the writer numbers all of them.
  const bool named = lp.are_invalid_names(rows.data(), coin_.getNumRows() + 1, true) == 0 &&
                     lp.are_invalid_names(columns.data(), coin_.getNumCols(), false) == 0;
  if (named) lp.setLpDataRowAndColNames(rows.data(), columns.data());
  lp.setDecimals(17);
  const std::string path =
      ::testing::TempDir() + std::to_string(getpid()) + "-" + GetParam().instance + ".lp";
  ASSERT_EQ(lp.writeLp(path.c_str(), true), 0);

  HostModel fromLp, fromMps;
  std::string error;
  const bool read = refhost::readLp(path, fromLp, error);
  if (read) std::remove(path.c_str());
  ASSERT_TRUE(read) << error;
  ASSERT_TRUE(refhost::readMps(GetParam().path(), fromMps, error)) << error;
  if (named) {
    EXPECT_EQ(fromLp.name, fromMps.name);
  }
  // COIN's writer runs an objective constant into the next keyword, so it writes none here.
  fromMps.setObjectiveConstant(0.0);
  expectSameModel(fromLp, fromMps, 1e-12, !named);
}

INSTANTIATE_TEST_SUITE_P(Netlib, TestSetFile, ::testing::ValuesIn(testdata::setCases("netlib")),
                         caseName);
INSTANTIATE_TEST_SUITE_P(Miplib3, TestSetFile, ::testing::ValuesIn(testdata::setCases("miplib3")),
                         caseName);

}  // namespace
