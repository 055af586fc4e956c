/*
 * Derives the switches of one level from its parameters and its place in the hierarchy.
 */
#include "network/description/level_attributes.h"

#include <algorithm>
#include <cassert>

#include "base/text/compare.h"
#include "network/description/network_description.h"

namespace jvx {

CLevelAttributesImpl ReadXmlLevelParams(const CNetworkDataDescriptor& description, uint32_t level) {
  assert(level < description.GetLevelCount());
  // Any entry may match, not just the first of its name.
  const auto has = [&](std::u16string_view name, std::u16string_view value) {
    return std::ranges::any_of(description.GetLevels()[level].params, [&](const auto& param) {
      return EqualsNoCase(param.name, name) && EqualsNoCase(param.value, value);
    });
  };
  // With 3 levels, levels 0 and 1 have exits and level 2 has none. Without parameters, all_turns
  // is off and turn_angle_time on.
  return CLevelAttributesImpl({.exits = level + 1 < description.GetLevelCount(),
                               .all_turns = has(u"EnableAllTurns", u"yes"),
                               .turn_angle_time = !has(u"UseTurnTime", u"no"),
                               .turn_group_time = false});
}

}  // namespace jvx
