// The one table of the solver's named parameters: name, kind, index, default and the optimizer
// parameter each one feeds. Access by name and by index, the defaults and the transfer to the
// optimizer all read these rows; no other list of names exists.
#pragma once

namespace vexlin {

constexpr int kNumIntParams = 33;
constexpr int kNumRealParams = 12;
constexpr int kNumStringParams = 1;

// What an inquiry answers for a parameter that does not exist.
constexpr int kNoIntParam = 99999999;
constexpr double kNoRealParam = 1e35;
constexpr const char* kNoStringParam = "UNDEFINED";

// "LOGDIR" is held in 256 bytes: at most 255 characters and the terminator.
constexpr int kLogDirCapacity = 256;
constexpr const char* kLogDirName = "LOGDIR";

// Optimizer id 0: the parameter is not passed to the optimizer by the transfer.
constexpr int kNotPassed = 0;

// Integer parameters in storage order. Storage order is index order except for IVSCAL, which
// is stored fourth but listed at index 32.
enum class IntParam {
  IALG, IFPRES, IFSCAL, IVSCAL, ITRLOG, ICRASH, WSTART, DEVEX, REPORT, IPSLCT, RELMIP, FIXMIP,
  MAXNODE, PERIND, NODESELECTION, KAPPA, MIPLOG, CUTSTRATEGY, ITLIM, REINV, MIPDISPLAY, BRDIR,
  VARSEL, HEURFREQ, COVERS, FLOWCOVERS, GUBCOVERS, IMPLBD, PROBE, INTSOLLIM, PRICELIM, PPRIIND,
  RANKID
};

// Real parameters; storage order is index order.
enum class RealParam {
  ZTOLZE, ZTCOST, BTTOL, ZTOLDA, OPTCA, OPTCR, ZTOLIS, ZTOLPV, ZTOLRP, ZTOLRI, PERCUT, CUTLO
};

struct IntParamRow {
  const char* name;
  int index;  // 1-based, as the host lists it
  int defaultValue;
  int optimizerId;  // kNotPassed when the value steers the major iteration instead
};

struct RealParamRow {
  const char* name;
  int index;
  double defaultValue;
  int optimizerId;
};

/// Rows in storage order (the order of IntParam / RealParam).
extern const IntParamRow kIntParams[kNumIntParams];
extern const RealParamRow kRealParams[kNumRealParams];

/// The parameter block of a solver object, in its documented field order.
struct ParameterBlock {
  int numIntParams;
  int numRealParams;
  int numStringParams;
  int intValues[kNumIntParams];  // storage order
  double realValues[kNumRealParams];
  char logDir[kLogDirCapacity];
};

/// Storage slot of the integer parameter with that exact name, or -1.
int intSlotByName(const char* name);
/// Storage slot of the integer parameter with that 1-based index, or -1.
int intSlotByIndex(int index);
/// Slot of the real parameter with that exact name, or -1.
int realSlotByName(const char* name);
/// Slot of the real parameter with that 1-based index, or -1.
int realSlotByIndex(int index);

/// Every count and value at its default, "LOGDIR" empty.
void setDefaults(ParameterBlock& block);

}  // namespace vexlin
