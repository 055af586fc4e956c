// What the stored rules of all codings are made of. Each rule has a Read, and a Write that mirrors
// it.

#pragma once

#include <cstdint>
#include <optional>

#include "storage/stream/comp_stream.h"

namespace jvx {

// Most codings exist in a form for each table format.
enum class RuleGeneration : uint8_t { k1, k2 };

inline constexpr uint32_t kRuleVarintWidth = 5;

template <typename Word = uint32_t>
Word ReadRuleNumber(CCompStream& stream) {
  if constexpr (sizeof(Word) == sizeof(uint64_t)) {
    return ReadVarLengthBits64(stream, kRuleVarintWidth);
  } else {
    return ReadVarLengthBits(stream, kRuleVarintWidth);
  }
}

inline void WriteRuleNumber(CCompStream& stream, uint64_t number) {
  WriteVarLengthBits64(stream, kRuleVarintWidth, number);
}

// A flag, and a number only behind a set flag.
template <typename Word = uint32_t>
std::optional<Word> ReadOptionalNumber(CCompStream& stream) {
  if (!ReadBitFromStream(stream)) return std::nullopt;
  return ReadRuleNumber<Word>(stream);
}

template <typename Word>
void WriteOptionalNumber(CCompStream& stream, const std::optional<Word>& number) {
  WriteBitToStream(stream, number.has_value());
  if (number) WriteRuleNumber(stream, *number);
}

template <typename Rule>
Rule ReadRule(CCompStream& stream) {
  Rule rule;
  rule.Read(stream);
  return rule;
}

}  // namespace jvx
