#include "storage/codec/num_len.h"

#include <algorithm>
#include <limits>

namespace jvx {
namespace {

// A symbol holds, from its low end: the difference's lowest bit, its sign, and the bit length of
// the rest. The top bit of that rest is implied.
template <typename Word>
Word RawBitCount(Word symbol) {
  return std::max<Word>(symbol >> 2, 1) - 1;
}

template <typename Word>
Word PatternOf(Word symbol) {
  const Word top_bit =
      symbol < 4 ? 0 : Word{1} << RawBitCount(symbol) % std::numeric_limits<Word>::digits;
  return 2 * (symbol & 2 ? ~top_bit : top_bit) + (symbol & 1);
}

}  // namespace

template <typename Word>
void NumLenRule<Word>::Read(CCompStream& stream) {
  repeat = ReadBitFromStream(stream);
  null_marker = ReadOptionalNumber<Word>(stream);
  base = ReadOptionalNumber<Word>(stream);
  scale = ReadOptionalNumber<Word>(stream);
  direct = ReadBitFromStream(stream);
}

template <typename Word>
void NumLenRule<Word>::Write(CCompStream& stream) const {
  WriteBitToStream(stream, repeat);
  WriteOptionalNumber(stream, null_marker);
  WriteOptionalNumber(stream, base);
  WriteOptionalNumber(stream, scale);
  WriteBitToStream(stream, direct);
}

template <typename Word>
[[gnu::always_inline]] inline typename NumLenDecompressor<Word>::Entry
NumLenDecompressor<Word>::EntryFor(Word symbol, uint8_t code_length) {
  constexpr Word kMostRawBits = std::min<Word>(
      std::numeric_limits<Word>::digits, BitReader::kWindowBits - CodeLookup<Entry>::kMaxCodeBits);
  const Word raw_bits = RawBitCount(symbol);
  if (raw_bits > kMostRawBits) return Entry{0, kNotInLookup, 0};
  return Entry{PatternOf(symbol), static_cast<uint8_t>(code_length + raw_bits), code_length};
}

template <typename Word>
void NumLenDecompressor<Word>::Init(CCompStream& stream, RuleGeneration generation) {
  rule_.Read(stream);
  tree_.Read(stream, generation);
  if (!rule_.direct) {
    generation == RuleGeneration::k1 ? table_.ReadAnyLayout(stream) : table_.ReadNumbers(stream);
  }
  // A bad symbol is left to the walk, which refuses it only if the data uses it. The table of
  // symbols is looked at only where there is one, as the build is a good part of a cold block's
  // cost.
  if (rule_.direct) {
    lookup_.Build(tree_, [](uint32_t leaf_value, uint8_t code_length) {
      return EntryFor(leaf_value, code_length);
    });
  } else {
    lookup_.Build(tree_, [this](uint32_t leaf_value, uint8_t code_length) {
      const std::optional<Word> symbol = ToTableSymbol(leaf_value);
      return symbol ? EntryFor(*symbol, code_length) : Entry{0, kNotInLookup, 0};
    });
  }

  current_ = 0;
  carried_ = rule_.base ? 0 : ~Word{0};
  base_ = rule_.base.value_or(0);
  scale_ = rule_.scale.value_or(1);
}

template <typename Word>
void NumLenDecompressor<Word>::SkipByTree(BitReader& bits) const {
  const Word raw_bits = RawBitCount(ReadSymbol(bits));
  ThrowNotSupportedIfFalse(raw_bits <= std::numeric_limits<Word>::digits);
  bits.Skip(raw_bits);
}

template <typename Word>
Word NumLenDecompressor<Word>::ReadDifferenceByTree(BitReader& bits) const {
  const Word symbol = ReadSymbol(bits);
  const Word raw_bits = RawBitCount(symbol);
  ThrowNotSupportedIfFalse(raw_bits <= std::numeric_limits<Word>::digits);
  return PatternOf(symbol) ^ static_cast<Word>(bits.ReadWide(static_cast<uint32_t>(raw_bits)) << 1);
}

template <typename Word>
Word NumLenDecompressor<Word>::ReadSymbol(BitReader& bits) const {
  const std::optional<Word> symbol = ToSymbol(tree_.Decode(bits));
  if (!symbol) ThrowArchiveException();
  return *symbol;
}

template <typename Word>
std::optional<Word> NumLenDecompressor<Word>::ToTableSymbol(uint32_t leaf_value) const {
  if (leaf_value >= table_.Count()) return std::nullopt;
  return ToNumber<Word>(table_.Get(leaf_value));
}

template struct NumLenRule<uint32_t>;
template struct NumLenRule<uint64_t>;
template class NumLenDecompressor<uint32_t>;
template class NumLenDecompressor<uint64_t>;

}  // namespace jvx
