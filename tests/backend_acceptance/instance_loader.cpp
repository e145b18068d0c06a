#include "instance_loader.h"

#include <CoinHelperFunctions.hpp>
#include <CoinMessageHandler.hpp>
#include <CoinMpsIO.hpp>
#include <CoinPackedMatrix.hpp>

#include <fstream>
#include <sstream>

namespace acceptance {

std::vector<Instance> listInstances(const std::string& dataDir, const std::string& set) {
  std::vector<Instance> out;
  std::ifstream in(dataDir + "/" + set + "/optima.csv");
  std::string line;
  std::getline(in, line);  // header
  while (std::getline(in, line)) {
    const auto comma = line.find(',');
    if (comma == std::string::npos) continue;
    Instance i;
    i.set = set;
    i.name = line.substr(0, comma);
    i.optimum = std::stod(line.substr(comma + 1));
    out.push_back(i);
  }
  return out;
}

namespace {

double toInterface(double v) {
  if (v >= CPX_INFBOUND) return CPX_INFBOUND;
  if (v <= -CPX_INFBOUND) return -CPX_INFBOUND;
  return v;
}

}  // namespace

int loadInstance(cpx_env* env, cpx_lp* lp, const std::string& file, bool* integer) {
  CoinMpsIO mps;
  CoinMessageHandler quiet;
  quiet.setLogLevel(0);
  mps.passInMessageHandler(&quiet);
  if (mps.readMps(file.c_str(), "") != 0) return -1;
  const int ncols = mps.getNumCols();
  const int nrows = mps.getNumRows();
  CoinPackedMatrix matrix(*mps.getMatrixByCol());
  matrix.removeGaps();
  std::vector<int> beg(ncols), cnt(ncols);
  for (int j = 0; j < ncols; ++j) {
    beg[j] = static_cast<int>(matrix.getVectorStarts()[j]);
    cnt[j] = matrix.getVectorLengths()[j];
  }
  std::vector<double> lb(ncols), ub(ncols), rhs(nrows), rng(nrows, 0.0);
  std::string sense(nrows, 'E');
  for (int j = 0; j < ncols; ++j) {
    lb[j] = toInterface(mps.getColLower()[j]);
    ub[j] = toInterface(mps.getColUpper()[j]);
  }
  for (int i = 0; i < nrows; ++i) {
    const double lo = toInterface(mps.getRowLower()[i]);
    const double up = toInterface(mps.getRowUpper()[i]);
    if (lo == up) {
      sense[i] = 'E', rhs[i] = lo;
    } else if (lo > -CPX_INFBOUND && up < CPX_INFBOUND) {
      sense[i] = 'R', rhs[i] = lo, rng[i] = up - lo;
    } else if (lo > -CPX_INFBOUND) {
      sense[i] = 'G', rhs[i] = lo;
    } else if (up < CPX_INFBOUND) {
      sense[i] = 'L', rhs[i] = up;
    } else {
      sense[i] = 'R', rhs[i] = 0, rng[i] = CPX_INFBOUND;  // a row that bounds nothing
    }
  }
  std::vector<std::string> colNames, rowNames;
  std::vector<char*> cn, rn;
  for (int j = 0; j < ncols; ++j) colNames.push_back(mps.columnName(j));
  for (int i = 0; i < nrows; ++i) rowNames.push_back(mps.rowName(i));
  for (auto& n : colNames) cn.push_back(&n[0]);
  for (auto& n : rowNames) rn.push_back(&n[0]);
  int code = CPXcopylpwnames(env, lp, ncols, nrows, 1, mps.getObjCoefficients(), rhs.data(),
                             sense.data(), beg.data(), cnt.data(), matrix.getIndices(),
                             matrix.getElements(), lb.data(), ub.data(), rng.data(), cn.data(),
                             rn.data());
  *integer = false;
  std::string ctype(ncols, 'C');
  for (int j = 0; j < ncols; ++j) {
    if (mps.isInteger(j)) ctype[j] = 'I', *integer = true;
  }
  if (code == 0 && *integer) code = CPXcopyctype(env, lp, ctype.data());
  return code;
}

}  // namespace acceptance
