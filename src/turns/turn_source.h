// The turn sources of a network: the current one over a turns file with element ids and turn
// weights on every level, and the legacy one for the plain turns file or none.

#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "base/counted.h"
#include "network/network.h"
#include "network/turn/source.h"

namespace jvx {

class CLevelMapper;

// The host's table of turns, which the network dataset hands in when the network has one.
class CTurnsTableI {
 public:
  virtual ~CTurnsTableI() = default;

  // The first field of exactly this name.
  virtual std::optional<uint32_t> FindField(std::u16string_view name) const = 0;
  // The field's value in the record of the object id, when that is a whole number. Empty when there
  // is no such record or the value is of another type.
  virtual std::optional<int64_t> GetIntegerValue(uint32_t object_id, uint32_t field) = 0;
};

// Over the current turns file. Throws ErrorCode::kCheckFailed when a level with turns lacks the
// weights of its rows, or the turns table lacks "_HID".
Counted<CTurnSourceI> CreateTurnSource(Counted<CLevelMapper> mapper,
                                       Counted<CTurnsTableI> turns_table = nullptr);
Counted<CTurnSourceI> CreateLegacyTurnSource(Counted<CStreetsNetDataSourceI> network);
// The source that the network's turns file asks for.
Counted<CTurnSourceI> OpenTurnSource(Counted<CLevelMapper> mapper,
                                     Counted<CTurnsTableI> turns_table = nullptr);

}  // namespace jvx
