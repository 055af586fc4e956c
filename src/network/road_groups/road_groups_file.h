#pragma once

#include <string_view>

#include "base/counted.h"
#include "network/road_groups/road_groups.h"

namespace jvx {

// Reads a file of either kind, with names or without. Throws kNotFound with the path when it cannot
// be opened, kNotSupported for another kind, and kEndOfInput when it is cut short.
Counted<CRoadGroupsInfoImpl> LoadRoadGroupsFile(std::u16string_view path);

}  // namespace jvx
