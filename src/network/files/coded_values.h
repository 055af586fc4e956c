// The codings of the level files, which are those of first-generation tables.

#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "storage/codec/limits.h"
#include "storage/codec/num_len.h"
#include "storage/codec/run_length.h"

namespace jvx {

// Reads the rule and the tables of each, in order.
template <typename... Decompressors>
void StartDecoding(CCompStream& stream, Decompressors&... decompressors) {
  (decompressors.Init(stream, RuleGeneration::k1), ...);
}

// A word-coded number: missing bytes are 0, and those beyond the fourth are dropped.
inline uint32_t NumberOf(ByteString word) {
  uint32_t number = 0;
  for (size_t i = std::min(word.size(), sizeof number); i-- > 0;) number = number << 8 | word[i];
  return number;
}

// Room for as many decoded items as a file claims. Throws CArchiveException beyond the limit.
template <typename T>
std::vector<T> MakeDecodedArray(uint64_t count) {
  return std::vector<T>(CheckedArrayLength<T>(count));
}

// A rule with its tables, and then `count` numbers.
template <typename Decompressor>
std::vector<uint32_t> DecodeNumbers(CCompStream& stream, uint32_t count) {
  Decompressor decompressor;
  StartDecoding(stream, decompressor);
  // Runs can give many numbers for a few bits; a plain coding bounds the count by the bits left,
  // unless its numbers cost none.
  if constexpr (requires { decompressor.LeastBitsEach(); }) {
    stream.RequireRoomFor(count, decompressor.LeastBitsEach());
  }
  std::vector<uint32_t> numbers = MakeDecodedArray<uint32_t>(count);
  LocalBitReader bits(stream.bits());
  for (uint32_t& number : numbers) number = decompressor.Next(bits);
  return numbers;
}

}  // namespace jvx
