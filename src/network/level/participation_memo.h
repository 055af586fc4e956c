// The turn participation of a level's edges, as far as they have been read. A search asks for the
// participation of every edge of each star that it walks, and walks most stars several times, while
// a read of the stored value passes through the weights and their block cache each time.
//
// One byte for each edge, made at the first edge learnt and dropped by Clear, which must follow any
// change of the stored values. It belongs to its level's thread.

#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "network/elements.h"

namespace jvx {

class ParticipationMemo {
 public:
  // The codes of both directions, as the level stores them: those of the even directed edge in the
  // low two bits, those of the odd one in the next two.
  std::optional<uint32_t> Find(EdgeId edge) const {
    if (edge >= codes_.size() || codes_[edge] == kUnknown) return std::nullopt;
    return codes_[edge] & kCodeBits;
  }

  // `edge_count` is the level's; an edge beyond it is not kept.
  void Learn(EdgeId edge, uint32_t codes, uint32_t edge_count) {
    if (edge >= edge_count) return;
    if (codes_.empty()) codes_.assign(edge_count, kUnknown);
    codes_[edge] = static_cast<uint8_t>((codes & kCodeBits) | kKnown);
  }

  void Clear() { codes_ = {}; }

 private:
  static constexpr uint8_t kUnknown = 0;
  static constexpr uint8_t kKnown = 0x10;
  static constexpr uint32_t kCodeBits = 0x0F;

  std::vector<uint8_t> codes_;
};

}  // namespace jvx
