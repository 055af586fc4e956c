// The host's table of a network's turns, as the turn source reads the rows of its features.

#pragma once

#include "base/counted.h"
#include "host/api/datasets.h"

namespace jvx {

class CTurnsTableI;

// Empty when the host's table does not hand out the library's table behind it.
Counted<CTurnsTableI> MakeHostTurnsTable(ITable* table);

}  // namespace jvx
