/*
 * Decodes text by turning prefix codes into word-list entries and appending these until a
 * terminator. Init reads the rule, the codes and the word list in stream order; Next then builds
 * each value at the start of the same buffer, so a returned value holds only until the next one is
 * decoded.
 */
#include "storage/codec/frequent_word.h"

#include <algorithm>
#include <cstring>

#include "storage/codec/text_rules.h"

namespace jvx {
namespace {

constexpr size_t kShortEntry = CSimpleDataTable::kReadableBytes;

}  // namespace

void CFreqWordDecompressor::Init(CCompStream& stream, RuleGeneration generation) {
  generation_ = generation;
  // A repeat bit before the first value then gives an empty value, not text from earlier data.
  last_ = {};
  if (generation == RuleGeneration::k1) {
    const auto rule = ReadRule<SFreqWordCompRule>(stream);
    codes_.Read(stream, generation);
    words_.ReadWordList1(stream, codes_);
    repeat_ = false;
    joined_ = rule.words;
    max_length_ = CheckedValueLength(rule.max_length);
    separator_ = {' '};
  } else {
    const auto rule = ReadRule<SFreqWordCompRule2>(stream);
    codes_.Read(stream, generation);
    ThrowArchiveBadIndexIfFalse(words_.ReadWordList2(stream, codes_) == rule.unit_size);
    repeat_ = rule.repeat;
    joined_ = rule.separator.has_value();
    max_length_ = CheckedValueLength(rule.max_units, rule.unit_size);
    // The code's bytes are cut or zero-extended to one unit: on a little-endian machine, 0x20 with
    // a unit size of 2 becomes 20 00. Without a separator the zeros still count in run_limit.
    const uint32_t code = rule.separator.value_or(0);
    separator_.resize(sizeof code);
    std::memcpy(separator_.data(), &code, sizeof code);
    separator_.resize(CheckedValueLength(rule.unit_size));
  }
}

ByteString CFreqWordDecompressor::Next(BitReader& bits) {
  if (!repeat_ || !bits.ReadBit()) {
    last_ = {};  // `text_` may move
    last_ = joined_ ? ReadJoinedRuns(bits) : ReadSingleRun(bits);
  }
  return last_;
}

// `out` has room for the maximum length and a short entry.
auto CFreqWordDecompressor::ReadRun(BitReader& home, uint8_t* out) const -> Run {
  LocalBitReader bits(home);
  size_t length = 0;
  while (true) {
    const ByteString entry = words_.Get(codes_.Decode(bits));
    if (IsTerminator(entry)) return {length, entry};
    // `length` never exceeds the maximum, so the subtraction cannot wrap: with a maximum of 10 and
    // 8 bytes written, an entry of 3 throws before it is copied.
    ThrowExceptionIfFalse(entry.size() <= max_length_ - length);
    // Copies a fixed size even for a shorter entry; the next entry overwrites the excess.
    std::memcpy(out + length, entry.data(), kShortEntry);
    if (entry.size() > kShortEntry) std::memcpy(out + length, entry.data(), entry.size());
    length += entry.size();
  }
}

ByteString CFreqWordDecompressor::ReadSingleRun(BitReader& bits) {
  uint8_t* const text = text_.MakeRoom(max_length_ + kShortEntry);
  const Run run = ReadRun(bits, text);
  return run.length > 0 ? ByteString(text, run.length) : run.terminator;
}

ByteString CFreqWordDecompressor::ReadJoinedRuns(BitReader& bits) {
  // Whether a run belongs to the value is known only once it has been read, so there is room for
  // a whole one behind a value of the maximum length.
  uint8_t* const text = text_.MakeRoom(2 * max_length_ + separator_.size() + kShortEntry);
  size_t length = 0;
  size_t start = 0;
  while (true) {
    const Run run = ReadRun(bits, text + start);
    if (run.length == 0 || (generation_ == RuleGeneration::k1 && text[start] == 0)) break;
    length = start + run.length;
    ThrowExceptionIfFalse(length <= max_length_);
    // Written before it is known whether another run follows, and left out of `length`. Runs "ab",
    // "c" and an empty one, joined by a space, give lengths 2 and 4, hence "ab c".
    std::copy(separator_.begin(), separator_.end(), text + length);
    start = length + separator_.size();
  }
  return {text, length};
}

}  // namespace jvx
