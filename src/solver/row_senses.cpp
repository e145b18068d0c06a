// Row senses and ranges from the host's relation codes. A row the host does not include stays in
// the problem as a ranged row with range 1e20, which constrains nothing.
#include "host/wenkutils.h"
#include "solver/bad_data.h"
#include "solver/tzmcplex.h"

namespace {

constexpr double kNoRange = 1e20;

}  // namespace

void TZMCplex::buildRowSenses(EqnProvider* eqns) {
  rt_handle_t* handles = eqns->handles();
  vexlin::BadDataReport badRelation;
  for (int i = 0; i < numEqns; ++i) {
    const rt_handle_t h = handles[i];
    rngVal[i] = 0.0;
    const int relation = u3rgmt_c(h);
    switch (relation) {
      case 0:
        rowSense[i] = 'E';
        break;
      case 1:
      case 2:
        rowSense[i] = 'L';
        break;
      case 3:
      case 4:
        rowSense[i] = 'G';
        break;
      case 5:
        rowSense[i] = 'R';
        rngVal[i] = kNoRange;
        break;
      default:
        rowSense[i] = 'E';  // never loaded: the code is reported below unless the row is left out
        break;
    }
    if (u3rinc_c(h) == 0) {
      rowSense[i] = 'R';
      rngVal[i] = kNoRange;
    } else if (relation < 0 || relation > 5) {
      // A sense for an unknown code would be a guess at the host's model.
      if (badRelation.add()) {
        badRelation.describe(
            vexlin::formatText("equation %d has relation code %d, outside 0..5", i + 1, relation));
      }
    }
  }
  if (badRelation.any()) {
    badRelation.write(vexlin::kNotLoaded);
    loadRefused = true;
  }
}
