#include "mps_instance.h"

#include <cmath>
#include <coin/CoinMpsIO.hpp>
#include <coin/CoinPackedMatrix.hpp>
#include <fstream>
#include <sstream>

namespace testdata {

namespace {

bool infinite(double v) { return std::fabs(v) >= CPX_INFBOUND; }

double finiteOr(double v, double infinity) { return infinite(v) ? infinity : v; }

}  // namespace

bool readMps(const std::string& path, MpsInstance* out, std::string* error) {
  CoinMpsIO mps;
  mps.messageHandler()->setLogLevel(0);
  mps.setInfinity(CPX_INFBOUND);
  if (mps.readMps(path.c_str(), "") != 0) {
    if (error != nullptr) *error = "cannot read " + path;
    return false;
  }
  MpsInstance& p = *out;
  p = MpsInstance{};
  p.name = mps.getProblemName();
  p.ncols = mps.getNumCols();
  p.nrows = mps.getNumRows();
  p.obj.assign(mps.getObjCoefficients(), mps.getObjCoefficients() + p.ncols);
  p.objectiveOffset = mps.objectiveOffset();
  for (int j = 0; j < p.ncols; ++j) {
    p.lb.push_back(finiteOr(mps.getColLower()[j], -CPX_INFBOUND));
    p.ub.push_back(finiteOr(mps.getColUpper()[j], CPX_INFBOUND));
    p.colnames.emplace_back(mps.columnName(j));
  }
  for (int i = 0; i < p.nrows; ++i) {
    const double lo = mps.getRowLower()[i];
    const double up = mps.getRowUpper()[i];
    double rhs = 0.0, range = 0.0;
    char sense;
    if (infinite(lo) && infinite(up)) {
      sense = 'R';  // a free row: a range of 1e20 imposes no bound
      range = CPX_INFBOUND;
    } else if (infinite(lo)) {
      sense = 'L';
      rhs = up;
    } else if (infinite(up)) {
      sense = 'G';
      rhs = lo;
    } else if (lo == up) {
      sense = 'E';
      rhs = lo;
    } else {
      sense = 'R';
      rhs = lo;
      range = up - lo;
    }
    p.sense.push_back(sense);
    p.rhs.push_back(rhs);
    p.rngval.push_back(range);
    p.rownames.emplace_back(mps.rowName(i));
  }
  CoinPackedMatrix byColumn(*mps.getMatrixByCol());
  byColumn.removeGaps();
  const CoinBigIndex* starts = byColumn.getVectorStarts();
  for (int j = 0; j < p.ncols; ++j) {
    p.matbeg.push_back(static_cast<int>(starts[j]));
    p.matcnt.push_back(byColumn.getVectorLengths()[j]);
  }
  const int nz = static_cast<int>(byColumn.getNumElements());
  p.matind.assign(byColumn.getIndices(), byColumn.getIndices() + nz);
  p.matval.assign(byColumn.getElements(), byColumn.getElements() + nz);
  bool anyInteger = false;
  std::string types;
  for (int j = 0; j < p.ncols; ++j) {
    if (mps.isInteger(j)) {
      anyInteger = true;
      types.push_back(p.lb[j] == 0.0 && p.ub[j] == 1.0 ? 'B' : 'I');
    } else {
      types.push_back('C');
    }
  }
  if (anyInteger) p.ctype = types;
  return true;
}

int MpsInstance::load(cpx_env* env, cpx_lp* lp) const {
  std::vector<char*> cn, rn;
  for (const std::string& s : colnames) cn.push_back(const_cast<char*>(s.c_str()));
  for (const std::string& s : rownames) rn.push_back(const_cast<char*>(s.c_str()));
  const int status = CPXcopylpwnames(env, lp, ncols, nrows, 1, obj.data(), rhs.data(), sense.data(),
                                     matbeg.data(), matcnt.data(), matind.data(), matval.data(),
                                     lb.data(), ub.data(), rngval.data(), cn.data(), rn.data());
  if (status != 0 || ctype.empty()) return status;
  return CPXcopyctype(env, lp, ctype.c_str());
}

std::string dataDir() {
#ifdef VEXLIN_DATA_DIR
  return VEXLIN_DATA_DIR;
#else
  return "";
#endif
}

std::vector<Optimum> readOptima(const std::string& set) {
  std::vector<Optimum> optima;
  std::ifstream in(dataDir() + "/" + set + "/optima.csv");
  std::string line;
  std::getline(in, line);  // header
  while (std::getline(in, line)) {
    const auto comma = line.find(',');
    if (comma == std::string::npos) continue;
    optima.push_back({line.substr(0, comma), std::stod(line.substr(comma + 1))});
  }
  return optima;
}

std::vector<SetCase> setCases(const std::string& set) {
  std::vector<SetCase> out;
  for (const Optimum& o : readOptima(set)) out.push_back({set, o.instance, o.objective});
  if (out.empty()) out.push_back({set, "absent", 0.0});
  return out;
}

}  // namespace testdata
