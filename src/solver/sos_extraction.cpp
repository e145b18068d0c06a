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

}  // namespace

void TZMCplex::readSpecialOrderedSets(int numColumns) {
  numSos = 0;
  numSosNz = 0;
  if (sosProvider == nullptr) return;
  const int numSets = sosProvider->inqNumSets();
  if (numSets <= 0) return;

  std::vector<int> types(static_cast<std::size_t>(numSets));
  for (int i = 0; i < numSets; ++i) types[i] = sosProvider->setType(i);
  const int reported = sosProvider->inqNumSetsOfType(1) + sosProvider->inqNumSetsOfType(2);
  const int present = static_cast<int>(std::count_if(types.begin(), types.end(), loadedType));
  // The arrays hold what both the counts and the types allow.
  const int fits = std::max(0, std::min(reported, present));
  if (reported != present) {
    const std::string dropped =
        present > fits ? vexlin::formatText("the last %d of them are dropped and ", present - fits)
                       : std::string();
    std::fprintf(stderr,
                 "vexlin: the special ordered sets count %d sets of types 1 and 2 but %d are "
                 "typed so; %s%s.\n",
                 reported, present, dropped.c_str(), vexlin::kNotLoaded);
    loadRefused = true;
  }
  if (fits == 0) return;

  // Which sets are loaded, and their sizes, fetched once.
  std::vector<int> loaded, sizes;
  long long total = 0;
  vexlin::BadDataReport badSize;
  for (int i = 0; i < numSets && static_cast<int>(loaded.size()) < fits; ++i) {
    if (!loadedType(types[i])) continue;
    int size = sosProvider->setSize(i);
    if (size < 0) {
      if (badSize.add())
        badSize.describe(vexlin::formatText("special ordered set %d has size %d", i, size));
      size = 0;
    }
    loaded.push_back(i);
    sizes.push_back(size);
    total += size;
  }
  if (total > INT_MAX) {
    std::fprintf(stderr,
                 "vexlin: the special ordered sets hold %lld members; they are dropped and %s.\n",
                 total, vexlin::kNotLoaded);
    loadRefused = true;
    return;
  }
  if (badSize.any()) {
    badSize.write("its members are dropped and the problem is not loaded");
    loadRefused = true;
  }

  sosType.assign(loaded.size(), '\0');
  sosBeg.assign(loaded.size(), 0);
  sosInd.assign(static_cast<std::size_t>(total), 0);
  sosWeight.assign(static_cast<std::size_t>(total), 0.0);
  vexlin::BadDataReport badMember;
  int p = 0;
  for (std::size_t s = 0; s < loaded.size(); ++s) {
    sosType[s] = static_cast<char>('0' + types[loaded[s]]);
    sosBeg[s] = p;
    if (sizes[s] == 0) continue;
    sosProvider->setMembers(loaded[s], &sosInd[p]);
    // Host columns count from 1; a member outside the model is dropped, so the later sets move up.
    const int end = p + sizes[s];
    int kept = p;
    for (int e = p; e < end; ++e) {
      const int column = sosInd[e];
      if (column < 1 || column > numColumns) {
        if (badMember.add()) {
          badMember.describe(
              vexlin::formatText("special ordered set %d has member %d, outside 1..%d", loaded[s],
                                 column, numColumns));
        }
        continue;
      }
      sosInd[kept++] = column - 1;
    }
    p = kept;
  }
  if (badMember.any()) {
    badMember.write("the members are dropped and the problem is not loaded");
    loadRefused = true;
    sosInd.resize(p);
    sosWeight.resize(p);
  }
  numSos = static_cast<int>(loaded.size());
  numSosNz = p;
  for (int e = 0; e < numSosNz; ++e) sosWeight[e] = e + 1.0;
}
