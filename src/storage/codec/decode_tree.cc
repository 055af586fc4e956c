#include "storage/codec/decode_tree.h"

#include <bit>
#include <optional>

#include "base/exception.h"
#include "storage/codec/limits.h"

namespace jvx {
namespace {

uint32_t ReadTreeParameter(CCompStream& stream, RuleGeneration generation) {
  return generation == RuleGeneration::k1 ? ReadUInt32FromStream(stream) : ReadRuleNumber(stream);
}

// A rule's number at `bit` of `view`, which moves past it. Empty, with `bit` as it was, for a
// number of more groups than one load takes or beyond what the view holds.
// Inline, as it is read twice for each of the block's trees.
[[gnu::always_inline]] inline std::optional<uint32_t> ReadRuleNumber(const BufferedBitView& view,
                                                                     uint64_t& bit) {
  constexpr uint32_t kGroupBits = kRuleVarintWidth + 1;
  constexpr uint32_t kMostGroups = 4;
  if (!view.Holds(bit + 1)) return std::nullopt;
  const uint64_t groups = view.Load(bit);
  uint32_t number = 0;
  for (uint32_t i = 0; i < kMostGroups; ++i) {
    const uint64_t group = LowBits(groups >> i * kGroupBits, kGroupBits);
    number |= static_cast<uint32_t>(LowBits(group, kRuleVarintWidth)) << i * kRuleVarintWidth;
    if (group >> kRuleVarintWidth == 0) {
      bit += (i + 1) * kGroupBits;
      return number;
    }
  }
  return std::nullopt;
}

void GrowTo(std::vector<uint32_t>& items, size_t size) {
  if (items.size() < size) items.resize(size);
}

}  // namespace

// Every block has trees of its own, so a tree is read straight from the stream's buffer where it
// lies there whole: a node's two children, or a symbol, with one load. Otherwise it is read
// through the reader, after a check that the file holds the nodes.
void CSimpleDecodeTree::Read(CCompStream& stream, RuleGeneration generation) {
  symbol_count_ = 0;
  BitReader& reader = stream.bits();
  std::optional<BufferedBitView> buffered(reader);
  uint64_t bit = buffered->start();
  std::optional<uint32_t> symbol_count;
  std::optional<uint32_t> symbol_bits;
  if (generation == RuleGeneration::k2) {
    symbol_count = ReadRuleNumber(*buffered, bit);
    if (symbol_count) symbol_bits = ReadRuleNumber(*buffered, bit);
  }
  if (!symbol_bits) {
    symbol_count = ReadTreeParameter(stream, generation);
    symbol_bits = ReadTreeParameter(stream, generation);
    buffered.emplace(reader);
    bit = buffered->start();
  }
  ThrowArchiveBadIndexIfFalse(*symbol_count > 0 && *symbol_bits <= 32);

  inner_count_ = *symbol_count - 1;
  const size_t last_node = CheckedArrayLength<uint32_t>(2 * uint64_t{inner_count_});
  const auto node_bits = static_cast<uint32_t>(std::bit_width(last_node));
  const uint64_t body_bits =
      2 * uint64_t{inner_count_} * node_bits + uint64_t{*symbol_count} * *symbol_bits;
  // The last symbol may have no bits, and is loaded all the same.
  if (buffered->Holds(bit + body_bits + 1)) {
    // A node count that passes its check has so few bits that two children fit in a load.
    static_assert(2 * std::bit_width(kMaxDecodedBytes / sizeof(uint32_t)) <= 57);
    GrowTo(children_, 2 * size_t{inner_count_});
    uint32_t* const children = children_.data();
    const uint64_t node_mask = LowBits(~uint64_t{0}, node_bits);
    for (uint32_t node = 0; node < inner_count_; ++node, bit += 2 * node_bits) {
      const uint64_t pair = buffered->Load(bit);
      const auto left = static_cast<uint32_t>(pair & node_mask);
      const auto right = static_cast<uint32_t>(pair >> node_bits & node_mask);
      ThrowArchiveBadIndexIfFalse(left > node && left <= last_node);
      ThrowArchiveBadIndexIfFalse(right > node && right <= last_node);
      children[2 * size_t{node}] = left;
      children[2 * size_t{node} + 1] = right;
    }
    GrowTo(symbols_, *symbol_count);
    const uint64_t symbol_mask = LowBits(~uint64_t{0}, *symbol_bits);
    for (uint32_t leaf = 0; leaf < *symbol_count; ++leaf, bit += *symbol_bits) {
      symbols_[leaf] = static_cast<uint32_t>(buffered->Load(bit) & symbol_mask);
    }
    reader.TakeBits(bit - buffered->start());
    symbol_count_ = *symbol_count;
    return;
  }
  if (bit != buffered->start()) reader.TakeBits(bit - buffered->start());
  stream.RequireRoomFor(inner_count_, 2 * node_bits);
  GrowTo(children_, 2 * size_t{inner_count_});

  LocalBitReader bits(reader);
  // Through a plain pointer, so that the loop does not fetch the vector's bounds after each store.
  uint32_t* const children = children_.data();
  const size_t child_count = 2 * size_t{inner_count_};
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
  GrowTo(symbols_, *symbol_count);
  for (uint32_t leaf = 0; leaf < *symbol_count; ++leaf) symbols_[leaf] = bits.Read(*symbol_bits);
  symbol_count_ = *symbol_count;
}

uint32_t CSimpleDecodeTree::Decode(BitReader& bits) const {
  ThrowIMExceptionIfFalse(symbol_count_ != 0);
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
