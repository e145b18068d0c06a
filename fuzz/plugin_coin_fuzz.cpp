// The plug-in over the real optimizer library: a random host model (plugin_model_input.h)
// driven through up to three major iterations of one solver by CLP and CBC. Besides the
// sanitizers' verdict and the promises of every ending, an optimum of a model with ordinary
// numbers must be one: the values the host gets back satisfy its bounds, its rows as the
// plug-in loaded them, the integrality of its integer columns and its special ordered sets.
// And now and then the rows are laid through the model's own values: an LP of bounded columns
// that holds that point has an optimum, and is never called infeasible or unbounded.
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "plugin_model_input.h"

namespace {

using fuzzing::promise;

constexpr double kNoBound = 1e20;

// The rows as the plug-in forms them: row i is  scale_i * (J x)_i  (sense)  -(residual_i *
// scale_i), a right-hand side below 0.001 x ZTOLZE counting as 0. In host units that is
// (J x)_i (sense) rhs_i / scale_i.
void checkOptimum(const fuzzing::Model& m, const std::vector<double>& saved, TZMCplex& solver) {
  const int n = m.varCount[2];
  const int rows = m.eqnCount[2];
  const std::vector<double>& x = m.values;
  const int fixMip = solver.inqIntParam("FIXMIP");
  const bool relax = solver.inqIntParam("RELMIP") == 1;

  std::vector<double> tolerance(static_cast<std::size_t>(n));
  int integers = 0;
  for (int j = 0; j < n; ++j) {
    // The column is the host's variable divided by a power of ten up to its magnitude; the
    // optimizer's tolerances act on the column.
    tolerance[j] = 1e-5 * (1.0 + std::fabs(saved[j]));
    const rt_var_record& r = m.varRecords[j];
    const bool integer = r.type == RT_VAR_INTEGER || r.type == RT_VAR_BINARY;
    if (r.fixed != 0) {
      promise(std::fabs(x[j] - saved[j]) <= 1e-9 * (1.0 + std::fabs(saved[j])));
      continue;
    }
    if (integer && fixMip == 1) {
      promise(x[j] == std::trunc(saved[j] + 0.5));
      continue;
    }
    if (integer) ++integers;
    const double slack = tolerance[j] + 1e-6 * (1.0 + std::fabs(m.lower[j]));
    if (m.lower[j] > -kNoBound) promise(x[j] >= m.lower[j] - slack);
    if (m.upper[j] < kNoBound) {
      promise(x[j] <= m.upper[j] + tolerance[j] + 1e-6 * (1.0 + std::fabs(m.upper[j])));
    }
  }

  const double zero = 0.001 * solver.inqRealParam("ZTOLZE");
  for (int i = 0; i < rows; ++i) {
    const rt_eqn_record& r = m.eqnRecords[i];
    if (r.included == 0 || r.relation == RT_EQN_FREE) continue;
    double rhs = -(m.residuals[i] * m.scales[i]);
    if (std::fabs(rhs) < zero) rhs = 0.0;
    rhs /= m.scales[i];
    double activity = 0.0, size = 1.0 + std::fabs(rhs), slack = 0.0;
    for (int e = 0; e < m.nzCount; ++e) {
      if (m.jacRows[e] != i + 1) continue;
      const int j = m.jacCols[e] - 1;
      activity += m.jacVals[e] * x[j];
      size += std::fabs(m.jacVals[e] * x[j]);
      slack += std::fabs(m.jacVals[e]) * tolerance[j];
    }
    slack += 1e-4 * size;
    if (r.relation == RT_EQN_EQ) promise(std::fabs(activity - rhs) <= slack);
    if (r.relation == RT_EQN_LT || r.relation == RT_EQN_LE) promise(activity <= rhs + slack);
    if (r.relation == RT_EQN_GT || r.relation == RT_EQN_GE) promise(activity >= rhs - slack);
  }

  // Integrality and sets hold only where the problem was solved as mixed-integer.
  const bool sets = m.hasSets && !m.sets.empty();
  if (fixMip != 0 || relax || (integers == 0 && !sets)) return;
  for (int j = 0; j < n; ++j) {
    const rt_var_record& r = m.varRecords[j];
    if ((r.type == RT_VAR_INTEGER || r.type == RT_VAR_BINARY) && r.fixed == 0) {
      promise(std::fabs(x[j] - std::round(x[j])) <= 1e-6 * (1.0 + std::fabs(x[j])));
    }
  }
  if (!sets) return;
  for (const fuzzing::Model::Set& s : m.sets) {
    std::vector<int> nonzero;
    for (std::size_t k = 0; k < s.members.size(); ++k) {
      const int j = s.members[k] - 1;
      if (std::fabs(x[j]) > tolerance[j]) nonzero.push_back(static_cast<int>(k));
    }
    if (s.type == 1) promise(nonzero.size() <= 1);
    if (s.type == 2) {
      promise(nonzero.size() <= 2);
      if (nonzero.size() == 2) promise(nonzero[1] == nonzero[0] + 1);
    }
  }
}

// Row i's right-hand side in host units as the plug-in loads it (see checkOptimum).
double loadedRhs(const fuzzing::Model& m, TZMCplex& solver, int i) {
  double rhs = -(m.residuals[i] * m.scales[i]);
  if (std::fabs(rhs) < 0.001 * solver.inqRealParam("ZTOLZE")) rhs = 0.0;
  return rhs / m.scales[i];
}

std::vector<double> activities(const fuzzing::Model& m, const std::vector<double>& x) {
  std::vector<double> activity(static_cast<std::size_t>(std::max(m.eqnCount[2], 0)), 0.0);
  for (int e = 0; e < m.nzCount; ++e) {
    const int i = m.jacRows[e] - 1, j = m.jacCols[e] - 1;
    if (i >= 0 && i < m.eqnCount[2] && j >= 0 && j < m.varCount[2]) {
      activity[i] += m.jacVals[e] * x[j];
    }
  }
  return activity;
}

// Moves each value into its bounds and sets each residual so that the row holds the values
// exactly; false where the model gives no such point (crossed bounds, numbers out of range).
bool plantPoint(fuzzing::Model& m) {
  if (!m.sane) return false;
  for (int j = 0; j < m.varCount[2]; ++j) {
    if (m.lower[j] > m.upper[j]) return false;
    m.values[j] = std::min(std::max(m.values[j], m.lower[j]), m.upper[j]);
  }
  const std::vector<double> activity = activities(m, m.values);
  for (int i = 0; i < m.eqnCount[2]; ++i) m.residuals[i] = -activity[i];
  return true;
}

// A problem the plug-in solves as an LP whose every column is bounded, holding `point`: it
// cannot be infeasible nor unbounded. The point holds each row to a margin far inside the
// optimizer's tolerances, as the plug-in loaded it (a small right-hand side may count as 0).
bool boundedLpHolds(const fuzzing::Model& m, TZMCplex& solver, const std::vector<double>& point) {
  if (!m.sane || (m.hasSets && !m.sets.empty())) return false;
  const bool relax = solver.inqIntParam("RELMIP") == 1;
  for (int j = 0; j < m.varCount[2]; ++j) {
    const int type = m.varRecords[j].type;
    if (type != RT_VAR_CONTINUOUS &&
        !(relax && (type == RT_VAR_INTEGER || type == RT_VAR_BINARY))) {
      return false;
    }
    if (m.lower[j] <= -kNoBound || m.upper[j] >= kNoBound) return false;
    if (point[j] < m.lower[j] || point[j] > m.upper[j]) return false;
  }
  const std::vector<double> activity = activities(m, point);
  for (int i = 0; i < m.eqnCount[2]; ++i) {
    const rt_eqn_record& r = m.eqnRecords[i];
    if (r.included == 0 || r.relation == RT_EQN_FREE) continue;
    const double gap = activity[i] - loadedRhs(m, solver, i);
    const double margin = 1e-9 * (1.0 + std::fabs(activity[i]));
    if (r.relation == RT_EQN_EQ && std::fabs(gap) > margin) return false;
    if ((r.relation == RT_EQN_LT || r.relation == RT_EQN_LE) && gap > margin) return false;
    if ((r.relation == RT_EQN_GT || r.relation == RT_EQN_GE) && gap < -margin) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzing::quietPlugin();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  std::vector<double> saved;
  bool planted = false;
  fuzzing::runInput(
      in, /*keepItShort=*/true,
      [&](fuzzing::Model& model) {
        planted = in.ConsumeBool() && plantPoint(model);
        saved = model.values;
      },
      [&](const fuzzing::Model& model, TZMCplex& solver, const fuzzing::Out& out) {
        if (out.third && out.completed == 1 && out.outcome == 0 && model.sane) {
          checkOptimum(model, saved, solver);
        }
        // "STATUS" 7: infeasible, unbounded, or either.
        if (planted && out.third && out.completed == 1 && boundedLpHolds(model, solver, saved)) {
          promise(out.status != 7);
        }
      });
  return 0;
}
