#pragma once

#include <algorithm>
#include <cstddef>
#include <optional>
#include <span>
#include <vector>

#include "kit/codec/num_len.h"

// What the writers of a network's files share.

namespace kit {

// The items, `size` at a time; the last block holds the rest.
template <typename Item>
std::vector<std::span<const Item>> InBlocks(const std::vector<Item>& items, size_t size) {
  Require(size > 0, "a block size cannot be zero");
  std::vector<std::span<const Item>> blocks;
  for (size_t first = 0; first < items.size(); first += size) {
    blocks.emplace_back(items.data() + first, std::min(size, items.size() - first));
  }
  return blocks;
}

// Room for `count` addresses, which are filled in as the things that they point at are written.
class AddressTable {
 public:
  AddressTable(BitWriter& out, size_t count) : out_(out), next_(out.Align()) {
    for (size_t i = 0; i < count; ++i) out.U32(0);
  }

  // The next address is that of the next byte.
  void Mark() {
    out_.PatchU32(next_, out_.Align());
    next_ += 4;
  }

 private:
  BitWriter& out_;
  uint32_t next_;
};

// Several sequences of numbers and raw bits that share one stretch of a stream. Add the items in
// the file's order; Write() puts the header of each sequence in front of them.
class Interleaver {
 public:
  Interleaver(size_t sequences, const std::optional<NumLenRule>& rule)
      : sequences_(sequences), rule_(rule) {}

  Interleaver& Number(int sequence, int64_t value) {
    sequences_.at(sequence).push_back(value);
    order_.push_back(sequence);
    return *this;
  }

  Interleaver& Bit(bool bit) {
    order_.push_back(bit ? kSetBit : kClearBit);
    return *this;
  }

  void Write(BitWriter& out) const;

 private:
  static constexpr int kSetBit = -1;
  static constexpr int kClearBit = -2;

  std::vector<Numbers> sequences_;
  std::optional<NumLenRule> rule_;
  std::vector<int> order_;
};

// The bytes of a file that is read in 32-bit words.
std::string InWords(BitWriter& out);

}  // namespace kit
