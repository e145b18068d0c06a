#include "params/param_table.h"

#include <cstring>

#include "optimizer/cpx.h"

namespace vexlin {

const IntParamRow kIntParams[kNumIntParams] = {
    {"IALG", 1, 0, CPX_PARAM_LPMETHOD},
    {"IFPRES", 2, 1, CPX_PARAM_PREIND},
    {"IFSCAL", 3, 0, CPX_PARAM_SCAIND},
    {"IVSCAL", 32, 1, kNotPassed},  // stored fourth, listed last but one
    {"ITRLOG", 4, 1, CPX_PARAM_SIMDISPLAY},
    {"ICRASH", 5, 0, CPX_PARAM_CRAIND},
    {"WSTART", 6, 0, kNotPassed},  // decides whether the advanced start is set
    {"DEVEX", 7, 0, CPX_PARAM_DPRIIND},
    {"REPORT", 8, 0, kNotPassed},
    {"IPSLCT", 9, 1, kNotPassed},
    {"RELMIP", 10, 0, kNotPassed},
    {"FIXMIP", 11, 0, kNotPassed},
    {"MAXNODE", 12, 10000000, CPX_PARAM_NODELIM},
    {"PERIND", 13, 0, CPX_PARAM_PERIND},
    {"NODESELECTION", 14, 1, CPX_PARAM_NODESEL},
    {"KAPPA", 15, 0, kNotPassed},
    {"MIPLOG", 16, 100, CPX_PARAM_MIPINTERVAL},
    {"CUTSTRATEGY", 17, 0, CPX_PARAM_CLIQUES},
    {"ITLIM", 18, 10000000, CPX_PARAM_ITLIM},
    {"REINV", 19, 0, CPX_PARAM_REINV},
    {"MIPDISPLAY", 20, 2, CPX_PARAM_MIPDISPLAY},
    {"BRDIR", 21, 0, CPX_PARAM_BRDIR},
    {"VARSEL", 22, 0, CPX_PARAM_VARSEL},
    {"HEURFREQ", 23, 0, CPX_PARAM_HEURFREQ},
    {"COVERS", 24, 0, CPX_PARAM_COVERS},
    {"FLOWCOVERS", 25, 0, CPX_PARAM_FLOWCOVERS},
    {"GUBCOVERS", 26, 0, CPX_PARAM_GUBCOVERS},
    {"IMPLBD", 27, 0, CPX_PARAM_IMPLBD},
    {"PROBE", 28, 0, CPX_PARAM_PROBE},
    {"INTSOLLIM", 29, 10000000, CPX_PARAM_INTSOLLIM},
    {"PRICELIM", 30, 0, CPX_PARAM_PRICELIM},
    {"PPRIIND", 31, 0, CPX_PARAM_PPRIIND},
    {"RANKID", 33, -1, kNotPassed},
};

const RealParamRow kRealParams[kNumRealParams] = {
    {"ZTOLZE", 1, 1e-6, CPX_PARAM_EPRHS},
    {"ZTCOST", 2, 1e-6, CPX_PARAM_EPOPT},
    {"BTTOL", 3, 0.9999, CPX_PARAM_BTTOL},
    {"ZTOLDA", 4, 1e-9, kNotPassed},
    {"OPTCA", 5, 0.0, CPX_PARAM_EPAGAP},
    {"OPTCR", 6, 1e-5, CPX_PARAM_EPGAP},
    {"ZTOLIS", 7, 1e-6, CPX_PARAM_EPINT},
    {"ZTOLPV", 8, 1e-9, kNotPassed},
    {"ZTOLRP", 9, 1e-6, kNotPassed},
    {"ZTOLRI", 10, 0.01, CPX_PARAM_EPMRK},
    {"PERCUT", 11, 1e-4, CPX_PARAM_RELOBJDIF},
    {"CUTLO", 12, -1e15, CPX_PARAM_CUTLO},
};

int intSlotByName(const char* name) {
  if (name == nullptr) return -1;
  for (int slot = 0; slot < kNumIntParams; ++slot) {
    if (std::strcmp(name, kIntParams[slot].name) == 0) return slot;
  }
  return -1;
}

int intSlotByIndex(int index) {
  for (int slot = 0; slot < kNumIntParams; ++slot) {
    if (kIntParams[slot].index == index) return slot;
  }
  return -1;
}

int realSlotByName(const char* name) {
  if (name == nullptr) return -1;
  for (int slot = 0; slot < kNumRealParams; ++slot) {
    if (std::strcmp(name, kRealParams[slot].name) == 0) return slot;
  }
  return -1;
}

int realSlotByIndex(int index) {
  return (index >= 1 && index <= kNumRealParams) ? index - 1 : -1;
}

void setDefaults(ParameterBlock& block) {
  block.numIntParams = kNumIntParams;
  block.numRealParams = kNumRealParams;
  block.numStringParams = kNumStringParams;
  for (int slot = 0; slot < kNumIntParams; ++slot) {
    block.intValues[slot] = kIntParams[slot].defaultValue;
  }
  for (int slot = 0; slot < kNumRealParams; ++slot) {
    block.realValues[slot] = kRealParams[slot].defaultValue;
  }
  block.logDir[0] = '\0';
}

}  // namespace vexlin
