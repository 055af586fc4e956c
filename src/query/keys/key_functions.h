// The arithmetic of index keys. Index files hold its results, so its oddities must stay.

#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace jvx {

// The low bytes of the first `count` characters, but of four at most: AB gives 0x4142.
uint32_t CharCodeKey(std::u16string_view text, size_t count);

// Shifts in the low four bits of one character after another, until the key exceeds `limit`.
uint64_t ShiftLimitKey(std::u16string_view text, uint32_t shift, uint64_t limit);
// The same, with a shift that shrinks from 4 to 1 as the text grows.
uint64_t VariableShiftLimitKey(std::u16string_view text, uint64_t limit);

// Of the first five characters: four bits for a digit, eight for anything else.
uint32_t PostalCodeKey(std::u16string_view text);
// The same in upper case, as format 1 has it. Empty for an empty text.
std::optional<uint32_t> PostcodeToKey(std::u16string_view text);

// The number, at most 255, with only its four most significant bits kept.
uint16_t HouseKey(uint32_t number);

// Walks the keys of a range of house numbers, one for each number, repeats included.
class CEncHouseRange {
 public:
  // Spans both pairs, such as the two sides of a street; a pair with a zero in it does not count.
  // False when neither does.
  bool Set(uint32_t a1, uint32_t a2, uint32_t b1, uint32_t b2);
  void Reset() { current_ = low_; }
  bool IsEnd() const { return current_ > high_; }
  std::optional<uint16_t> Next();

 private:
  uint32_t low_ = 1;
  uint32_t high_ = 0;
  uint32_t current_ = 1;
};

// CRC-32/BZIP2.
uint32_t Hash32(std::span<const uint8_t> bytes);
// The same loop over the reflected table of CRC-64/XZ, and so no standard CRC.
uint64_t Hash64(std::span<const uint8_t> bytes);

// A Jaro similarity from 0 to 900. Its window reaches one character further back than ahead, so
// the order of the texts can matter.
float JaroScore(std::u16string_view text1, std::u16string_view text2);

}  // namespace jvx
