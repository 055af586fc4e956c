// The verdicts of a forward star's restrictions on the directed edges of its sources, as far as the
// dataset has given them from stored values. A search asks for each star several times, and the
// verdicts of its edges stay the same for as long as the restrictions in use do: Clear must follow
// any change of them. A verdict that the dataset gave another way is not kept.
//
// Two bits for each directed edge of a source, made at the first verdict kept there.

#pragma once

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "network/elements.h"

namespace jvx {

class RestrictionMemo {
 public:
  // The verdicts kept for one source.
  class Source {
   public:
    Source(uint32_t source_id, uint32_t directed_edge_count)
        : source_id_(source_id), directed_edge_count_(directed_edge_count) {}

    uint32_t source_id() const { return source_id_; }

    // 1 for a restricted edge, 0 for an open one; empty when no verdict is kept.
    std::optional<uint8_t> Find(DirectedEdge edge) const {
      if (edge >= bits_.size() * kPerByte) return std::nullopt;
      const uint32_t pair = bits_[edge / kPerByte] >> (edge % kPerByte * 2) & kPairMask;
      if ((pair & kKnown) == 0) return std::nullopt;
      return static_cast<uint8_t>(pair & kRestricted);
    }
    // An edge beyond the source's count is not kept.
    void Learn(DirectedEdge edge, uint8_t verdict);
    void Clear() { bits_ = {}; }

   private:
    static constexpr uint32_t kPerByte = 4;
    static constexpr uint32_t kPairMask = 3;
    static constexpr uint32_t kRestricted = 1;
    static constexpr uint32_t kKnown = 2;

    uint32_t source_id_;
    uint32_t directed_edge_count_;
    std::vector<uint8_t> bits_;  // four directed edges a byte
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
