// A few bits kept for each of the edges met lately, in a table whose size does not grow with the
// network. A search walks the stars near its frontier several times each, and what it learnt of
// their edges is wanted again while the frontier passes; an edge seen long ago may be forgotten.
//
// Direct-mapped by edge: an edge takes the slot of an earlier one whose number has the same low
// bits. A slot holds the rest of the edge's number beside its bits, so that it never answers for
// another edge. The slots are made at the first edge stored and dropped by Clear; a level with few
// edges gets no more slots than edges (but at least 2 to the power of `kValueBits`).

#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "network/elements.h"

namespace jvx {

template <uint32_t kValueBits>
class EdgeCodeTable {
  static_assert(kValueBits > 0 && kValueBits < 16);

 public:
  // `edge_count` is that of the edges that may be stored, `most_slots` a power of two.
  EdgeCodeTable(uint32_t edge_count, uint32_t most_slots) {
    uint32_t slots = uint32_t{1} << kValueBits;
    while (slots < most_slots && slots < edge_count) slots *= 2;
    shift_ = static_cast<uint32_t>(std::countr_zero(slots));
    slot_mask_ = slots - 1;
  }
  EdgeCodeTable(const EdgeCodeTable&) = delete;
  EdgeCodeTable& operator=(const EdgeCodeTable&) = delete;
  // A table moved from holds nothing, rather than looking into the slots it handed on.
  EdgeCodeTable(EdgeCodeTable&& other) noexcept
      : shift_(other.shift_),
        slot_mask_(other.slot_mask_),
        mask_(std::exchange(other.mask_, 0)),
        slots_(std::exchange(other.slots_, &kNothing)),
        storage_(std::move(other.storage_)) {}
  EdgeCodeTable& operator=(EdgeCodeTable&& other) noexcept {
    if (this == &other) return *this;
    shift_ = other.shift_;
    slot_mask_ = other.slot_mask_;
    mask_ = std::exchange(other.mask_, 0);
    slots_ = std::exchange(other.slots_, &kNothing);
    storage_ = std::move(other.storage_);
    return *this;
  }

  uint32_t slot_count() const { return slot_mask_ + 1; }

  // The bits stored for `edge`, or 0 when none are held.
  uint32_t Find(EdgeId edge) const {
    const uint32_t slot = slots_[edge & mask_];
    return slot >> kValueBits == edge >> shift_ ? slot & kValueMask : 0;
  }

  // `value` is not 0; it takes the place of whatever the slot held.
  void Store(EdgeId edge, uint32_t value) {
    if (storage_.empty()) {
      storage_.assign(size_t{slot_mask_} + 1, 0);
      slots_ = storage_.data();
      mask_ = slot_mask_;
    }
    storage_[edge & mask_] = (edge >> shift_) << kValueBits | (value & kValueMask);
  }

  void Clear() {
    storage_ = {};
    slots_ = &kNothing;
    mask_ = 0;
  }

 private:
  static constexpr uint32_t kValueMask = (uint32_t{1} << kValueBits) - 1;
  // Stands for the slots until they are made, so that a look-up need not ask whether they are.
  static constexpr uint32_t kNothing = 0;

  uint32_t shift_ = 0;  // the bits of an edge's number that pick its slot
  uint32_t slot_mask_ = 0;
  uint32_t mask_ = 0;  // slot_mask_ once the slots are made
  const uint32_t* slots_ = &kNothing;
  // An edge's number above the slot's bits, then its value; 0 where nothing is held, for a value
  // is never 0.
  std::vector<uint32_t> storage_;
};

}  // namespace jvx
