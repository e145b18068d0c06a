// Special ordered sets of the major iteration, from the host's SosProvider: types "1" and "2"
// are loaded, in the host's order; members become 0-based columns; the weights run 1, 2, 3, ...
// over all loaded sets together.
//
// The provider promises that its per-type counts match its set types and that members are
// columns of the model. When it breaks that promise nothing is read past the arrays: the sets
// that do not fit and the members outside the model are dropped with a line on standard error,
// and the problem of this major iteration is not loaded.
#include <algorithm>
#include <climits>
#include <vector>

#include "solver/bad_data.h"
#include "solver/tzmcplex.h"

namespace {

bool loadedType(int type) { return type == 1 || type == 2; }

// How many sets the arrays hold: what both the per-type counts and the types allow.
int setsThatFit(SosProvider& sos, const std::vector<int>& types, bool& mismatch) {
  // Type 1 is asked before type 2; the operands of a sum would leave that order open.
  const long long ofType1 = sos.inqNumSetsOfType(1);
  const long long ofType2 = sos.inqNumSetsOfType(2);
  const long long counted = ofType1 + ofType2;
  const int typed = static_cast<int>(std::count_if(types.begin(), types.end(), loadedType));
  const int fits = static_cast<int>(std::max(0LL, std::min<long long>(counted, typed)));
  mismatch = counted != typed;
  if (mismatch) {
    const std::string dropped =
        typed > fits ? vexlin::formatText("the last %d of them are dropped and ", typed - fits)
                     : std::string();
    std::fprintf(stderr,
                 "vexlin: the special ordered sets count %lld sets of types 1 and 2 but %d are "
                 "typed so; %s%s.\n",
                 counted, typed, dropped.c_str(), vexlin::kNotLoaded);
  }
  return fits;
}

struct Selection {
  std::vector<int> sets;   // host numbers, from 0
  std::vector<int> sizes;  // fetched once
  long long total = 0;
  bool bad = false;
};

// The first `fits` sets of types 1 and 2 with their sizes; one of negative size is dropped.
Selection selectSets(SosProvider& sos, const std::vector<int>& types, int fits) {
  Selection s;
  vexlin::BadDataReport badSize;
  int taken = 0;
  for (int i = 0; i < static_cast<int>(types.size()) && taken < fits; ++i) {
    if (!loadedType(types[i])) continue;
    ++taken;
    const int size = sos.setSize(i);
    if (size < 0) {
      if (badSize.add()) {
        badSize.describe(vexlin::formatText("special ordered set %d has size %d", i, size));
      }
      continue;
    }
    s.sets.push_back(i);
    s.sizes.push_back(size);
    s.total += size;
  }
  badSize.write("the set is dropped and the problem is not loaded");
  s.bad = badSize.any();
  return s;
}

}  // namespace

void TZMCplex::readSpecialOrderedSets(int numColumns) {
  numSos = 0;
  numSosNz = 0;
  if (sosProvider == nullptr) return;
  const int numSets = sosProvider->inqNumSets();
  if (numSets <= 0) return;

  std::vector<int> types(static_cast<std::size_t>(numSets));
  for (int i = 0; i < numSets; ++i) types[i] = sosProvider->setType(i);
  bool mismatch = false;
  const int fits = setsThatFit(*sosProvider, types, mismatch);
  if (mismatch) loadRefused = true;
  if (fits == 0) return;

  const Selection selection = selectSets(*sosProvider, types, fits);
  if (selection.bad) loadRefused = true;
  if (selection.total > INT_MAX) {
    std::fprintf(stderr,
                 "vexlin: the special ordered sets hold %lld members; they are dropped and %s.\n",
                 selection.total, vexlin::kNotLoaded);
    loadRefused = true;
    return;
  }
  readSetMembers(selection.sets, selection.sizes, static_cast<int>(selection.total), types,
                 numColumns);
}

void TZMCplex::readSetMembers(const std::vector<int>& sets, const std::vector<int>& sizes,
                              int total, const std::vector<int>& types, int numColumns) {
  sosType.assign(sets.size(), '\0');
  sosBeg.assign(sets.size(), 0);
  sosInd.assign(static_cast<std::size_t>(total), 0);
  sosWeight.assign(static_cast<std::size_t>(total), 0.0);
  vexlin::BadDataReport badMember;
  int p = 0;
  for (std::size_t s = 0; s < sets.size(); ++s) {
    sosType[s] = static_cast<char>('0' + types[sets[s]]);
    sosBeg[s] = p;
    sosProvider->setMembers(sets[s], sosInd.data() + p);
    // Host columns count from 1; a member outside the model is dropped and the later ones move
    // up, so the arrays hold only columns of the model.
    const int end = p + sizes[s];
    int kept = p;
    for (int e = p; e < end; ++e) {
      const int column = sosInd[e];
      if (column >= 1 && column <= numColumns) {
        sosInd[kept++] = column - 1;
      } else if (badMember.add()) {
        badMember.describe(vexlin::formatText("special ordered set %d has member %d, outside 1..%d",
                                              sets[s], column, numColumns));
      }
    }
    p = kept;
  }
  if (badMember.any()) {
    badMember.write("the members are dropped and the problem is not loaded");
    loadRefused = true;
    sosInd.resize(static_cast<std::size_t>(p));
    sosWeight.resize(static_cast<std::size_t>(p));
  }
  numSos = static_cast<int>(sets.size());
  numSosNz = p;
  for (int e = 0; e < numSosNz; ++e) sosWeight[e] = e + 1.0;
}
