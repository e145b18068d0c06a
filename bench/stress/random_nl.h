// Random small nonlinear models for the nonlinear driver, written as text .nl files. Every model
// is built around a point that satisfies it (the `known` point), so an ending of "infeasible"
// can be judged, and falls in one of three families:
//
//   general    sums, products, squares, powers, exp, log and divisions in the objective and the
//              rows, equality, inequality and range rows, some integer variables; every
//              variable bounded and every function defined on the whole box but where a
//              variable with a lower bound of 0 reaches it (log, square roots, 1/x), the
//              objective bounded there too, so the model has a finite optimum and is never
//              unbounded;
//   convex     a convex objective (the model's sense: a maximization is of its negative),
//              convex inequalities (g(x) <= b), linear equalities, continuous variables, some
//              free but a strictly convex term in each free one, so the optimum is finite and
//              global, and any local method's answer can be checked against an independent
//              solver's;
//   unbounded  a general model and one more variable that no bound or row holds back and along
//              which the objective falls without end.
//
// The models carry their own expression trees, evaluated here with exact first derivatives,
// independently of the host's reader and tapes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace stress {

enum class Family { kGeneral, kConvex, kUnbounded };

const char* familyName(Family f);

struct NlModel {
  struct Node {
    enum Op { kConst, kVar, kAdd, kSub, kMul, kDiv, kPow, kNeg, kExp, kLog, kSum } op = kConst;
    double value = 0.0;  // the number of kConst, the exponent of kPow
    int var = -1;        // kVar
    std::vector<int> args;
  };
  /// constant + sum of linear terms + the tree at `root` (none when -1).
  struct Function {
    int root = -1;
    std::vector<std::pair<int, double>> linear;  // (variable, coefficient), each variable once
    double constant = 0.0;
  };

  Family family = Family::kGeneral;
  int n = 0;
  std::vector<double> lower, upper;  // +-inf for none
  std::vector<bool> integer;
  std::vector<double> scale;  // the terms see x / scale: a variable of scale 1000 moves in 1000s
  Function objective;         // in the model's sense
  bool maximize = false;
  std::vector<Function> rows;
  std::vector<double> rowLower, rowUpper;  // equal for an equality
  std::vector<Node> nodes;
  std::vector<double> known;  // satisfies every bound, row and integrality
  std::vector<double> start;  // the file's start values; empty: the file gives none
  bool startIsKnown = false;  // the start is the known point
  std::vector<std::string> features;

  int m() const { return static_cast<int>(rows.size()); }
};

/// The model of one seed: the same seed gives the same model, variables and rows in the order
/// of the .nl file (nonlinear ones first).
NlModel randomNlModel(std::uint64_t seed);

/// The model as a text .nl file.
std::string nlText(const NlModel& model, const std::string& title);

/// The value of `f` at `x`, and its gradient (size n) in `gradient` when not null. False when
/// `x` is outside a function's domain or a value is not finite.
bool evaluate(const NlModel& model, const NlModel::Function& f, const std::vector<double>& x,
              double* value, std::vector<double>* gradient);

/// The largest violation of a bound, a row or an integrality at `x` (rows absolute, as the
/// driver measures them); infinity where a row cannot be evaluated.
double violation(const NlModel& model, const std::vector<double>& x);

}  // namespace stress
