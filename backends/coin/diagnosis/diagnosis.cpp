// Placeholder: every diagnosis reports that it has no answer, until it is built.
#include "diagnosis/diagnosis.h"

namespace cpxcoin {

bool estimateConditionNumber(ClpSimplex&, double*) { return false; }
bool divergingIndex(ClpSimplex&, int*, int*) { return false; }
bool refineConflict(const ClpSimplex&, double, Conflict*) { return false; }

}  // namespace cpxcoin
