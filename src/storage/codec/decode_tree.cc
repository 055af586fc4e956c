#include "storage/codec/decode_tree.h"

#include <bit>
#include <cstring>

#include "base/exception.h"
#include "storage/codec/limits.h"

namespace jvx {
namespace {

uint32_t ReadTreeParameter(CCompStream& stream, RuleGeneration generation) {
  return generation == RuleGeneration::k1 ? ReadUInt32FromStream(stream) : ReadRuleNumber(stream);
}

}  // namespace

void CSimpleDecodeTree::Read(CCompStream& stream, RuleGeneration generation) {
  symbols_.clear();
  const uint32_t symbol_count = ReadTreeParameter(stream, generation);
  const uint32_t symbol_bits = ReadTreeParameter(stream, generation);
  ThrowArchiveBadIndexIfFalse(symbol_count > 0 && symbol_bits <= 32);

  inner_count_ = symbol_count - 1;
  const size_t last_node = CheckedArrayLength<uint32_t>(2 * uint64_t{inner_count_});
  const auto node_bits = static_cast<uint32_t>(std::bit_width(last_node));
  stream.RequireRoomFor(inner_count_, 2 * node_bits);
  children_.resize(2 * size_t{inner_count_});
  if (ReadBuffered(stream.bits(), symbol_count, symbol_bits, node_bits)) return;

  LocalBitReader bits(stream.bits());
  // Through a plain pointer, so that the loop does not fetch the vector's bounds after each store.
  uint32_t* const children = children_.data();
  const size_t child_count = children_.size();
  // A node's two children are read at once where they fit in one read, as they nearly always do.
  size_t i = 0;
  if (2 * node_bits <= 32) {
    for (; i < child_count; i += 2) {
      const uint32_t pair = bits.Read(2 * node_bits);
      const uint32_t left = static_cast<uint32_t>(LowBits(pair, node_bits));
      const uint32_t right = pair >> node_bits;
      ThrowArchiveBadIndexIfFalse(left > i / 2 && left <= last_node);
      ThrowArchiveBadIndexIfFalse(right > i / 2 && right <= last_node);
      children[i] = left;
      children[i + 1] = right;
    }
  }
  for (; i < child_count; ++i) {
    const uint32_t child = bits.Read(node_bits);
    ThrowArchiveBadIndexIfFalse(child > i / 2 && child <= last_node);
    children[i] = child;
  }
  symbols_.resize(symbol_count);
  for (uint32_t& symbol : symbols_) symbol = bits.Read(symbol_bits);
}

// Every block has trees of its own, so they are read straight from the stream's buffer where the
// whole body lies in it: a node's two children, or a symbol, with one load.
bool CSimpleDecodeTree::ReadBuffered(BitReader& bits, uint32_t symbol_count, uint32_t symbol_bits,
                                     uint32_t node_bits) {
  uint32_t first_bit = 0;
  const std::span<const uint8_t> buffered =
      bits.OutOfLine([&first_bit](BitReader& at) { return at.BufferedBits(first_bit); });
  constexpr uint32_t kLoadBytes = sizeof(uint64_t);
  const uint64_t body_bits =
      2 * uint64_t{inner_count_} * node_bits + uint64_t{symbol_count} * symbol_bits;
  if (buffered.size() < kLoadBytes ||
      first_bit + body_bits > 8 * uint64_t{buffered.size() - kLoadBytes}) {
    return false;
  }
  const uint8_t* const base = buffered.data();
  const auto load = [base](uint64_t bit) {
    uint64_t word;
    std::memcpy(&word, base + bit / 8, sizeof word);
    return word >> bit % 8;  // at least 57 bits, which hold two children or a symbol
  };
  static_assert(2 * std::bit_width(kMaxDecodedBytes / sizeof(uint32_t)) <= 57);
  const uint32_t last_node = 2 * inner_count_;
  const uint64_t node_mask = LowBits(~uint64_t{0}, node_bits);
  uint32_t* const children = children_.data();
  uint64_t bit = first_bit;
  for (uint32_t node = 0; node < inner_count_; ++node, bit += 2 * node_bits) {
    const uint64_t pair = load(bit);
    const auto left = static_cast<uint32_t>(pair & node_mask);
    const auto right = static_cast<uint32_t>(pair >> node_bits & node_mask);
    ThrowArchiveBadIndexIfFalse(left > node && left <= last_node);
    ThrowArchiveBadIndexIfFalse(right > node && right <= last_node);
    children[2 * size_t{node}] = left;
    children[2 * size_t{node} + 1] = right;
  }
  symbols_.resize(symbol_count);
  const uint64_t symbol_mask = LowBits(~uint64_t{0}, symbol_bits);
  for (uint32_t& symbol : symbols_) {
    symbol = static_cast<uint32_t>(load(bit) & symbol_mask);
    bit += symbol_bits;
  }
  bits.TakeBits(body_bits);
  return true;
}

uint32_t CSimpleDecodeTree::Decode(BitReader& bits) const {
  ThrowIMExceptionIfFalse(!symbols_.empty());
  LocalBitReader local(bits);
  uint32_t node = 0;
  while (!IsLeaf(node)) node = Child(node, local.ReadBit());
  return SymbolAt(node);
}

void PrefixDecoder::Read(CCompStream& stream, RuleGeneration generation) {
  tree_.Read(stream, generation);
  lookup_.Build(tree_, [](uint32_t symbol, uint8_t length) { return Entry{symbol, length}; });
}

}  // namespace jvx
