/*
 * Packs restriction verdicts into two bits an edge, replacing any earlier verdict.
 */
#include "netdataset/restriction_memo.h"

namespace jvx {

void RestrictionMemo::Source::Learn(DirectedEdge edge, uint8_t verdict) {
  if (edge >= directed_edge_count_) return;
  if (bits_.empty()) bits_.assign((size_t{directed_edge_count_} + kPerByte - 1) / kPerByte, 0);
  // Edge 5 lies in byte 1 at shift 2. If restricted, its pair is 3, written as 12 after the old
  // pair is cleared; its neighbours keep theirs.
  const uint32_t shift = edge % kPerByte * 2;
  uint8_t& byte = bits_[edge / kPerByte];
  byte = static_cast<uint8_t>((byte & ~(kPairMask << shift)) |
                              ((kKnown | (verdict != 0 ? kRestricted : 0)) << shift));
}

}  // namespace jvx
