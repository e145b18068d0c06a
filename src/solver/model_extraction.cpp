// Model extraction of the third call: placeholder phases, replaced as they are built.
#include "solver/tzmcplex.h"

bool TZMCplex::readSizesAndFlags(DerivProvider*, ObjProvider*) {
  numIntegerVars = 0;
  isMip = false;
  relaxMip = intValue(vexlin::IntParam::RELMIP) == 1;
  numSos = 0;
  numSosNz = 0;
  return true;
}
void TZMCplex::readSpecialOrderedSets(int) {}
void TZMCplex::readNames(VarProvider*, EqnProvider*) {}
void TZMCplex::allocateModelArrays() {}
void TZMCplex::buildRowSenses(EqnProvider*) {}
void TZMCplex::buildColumns(VarProvider*) {}
void TZMCplex::buildObjective(ObjProvider*) {}
