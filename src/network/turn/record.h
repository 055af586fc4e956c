// Turns as the junction services and the network dataset pass them around.

#pragma once

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "base/counted.h"

namespace jvx {

// Every turn is stored twice, once for each direction of search. Both twins hold the directed edges
// as they are travelled; only their order differs.
enum class TurnFlag : uint32_t {
  kEntryFirst = 0,  // met by a backward search
  kExitFirst = 1,   // met by a forward search; only these have valid element ids
};

// One way to read a stored turn: each of its edges may be taken on another level. "First" and
// "last" are in the order of the row.
struct TurnRecord {
  static constexpr uint32_t kNone = 0xFFFFFFFF;

  uint32_t to_level = kNone;    // of the last edge
  uint32_t via_level = kNone;   // of the second edge
  uint32_t from_level = kNone;  // of the first edge
  uint32_t data_level = kNone;  // whose turn data has the row
  uint32_t row = kNone;

  // False for no turn, and for a turn of a legacy network, which is known only to be prohibited.
  bool HasRow() const { return data_level != kNone; }

  bool operator==(const TurnRecord&) const = default;
};

// Whoever fills one clears it first, so a collection that is kept causes no allocation.
using CTurnColl = std::vector<TurnRecord>;

class CTurnEnumI {
 public:
  virtual ~CTurnEnumI() = default;

  // Goes back to the start, where a new enumerator stands.
  virtual void Reset() = 0;
  // Empty when no turn is left.
  virtual std::optional<TurnRecord> Next() = 0;
};

// Enumerates a collection. Without one, both operations throw ErrorCode::kNotSupported.
class CTurnEnum : public CTurnEnumI {
 public:
  explicit CTurnEnum(Counted<const CTurnColl> turns) : turns_(std::move(turns)) {}

  void Reset() override;
  std::optional<TurnRecord> Next() override;

 private:
  Counted<const CTurnColl> turns_;
  size_t position_ = 0;
};

// Appends all of an enumerator's turns, from its start. After a failure `turns` is as it was.
void AppendFromEnum(CTurnColl& turns, CTurnEnumI& source);

}  // namespace jvx
