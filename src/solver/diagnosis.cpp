// The report of an infeasible or unbounded iteration: the row or column at which the simplex
// method diverged, appended to the report file; when the optimizer cannot name one, the
// conflict refiner's rows and columns, replacing the file. Every failure here is silent: the
// host learns of the outcome through "STATUS", and the iteration goes on to the solution return.
#include <algorithm>
#include <locale>
#include <string>
#include <vector>

#include "solver/tzmcplex.h"

namespace {

template <typename T>
T* dataOrNull(std::vector<T>& v) {
  return v.empty() ? nullptr : v.data();
}

}  // namespace

void TZMCplex::diagnose() {
  int row = -1;
  int column = -1;
  if (CPXgetijdiv(env, lp, &row, &column) == 0) {
    appendDivergingIndex(row, column);
  } else {
    writeConflictReport();
  }
}

bool TZMCplex::openReport(std::ios_base::openmode mode) {
  reportStream.open(infFileName, mode);
  // Indices are turned into text before they reach the stream; the classic numeric category
  // keeps the file the same whatever the process's locale.
  reportStream.imbue(std::locale(std::locale(), std::locale::classic(), std::locale::numeric));
  return reportStream.is_open();
}

void TZMCplex::appendDivergingIndex(int row, int column) {
  if (row >= 0) {
    messageText = "R" + std::to_string(row);
  } else if (column >= 0) {
    messageText = "C" + std::to_string(column);
  } else {
    return;
  }
  // Lines of successive iterations accumulate.
  if (openReport(std::ios_base::out | std::ios_base::app)) reportStream << messageText << "\n";
  reportStream.close();
}

void TZMCplex::writeConflictReport() {
  int numRows = 0;
  int numColumns = 0;
  if (CPXrefineconflict(env, lp, &numRows, &numColumns) != 0) return;

  std::vector<int> rowIndex(std::max(numRows, 0)), rowBoundStatus(std::max(numRows, 0));
  std::vector<int> columnIndex(std::max(numColumns, 0)), columnBoundStatus(std::max(numColumns, 0));
  int conflictStatus = 0;
  if (CPXgetconflict(env, lp, &conflictStatus, dataOrNull(rowIndex), dataOrNull(rowBoundStatus),
                     &numRows, dataOrNull(columnIndex), dataOrNull(columnBoundStatus),
                     &numColumns) != 0) {
    return;
  }
  // Never read past what was allocated, whatever count the second answer gives.
  numRows = std::min(std::max(numRows, 0), static_cast<int>(rowIndex.size()));
  numColumns = std::min(std::max(numColumns, 0), static_cast<int>(columnIndex.size()));

  // A conflict replaces whatever the file held, an empty one empties it.
  if (openReport(std::ios_base::out | std::ios_base::trunc)) {
    for (int k = 0; k < numColumns; ++k)
      reportStream << "C" << std::to_string(columnIndex[k]) << "\n";
    for (int k = 0; k < numRows; ++k) reportStream << "R" << std::to_string(rowIndex[k]) << "\n";
  }
  reportStream.close();
}
