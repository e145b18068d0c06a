// Small LPs written out in tests, and independent checks of what the diagnosis reports.
#pragma once

#include <ClpSimplex.hpp>
#include <CoinPackedMatrix.hpp>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "diagnosis/diagnosis.h"

namespace diagtest {

constexpr double kInf = std::numeric_limits<double>::max();  // CLP's infinity

// An LP in dense form: rowLower <= A x <= rowUpper, colLower <= x <= colUpper, minimize c x.
struct DenseLp {
  std::vector<std::vector<double>> a;  // one vector per row
  std::vector<double> rowLower, rowUpper;
  std::vector<double> colLower, colUpper;
  std::vector<double> cost;
};

// A silent CLP model of `lp`.
std::unique_ptr<ClpSimplex> makeModel(const DenseLp& lp);

enum class Method { kDual, kPrimal, kBarrier };

// Solves `model` as the backend may: dual or primal simplex, or barrier with crossover, with
// or without presolve. Returns CLP's status.
int solve(ClpSimplex& model, Method method, bool presolve);

// A silent CLP model read from an MPS file; null when the file cannot be read.
std::unique_ptr<ClpSimplex> readMps(const std::string& path);

// ||B||_1 * ||B^-1||_1 of the basis the model's status marks, with B's columns taken from
// `matrix` (the LP as loaded, before any solve could scale it), by dense Gauss-Jordan
// inversion; negative when the status is no basis or the basis is singular.
double denseConditionNumber(const ClpSimplex& model, const CoinPackedMatrix& matrix);

// Whether the subsystem of `model` made of the conflict's rows and column bounds, with the
// member at position `skip` left out (rows first, then one entry per column bound, -1: none),
// is feasible. Solved from scratch by primal simplex on a fresh model.
bool subsystemFeasible(const ClpSimplex& model, const cpxcoin::Conflict& conflict, int skip);

// Number of members the skip positions of subsystemFeasible range over.
int memberCount(const cpxcoin::Conflict& conflict);

// An infeasible LP of the given size with random sparse rows of every sense (fixed seed).
DenseLp randomInfeasibleLp(int rows, int cols, unsigned seed);

}  // namespace diagtest
