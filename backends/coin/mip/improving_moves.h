// A check of the search's optimum that needs no proof: no single column may move alone, within
// its bounds, the rows and integrality, to an objective better by more than the gap tolerances.
// CBC has called points optimal that fail it: on bounds near 1e15 CLP's dual simplex stops a
// column at its own artificial bound (5000050000 on a column free up to 1e15, in no row), and
// an integer whose coefficient in an equality is 4e-8 moves the row by less than its tolerance
// at each step, where CBC's root bound cut off the better points.
#pragma once

#include <vector>

#include "backend.h"

namespace cpxcoin {

struct ImprovingMoves {
  int moves = 0;             // moves made
  int firstColumn = -1;      // the column of the first move, -1 for none
  bool unbounded = false;    // a column that nothing bounds improves the objective without end
  double improvement = 0.0;  // of the objective, in the sense of the problem's own direction
};

/// Moves single columns of `x` as long as a move improves the objective by more than `least`,
/// keeping the columns' bounds, integrality (integer columns move by whole steps) and the rows:
/// exactly for a continuous column, for an integer one to `feasibility` or, on rows of large
/// terms, to 1e-12 of their size. Members of sets stay. Stops without moving at
/// a column that nothing bounds (then `unbounded` is set).
ImprovingMoves improveByMoves(const ProblemData& d, double least, double feasibility,
                              std::vector<double>* x);

}  // namespace cpxcoin
