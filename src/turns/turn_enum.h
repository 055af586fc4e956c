// Enumerates all turns of a network, row by row and level by level: the records of each row that
// has the set flag.

#pragma once

#include "base/counted.h"
#include "network/turn/record.h"

namespace jvx {

class CTurnService;

Counted<CTurnEnumI> MakeTurnEnum(Counted<CTurnService> turns);
// Has no turns.
Counted<CTurnEnumI> MakeEmptyTurnEnum();

}  // namespace jvx
