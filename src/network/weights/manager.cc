/*
 * Looks a name up by scanning the descriptions from index 0, and gives nullopt when none matches.
 */
#include "network/weights/manager.h"

#include "base/text/compare.h"

namespace jvx {

std::optional<uint32_t> CWeightsManagerI::FindByName(std::u16string_view name) const {
  for (uint32_t index = 0, count = GetCount(); index < count; ++index) {
    if (EqualsNoCase(Describe(index).name, name)) return index;
  }
  return std::nullopt;
}

}  // namespace jvx
