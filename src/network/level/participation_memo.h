// The turn participation of a level's edges read lately. A search asks for the participation of
// every edge of each star that it walks, and walks most stars several times while its frontier
// passes, while a read of the stored value passes through the weights and their block cache each
// time.
//
// A table of at most 2 to the power of 17 slots of four bytes, whatever the level's size; Clear
// must follow any change of the stored values. It belongs to its level's thread.

#pragma once

#include <cstdint>
#include <optional>

#include "network/edge_code_table.h"
#include "network/elements.h"

namespace jvx {

class ParticipationMemo {
 public:
  // `edge_count` is the level's.
  explicit ParticipationMemo(uint32_t edge_count) : codes_(edge_count, kMostSlots) {}

  // The codes of both directions, as the level stores them: those of the even directed edge in the
  // low two bits, those of the odd one in the next two.
  std::optional<uint32_t> Find(EdgeId edge) const {
    const uint32_t held = codes_.Find(edge);
    if (held == 0) return std::nullopt;
    return held & kCodeBits;
  }

  void Learn(EdgeId edge, uint32_t codes) { codes_.Store(edge, (codes & kCodeBits) | kKnown); }

  void Clear() { codes_.Clear(); }

 private:
  static constexpr uint32_t kMostSlots = uint32_t{1} << 17;
  static constexpr uint32_t kKnown = 0x10;
  static constexpr uint32_t kCodeBits = 0x0F;

  EdgeCodeTable<5> codes_;
};

}  // namespace jvx
