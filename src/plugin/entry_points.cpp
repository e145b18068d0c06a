// Exported entry points: placeholder, replaced as they are built.
#include "solver/tzmcplex.h"
