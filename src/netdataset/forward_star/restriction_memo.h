// The verdicts of a forward star's restrictions on the directed edges of its sources met lately, as
// far as the dataset has given them from stored values. A search asks for each star several times
// while its frontier passes, and the verdicts of its edges stay the same for as long as the
// restrictions in use do: Clear must follow any change of them. A verdict that the dataset gave
// another way is not kept.
//
// Each source keeps a table of at most 2 to the power of 17 slots of four bytes, whatever its size,
// made at the first verdict kept there; both directed edges of an edge share a slot.

#pragma once

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "network/edge_code_table.h"
#include "network/elements.h"

namespace jvx {

class RestrictionMemo {
 public:
  // The verdicts kept for one source.
  class Source {
   public:
    Source(uint32_t source_id, uint32_t directed_edge_count)
        : source_id_(source_id), verdicts_(directed_edge_count / 2 + 1, kMostSlots) {}

    uint32_t source_id() const { return source_id_; }

    // 1 for a restricted edge, 0 for an open one; empty when no verdict is kept.
    std::optional<uint8_t> Find(DirectedEdge edge) const {
      const uint32_t pair = verdicts_.Find(EdgeOf(edge)) >> Shift(edge) & kPairMask;
      if ((pair & kKnown) == 0) return std::nullopt;
      return static_cast<uint8_t>(pair & kRestricted);
    }
    void Learn(DirectedEdge edge, uint8_t verdict) {
      const uint32_t shift = Shift(edge);
      // The other direction's verdict stays while the slot holds this edge.
      const uint32_t kept = verdicts_.Find(EdgeOf(edge)) & ~(kPairMask << shift);
      verdicts_.Store(EdgeOf(edge), kept | (kKnown | (verdict != 0 ? kRestricted : 0)) << shift);
    }
    void Clear() { verdicts_.Clear(); }

   private:
    static constexpr uint32_t kMostSlots = uint32_t{1} << 17;
    static constexpr uint32_t kPairMask = 3;
    static constexpr uint32_t kRestricted = 1;
    static constexpr uint32_t kKnown = 2;

    // The even directed edge's pair of bits is the low one.
    static uint32_t Shift(DirectedEdge edge) { return IsOdd(edge) ? 2 : 0; }

    uint32_t source_id_;
    EdgeCodeTable<4> verdicts_;
  };

  // Each of `sources` with its count of directed edges.
  explicit RestrictionMemo(std::vector<Source> sources) : sources_(std::move(sources)) {}

  // Null for a source that keeps nothing.
  Source* Find(uint32_t source_id) {
    for (Source& source : sources_) {
      if (source.source_id() == source_id) return &source;
    }
    return nullptr;
  }
  void Clear() {
    for (Source& source : sources_) source.Clear();
  }

 private:
  std::vector<Source> sources_;
};

}  // namespace jvx
