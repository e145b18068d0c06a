// Hands the solver's parameters to the optimizer environment of the major iteration, which is
// opened afresh each time. The steps run in a fixed order; a refused setting is reported on
// standard output (while messageLevel is above zero) and never stops the transfer.
//
// Each step names a row of the one parameter table, whose optimizer id it uses; only the
// advanced start and the clock type are constants.
#include <cstdio>
#include <sstream>
#include <string>

#include "params/param_table.h"
#include "solver/tzmcplex.h"

namespace {

using vexlin::IntParam;
using vexlin::RealParam;

enum class Source {
  kInt,            // an integer parameter
  kReal,           // a real parameter
  kAdvancedStart,  // constant 1, only when WSTART is 1
  kClockType,      // constant 1, its result not examined
};

struct TransferStep {
  Source source;
  int slot;  // IntParam or RealParam; unused for the constants
  const char* errorText;
};

constexpr int slotOf(IntParam p) { return static_cast<int>(p); }
constexpr int slotOf(RealParam p) { return static_cast<int>(p); }

constexpr TransferStep integer(IntParam p, const char* text) {
  return {Source::kInt, slotOf(p), text};
}
constexpr TransferStep real(RealParam p, const char* text) {
  return {Source::kReal, slotOf(p), text};
}

constexpr TransferStep kSteps[] = {
    integer(IntParam::IALG, " *** Error setting CPLEX LP algorithm option CPX_PARAM_LPMETHOD "),
    integer(IntParam::IFPRES, " *** Error setting CPLEX LP algorithm option CPX_PARAM_PREIND "),
    {Source::kAdvancedStart, 0, " *** Error setting CPLEX LP algorithm option CPX_PARAM_ADVIND "},
    integer(IntParam::IFSCAL, " *** Error setting CPLEX LP algorithm option CPX_PARAM_SCAIND "),
    integer(IntParam::ITRLOG, " *** Error setting CPLEX LP algorithm option CPX_PARAM_SIMDISPLAY "),
    integer(IntParam::ICRASH, " *** Error setting CPLEX LP algorithm option CPX_PARAM_CRAIND "),
    integer(IntParam::DEVEX, " *** Error setting CPLEX LP algorithm option CPX_PARAM_DPRIIND "),
    integer(IntParam::MAXNODE, " *** Error setting CPLEX LP algorithm option CPX_PARAM_NODELIM "),
    integer(IntParam::PERIND, " *** Error setting CPLEX LP algorithm option CPX_PARAM_PERIND "),
    integer(IntParam::NODESELECTION,
            " *** Error setting CPLEX LP algorithm option CPX_PARAM_NODESEL "),
    integer(IntParam::MIPLOG,
            " *** Error setting CPLEX LP algorithm option CPX_PARAM_MIPINTERVAL "),
    integer(IntParam::CUTSTRATEGY,
            " *** Error setting CPLEX LP algorithm option CPX_PARAM_CLIQUES "),
    real(RealParam::ZTCOST, " *** Error setting CPLEX optimality tolerance of CPX_PARAM_EPOPT "),
    real(RealParam::ZTOLZE, " *** Error setting CPLEX feasibility tolerance of CPX_PARAM_EPRHS "),
    real(RealParam::BTTOL, " *** Error setting CPLEX eta tolerance of CPX_PARAM_BTTOL "),
    real(RealParam::OPTCA, " *** Error setting CPLEX LP algorithm option CPX_PARAM_EPAGAP "),
    real(RealParam::OPTCR, " *** Error setting CPLEX LP algorithm option CPX_PARAM_EPGAP "),
    real(RealParam::ZTOLIS, " *** Error setting CPLEX LP algorithm option CPX_PARAM_EPINT "),
    real(RealParam::ZTOLRI, " *** Error setting CPLEX LP algorithm option CPX_PARAM_EPMRK "),
    real(RealParam::PERCUT, " *** Error setting CPLEX LP algorithm option CPX_PARAM_RELOBJDIF "),
    {Source::kClockType, 0, nullptr},
    integer(IntParam::ITLIM,
            " *** Error setting CPLEX maximum iteration limit of CPX_PARAM_ITLIM "),
    integer(IntParam::REINV, " *** Error setting CPLEX refactoring frequency of CPX_PARAM_REINV "),
    integer(IntParam::MIPDISPLAY,
            " *** Error setting CPLEX node log display information of CPX_PARAM_MIPDISPLAY "),
    integer(IntParam::BRDIR, " *** Error setting CPLEX MIP branching direction of "),
    integer(IntParam::VARSEL, " *** Error setting CPLEX MIP variable selection strategy of "),
    integer(IntParam::HEURFREQ, " *** Error setting CPLEX MIP heuristic frequency of "),
    integer(IntParam::COVERS, " *** Error setting CPLEX MIP covers indicator of "),
    integer(IntParam::FLOWCOVERS, " *** Error setting CPLEX MIP flow cover cuts indicator of "),
    integer(IntParam::GUBCOVERS, " *** Error setting CPLEX MIP GUB cuts indicator of "),
    integer(IntParam::IMPLBD, " *** Error setting CPLEX MIP implied bound cuts indicator of "),
    integer(IntParam::PROBE, " *** Error setting CPLEX MIP probe of "),
    integer(IntParam::INTSOLLIM, " *** Error setting CPLEX MIP solution limit of "),
    integer(IntParam::PRICELIM, " *** Error setting CPLEX Simplex pricing candidate list size of "),
    integer(IntParam::PPRIIND, " *** Error setting CPLEX Primal Simplex pricing algorithm of "),
    real(RealParam::CUTLO, " *** Error setting CPLEX Lower cutoff of "),
};
static_assert(sizeof kSteps / sizeof kSteps[0] == 36, "the transfer has 36 steps");

void refusedLine(const char* text, const std::string& value) {
  std::fputs(text, stdout);
  std::fputs(value.c_str(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

// The stream's default floating-point format: six significant digits (1e-06, 0.9999, -1e+15).
std::string realText(double value) {
  std::ostringstream out;
  out << value;
  return out.str();
}

}  // namespace

void TZMCplex::SetSolverParameters() {
  for (const TransferStep& step : kSteps) {
    int refused = 0;
    std::string value;
    switch (step.source) {
      case Source::kInt: {
        const int v = params.intValues[step.slot];
        refused = CPXsetintparam(env, vexlin::kIntParams[step.slot].optimizerId, v);
        if (refused != 0) value = std::to_string(v);
        break;
      }
      case Source::kReal: {
        const double v = params.realValues[step.slot];
        refused = CPXsetdblparam(env, vexlin::kRealParams[step.slot].optimizerId, v);
        if (refused != 0) value = realText(v);
        break;
      }
      case Source::kAdvancedStart:
        if (intValue(IntParam::WSTART) != 1) continue;
        refused = CPXsetintparam(env, CPX_PARAM_ADVIND, 1);
        value = "1";
        break;
      case Source::kClockType:
        CPXsetintparam(env, CPX_PARAM_CLOCKTYPE, 1);
        continue;
    }
    if (refused == 0 || messageLevel <= 0) continue;
    // A refused lower cutoff matters only when the objective is maximized.
    if (step.source == Source::kReal && step.slot == slotOf(RealParam::CUTLO) && objSense >= 0) {
      continue;
    }
    refusedLine(step.errorText, value);
  }
}
