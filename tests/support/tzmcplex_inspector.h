// Read access to a solver's per-iteration state for unit tests. The third call releases its
// arrays before it returns, so extract() runs the model-building phases of a third call itself
// (after iterate has made the first two calls) and copies what they built.
#pragma once

#include <string>
#include <vector>

#include "solver/tzmcplex.h"

class TZMCplexInspector {
 public:
  struct Extracted {
    bool sizesAccepted = false;
    int numNonzeros = 0, numObjEntries = 0, numIntegerVars = 0, numSos = 0, numSosNz = 0;
    bool isMip = false, relaxMip = false, loadRefused = false;
    std::string colType, rowSense;
    std::string sosType;
    std::vector<int> sosBeg, sosInd;
    std::vector<double> sosWeight;
    std::vector<double> lowerBound, upperBound, objCoef;
    std::vector<std::string> colNames, rowNames;
  };

  /// The extraction phases of a third call in the driver's order, without the optimizer; the
  /// solver is then cleaned up and back in state 1.
  static Extracted extract(TZMCplex& s, VarProvider* vars, EqnProvider* eqns, DerivProvider* derivs,
                           ObjProvider* obj) {
    Extracted x;
    x.sizesAccepted = buildModel(s, vars, eqns, derivs, obj);
    x.numNonzeros = s.numNonzeros;
    x.numObjEntries = s.numObjEntries;
    x.numIntegerVars = s.numIntegerVars;
    x.numSos = s.numSos;
    x.numSosNz = s.numSosNz;
    x.isMip = s.isMip;
    x.relaxMip = s.relaxMip;
    x.loadRefused = s.loadRefused;
    x.colType = terminated(s.colType);
    x.rowSense = terminated(s.rowSense);
    x.sosType.assign(s.sosType.begin(), s.sosType.end());
    x.sosBeg = s.sosBeg;
    x.sosInd = s.sosInd;
    x.sosWeight = s.sosWeight;
    x.lowerBound = s.lowerBound;
    x.upperBound = s.upperBound;
    x.objCoef = s.objCoef;
    x.colNames = s.colNames;
    x.rowNames = s.rowNames;
    finish(s);
    return x;
  }

  /// The extraction phases alone; the arrays stay until finish().
  static bool buildModel(TZMCplex& s, VarProvider* vars, EqnProvider* eqns, DerivProvider* derivs,
                         ObjProvider* obj) {
    s.loadRefused = false;
    if (!s.readSizesAndFlags(derivs, obj)) return false;
    s.readSpecialOrderedSets(s.numVars);
    s.readNames(vars, eqns);
    s.allocateModelArrays();
    s.buildRowSenses(eqns);
    s.buildColumns(vars);
    s.buildObjective(obj);
    return true;
  }
  /// Releases what buildModel built and returns the solver to state 1.
  static void finish(TZMCplex& s) {
    s.CleanUp();
    s.state = 1;
  }
  static const std::vector<int>& matCnt(const TZMCplex& s) { return s.matCnt; }

  static bool loadRefused(const TZMCplex& s) { return s.loadRefused; }
  static int solveCount(const TZMCplex& s) { return s.solveCount; }
  static int state(const TZMCplex& s) { return s.state; }
  static const std::string& infFileName(const TZMCplex& s) { return s.infFileName; }
  static const std::string& basisFileName(const TZMCplex& s) { return s.basisFileName; }
  static const std::string& logFileName(const TZMCplex& s) { return s.logFileName; }

 private:
  // The type and sense arrays carry a terminator; the text before it is what matters.
  static std::string terminated(const std::vector<char>& chars) {
    std::string text(chars.begin(), chars.end());
    return text.substr(0, text.find('\0'));
  }
};
