#include "lp_fixture.h"

#include <ClpSolve.hpp>
#include <CoinMessageHandler.hpp>
#include <CoinMpsIO.hpp>
#include <CoinPackedMatrix.hpp>
#include <algorithm>
#include <cmath>
#include <random>

namespace diagtest {
namespace {

class Silent : public CoinMessageHandler {
 public:
  Silent() { setLogLevel(0); }
  int print() override { return 0; }
};

// One handler for every fixture model; it outlives them all.
Silent* silent() {
  static Silent handler;
  return &handler;
}

std::unique_ptr<ClpSimplex> silentModel() {
  auto model = std::make_unique<ClpSimplex>();
  model->passInMessageHandler(silent());
  model->setLogLevel(0);
  return model;
}

std::vector<std::vector<double>> denseMatrix(const CoinPackedMatrix& m) {
  const int rows = m.getNumRows();
  const int cols = m.getNumCols();
  std::vector<std::vector<double>> a(rows, std::vector<double>(cols, 0.0));
  for (int j = 0; j < cols; ++j) {
    for (CoinBigIndex k = m.getVectorStarts()[j];
         k < m.getVectorStarts()[j] + m.getVectorLengths()[j]; ++k) {
      a[m.getIndices()[k]][j] += m.getElements()[k];
    }
  }
  return a;
}

double matrixOneNorm(const std::vector<std::vector<double>>& b) {
  const size_t n = b.size();
  double norm = 0.0;
  for (size_t j = 0; j < n; ++j) {
    double sum = 0.0;
    for (size_t i = 0; i < n; ++i) sum += std::fabs(b[i][j]);
    norm = std::max(norm, sum);
  }
  return norm;
}

// Gauss-Jordan with partial pivoting; false when singular.
bool invert(std::vector<std::vector<double>>& b) {
  const size_t n = b.size();
  std::vector<std::vector<double>> inv(n, std::vector<double>(n, 0.0));
  for (size_t i = 0; i < n; ++i) inv[i][i] = 1.0;
  for (size_t c = 0; c < n; ++c) {
    size_t p = c;
    for (size_t r = c + 1; r < n; ++r) {
      if (std::fabs(b[r][c]) > std::fabs(b[p][c])) p = r;
    }
    if (std::fabs(b[p][c]) < 1e-300) return false;
    std::swap(b[p], b[c]);
    std::swap(inv[p], inv[c]);
    const double d = b[c][c];
    for (size_t k = 0; k < n; ++k) {
      b[c][k] /= d;
      inv[c][k] /= d;
    }
    for (size_t r = 0; r < n; ++r) {
      const double f = b[r][c];
      if (r == c || f == 0.0) continue;
      for (size_t k = 0; k < n; ++k) {
        b[r][k] -= f * b[c][k];
        inv[r][k] -= f * inv[c][k];
      }
    }
  }
  b = std::move(inv);
  return true;
}

struct Bounds {
  std::vector<double> rowLower, rowUpper, colLower, colUpper;
};

// The conflict's rows and bounds, everything else relaxed, one member left out.
Bounds subsystemBounds(const ClpSimplex& model, const cpxcoin::Conflict& conflict, int skip) {
  Bounds b{std::vector<double>(model.numberRows(), -kInf),
           std::vector<double>(model.numberRows(), kInf),
           std::vector<double>(model.numberColumns(), -kInf),
           std::vector<double>(model.numberColumns(), kInf)};
  int position = 0;
  for (int r : conflict.rows) {
    if (position++ == skip) continue;
    b.rowLower[r] = model.getRowLower()[r];
    b.rowUpper[r] = model.getRowUpper()[r];
  }
  for (size_t k = 0; k < conflict.cols.size(); ++k) {
    const int j = conflict.cols[k];
    const int status = conflict.colStatus[k];
    if (status == 4 || status == 3) {
      if (position++ != skip) b.colLower[j] = model.getColLower()[j];
    }
    if (status == 5 || status == 3) {
      if (position++ != skip) b.colUpper[j] = model.getColUpper()[j];
    }
  }
  return b;
}

}  // namespace

std::unique_ptr<ClpSimplex> makeModel(const DenseLp& lp) {
  const int rows = static_cast<int>(lp.a.size());
  const int cols = static_cast<int>(lp.cost.size());
  std::vector<CoinBigIndex> start(1, 0);
  std::vector<int> index;
  std::vector<double> value;
  for (int j = 0; j < cols; ++j) {
    for (int i = 0; i < rows; ++i) {
      if (lp.a[i][j] == 0.0) continue;
      index.push_back(i);
      value.push_back(lp.a[i][j]);
    }
    start.push_back(static_cast<CoinBigIndex>(index.size()));
  }
  auto model = silentModel();
  model->loadProblem(cols, rows, start.data(), index.data(), value.data(), lp.colLower.data(),
                     lp.colUpper.data(), lp.cost.data(), lp.rowLower.data(), lp.rowUpper.data());
  return model;
}

int solve(ClpSimplex& model, Method method, bool presolve) {
  ClpSolve options;
  options.setSolveType(method == Method::kDual     ? ClpSolve::useDual
                       : method == Method::kPrimal ? ClpSolve::usePrimal
                                                   : ClpSolve::useBarrier);
  options.setPresolveType(presolve ? ClpSolve::presolveOn : ClpSolve::presolveOff);
  options.setSpecialOption(2, 1);  // no interrupt handler
  model.initialSolve(options);
  return model.status();
}

std::unique_ptr<ClpSimplex> readMps(const std::string& path) {
  CoinMpsIO reader;
  reader.passInMessageHandler(silent());
  if (reader.readMps(path.c_str(), "") != 0) return nullptr;
  auto model = silentModel();
  model->loadProblem(*reader.getMatrixByCol(), reader.getColLower(), reader.getColUpper(),
                     reader.getObjCoefficients(), reader.getRowLower(), reader.getRowUpper());
  return model;
}

double denseConditionNumber(const ClpSimplex& model, const CoinPackedMatrix& matrix) {
  if (model.statusArray() == nullptr) return -1.0;
  const int rows = model.numberRows();
  const auto a = denseMatrix(matrix);
  std::vector<std::vector<double>> b(rows);
  for (int j = 0; j < model.numberColumns(); ++j) {
    if (model.getColumnStatus(j) != ClpSimplex::basic) continue;
    for (auto& line : b) line.push_back(0.0);
    for (int i = 0; i < rows; ++i) b[i].back() = a[i][j];
  }
  for (int r = 0; r < rows; ++r) {
    if (model.getRowStatus(r) != ClpSimplex::basic) continue;
    for (int i = 0; i < rows; ++i) b[i].push_back(i == r ? 1.0 : 0.0);
  }
  if (rows == 0 || static_cast<int>(b[0].size()) != rows) return -1.0;
  const double norm = matrixOneNorm(b);
  if (!invert(b)) return -1.0;
  return norm * matrixOneNorm(b);
}

bool subsystemFeasible(const ClpSimplex& model, const cpxcoin::Conflict& conflict, int skip) {
  const Bounds b = subsystemBounds(model, conflict, skip);
  auto check = silentModel();
  const std::vector<double> zero(model.numberColumns(), 0.0);
  check->loadProblem(*model.matrix(), b.colLower.data(), b.colUpper.data(), zero.data(),
                     b.rowLower.data(), b.rowUpper.data());
  check->primal();
  return check->status() == 0;
}

int memberCount(const cpxcoin::Conflict& conflict) {
  int count = static_cast<int>(conflict.rows.size());
  for (int status : conflict.colStatus) count += status == 3 ? 2 : 1;
  return count;
}

DenseLp randomInfeasibleLp(int rows, int cols, unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> coefficient(-5.0, 5.0);
  std::uniform_real_distribution<double> point(0.0, 10.0);
  std::uniform_real_distribution<double> slack(0.0, 3.0);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  DenseLp lp;
  lp.colLower.assign(cols, 0.0);
  lp.colUpper.assign(cols, 10.0);
  lp.cost.resize(cols);
  std::vector<double> x(cols);
  for (int j = 0; j < cols; ++j) {
    x[j] = point(rng);
    lp.cost[j] = coefficient(rng);
    if (unit(rng) < 0.1) lp.colUpper[j] = kInf;
  }
  // Every row but the last holds at x; the last asks for more than a few <= rows allow together
  std::vector<int> capped;
  for (int i = 0; i + 1 < rows; ++i) {
    std::vector<double> row(cols, 0.0);
    double activity = 0.0;
    for (int j = 0; j < cols; ++j) {
      if (unit(rng) < 0.08) {
        row[j] = coefficient(rng);
        activity += row[j] * x[j];
      }
    }
    const double kind = unit(rng);
    double lower = -kInf, upper = kInf;
    if (kind < 0.5) {
      upper = activity + slack(rng);
      if (capped.size() < 6) capped.push_back(i);
    } else if (kind < 0.8) {
      lower = activity - slack(rng);
    } else if (kind < 0.9) {
      lower = upper = activity;
    } else {
      lower = activity - slack(rng);
      upper = activity + slack(rng);
    }
    lp.a.push_back(row);
    lp.rowLower.push_back(lower);
    lp.rowUpper.push_back(upper);
  }
  // ... and more than three bounded columns can add on top of them.
  std::vector<double> sum(cols, 0.0);
  double bound = 1.0;
  for (int i : capped) {
    for (int j = 0; j < cols; ++j) sum[j] += lp.a[i][j];
    bound += lp.rowUpper[i];
  }
  for (int j = 0, added = 0; j < cols && added < 3; ++j) {
    if (lp.colUpper[j] == kInf) continue;
    sum[j] += 1.0;
    bound += lp.colUpper[j];
    ++added;
  }
  lp.a.push_back(sum);
  lp.rowLower.push_back(bound);
  lp.rowUpper.push_back(kInf);
  return lp;
}

}  // namespace diagtest
