#include "storage/codec/decode_tree.h"

#include <bit>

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
