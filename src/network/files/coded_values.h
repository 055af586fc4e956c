// The codings of the level files, which are those of first-generation tables.

#pragma once

#include <algorithm>
#include <cstdint>
#include <span>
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

// Reads the rule and the tables ahead of `count` numbers, and throws CArchiveException where a
// plain coding bounds the count by the bits left and the file is too short for them. Runs can give
// many numbers for a few bits, and so can a coding whose numbers cost none.
template <typename Decompressor>
void StartNumbers(CCompStream& stream, Decompressor& decompressor, uint64_t count) {
  StartDecoding(stream, decompressor);
  if constexpr (requires { decompressor.LeastBitsEach(); }) {
    stream.RequireRoomFor(count, decompressor.LeastBitsEach());
  }
}

// A rule with its tables, and then a number for each of `numbers`.
template <typename Decompressor>
void DecodeNumbers(CCompStream& stream, Decompressor& decompressor, std::span<uint32_t> numbers) {
  StartNumbers(stream, decompressor, numbers.size());
  LocalBitReader bits(stream.bits());
  for (uint32_t& number : numbers) number = decompressor.Next(bits);
}

// The same into an array of `count` numbers.
template <typename Decompressor>
std::vector<uint32_t> DecodeNumbers(CCompStream& stream, uint32_t count) {
  Decompressor decompressor;
  StartNumbers(stream, decompressor, count);
  std::vector<uint32_t> numbers = MakeDecodedArray<uint32_t>(count);
  LocalBitReader bits(stream.bits());
  for (uint32_t& number : numbers) number = decompressor.Next(bits);
  return numbers;
}

}  // namespace jvx
