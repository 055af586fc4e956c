/*
 * Computes index keys from texts, house numbers and bytes, and scores how alike two texts are. The
 * text keys are built character by character from the first UTF-16 unit of each. Different inputs
 * can share a key, since bits are masked, shifted out or rounded away, so equal keys do not prove
 * equal values. CEncHouseRange is the one part with state: Set fixes the bounds, and Next then
 * steps through them.
 */
#include "query/keys/key_functions.h"

#include <algorithm>
#include <array>
#include <bit>
#include <string>
#include <utility>
#include <vector>

#include "base/text/case_mapping.h"
#include "base/utf16.h"

namespace jvx {
namespace {

constexpr size_t kPostcodeCharacters = 5;
constexpr uint32_t kHighestHouseNumber = 255;

template <typename Word>
constexpr std::array<Word, 256> MakeCrcTable(Word (*entry)(Word byte)) {
  std::array<Word, 256> table = {};
  for (Word byte = 0; byte < table.size(); ++byte) table[byte] = entry(byte);
  return table;
}

constexpr auto kCrc32Table = MakeCrcTable<uint32_t>([](uint32_t byte) {
  uint32_t crc = byte << 24;
  for (int bit = 0; bit < 8; ++bit) crc = crc << 1 ^ (crc >> 31 ? 0x04C11DB7 : 0);
  return crc;
});

constexpr auto kCrc64Table = MakeCrcTable<uint64_t>([](uint64_t crc) {
  for (int bit = 0; bit < 8; ++bit) crc = crc >> 1 ^ (crc & 1 ? 0xC96C5795D7870F42 : 0);
  return crc;
});

template <typename Word>
Word Crc(const std::array<Word, 256>& table, std::span<const uint8_t> bytes) {
  Word crc = ~Word{0};
  // The top byte of crc, mixed with the next input byte, picks the table entry. Empty input hashes
  // to 0, because the two complements cancel out.
  for (const uint8_t byte : bytes) crc = table[crc >> (sizeof crc - 1) * 8 ^ byte] ^ crc << 8;
  return ~crc;
}

std::vector<std::u16string_view> SplitCharacters(std::u16string_view text) {
  std::vector<std::u16string_view> characters;
  for (; !text.empty(); text.remove_prefix(characters.back().size())) {
    characters.push_back(CutToCodePoints(text, 1));
  }
  return characters;
}

}  // namespace

uint32_t CharCodeKey(std::u16string_view text, size_t count) {
  uint32_t key = 0;
  text = CutToCodePoints(text, std::min(count, sizeof key));
  for (size_t at = 0; at < text.size(); at += CharUnitsAt(text, at)) {
    // Each character gives one byte, the first one the highest: "AB" becomes 0x4142.
    key = key << 8 | (text[at] & 0xFF);
  }
  return key;
}

uint64_t ShiftLimitKey(std::u16string_view text, uint32_t shift, uint64_t limit) {
  uint64_t key = 0;
  // The limit is tested before each step, so the result may exceed it: with shift 3 and limit 100,
  // "12345" runs through 1, 10, 83 and 668 and stops there.
  for (size_t at = 0; at < text.size() && key <= limit; at += CharUnitsAt(text, at)) {
    key = (key << shift % 64) + (text[at] & 0x0F);
  }
  return key;
}

uint64_t VariableShiftLimitKey(std::u16string_view text, uint64_t limit) {
  const size_t length = CodePointLength(text);
  return ShiftLimitKey(text, length <= 4 ? 4 : length <= 6 ? 3 : length <= 8 ? 2 : 1, limit);
}

uint32_t PostalCodeKey(std::u16string_view text) {
  uint32_t key = 0;
  text = CutToCodePoints(text, kPostcodeCharacters);
  for (size_t at = 0; at < text.size(); at += CharUnitsAt(text, at)) {
    // A digit takes 4 bits, any other character moves the key by 8: "1A2" becomes 0x1412. Five
    // letters move it by 40 in all, so the first one drops out at the top.
    key = IsDigitChar(text[at]) ? (key << 4) + (text[at] - u'0') : (key << 8) + text[at];
  }
  return key;
}

std::optional<uint32_t> PostcodeToKey(std::u16string_view text) {
  if (text.empty()) return std::nullopt;
  text = CutToCodePoints(text, kPostcodeCharacters);
  // Upper-casing may lengthen the text, but not the part that is keyed.
  return PostalCodeKey(CutToCodePoints(ToUpper(text), CodePointLength(text)));
}

uint16_t HouseKey(uint32_t number) {
  number = std::min(number, kHighestHouseNumber);
  // Rounds down to four significant bits: 37 >> 4 is 2, which is two bits wide, so the two lowest
  // bits are cleared and 36 remains. Numbers below 16 stay as they are.
  const auto dropped = std::bit_width(number >> 4);
  return static_cast<uint16_t>(number >> dropped << dropped);
}

bool CEncHouseRange::Set(uint32_t a1, uint32_t a2, uint32_t b1, uint32_t b2) {
  low_ = kHighestHouseNumber;
  high_ = 0;
  for (const auto& [from, to] : {std::pair(a1, a2), std::pair(b1, b2)}) {
    // A pair with a 0 counts as not given; if both are, low_ stays above high_. Two given pairs
    // make one span that includes the gap: 1 to 9 and 20 to 28 become 1 to 28.
    if (from == 0 || to == 0) continue;
    low_ = std::min({low_, from, to});
    high_ = std::min(std::max({high_, from, to}), kHighestHouseNumber);
  }
  Reset();
  return !IsEnd();
}

std::optional<uint16_t> CEncHouseRange::Next() {
  if (IsEnd()) return std::nullopt;
  // Neighbouring numbers can share a key, so a range of 36 to 39 yields 36 four times.
  return HouseKey(current_++);
}

uint32_t Hash32(std::span<const uint8_t> bytes) { return Crc(kCrc32Table, bytes); }
uint64_t Hash64(std::span<const uint8_t> bytes) { return Crc(kCrc64Table, bytes); }

float JaroScore(std::u16string_view text1, std::u16string_view text2) {
  constexpr float kThird = 300;
  if (text1 == text2) return 3 * kThird;
  const std::vector<std::u16string_view> first = SplitCharacters(text1);
  const std::vector<std::u16string_view> second = SplitCharacters(text2);
  const size_t longest = std::max(first.size(), second.size());
  const size_t window = longest <= 10 ? 2 : longest <= 15 ? 3 : 4;

  std::vector<std::u16string_view> matched;  // in the order of the first text
  std::vector<bool> taken(second.size());
  for (size_t i = 0; i < first.size(); ++i) {
    // Looks from window places before i to window - 1 places after it. The inner std::min keeps
    // the unsigned start from wrapping below 0.
    for (size_t j = i - std::min(i, window); j < std::min(i + window, second.size()); ++j) {
      if (taken[j] || second[j] != first[i]) continue;
      taken[j] = true;
      matched.push_back(first[i]);
      break;
    }
  }
  // This also keeps the length of an empty text out of the divisions below.
  if (matched.empty()) return 0;

  float transpositions = 0;
  for (size_t i = 0, j = 0; j < second.size(); ++j) {
    // Each matched place that differs in order adds one half. MARTHA and MARHTA match in all 6
    // characters with 2 such places, which gives 300 + 300 + 5 * 300 / 6 = 850.
    if (taken[j] && matched[i++] != second[j]) transpositions += 0.5f;
  }
  const auto matches = static_cast<float>(matched.size());
  return matches * kThird / static_cast<float>(second.size()) +
         matches * kThird / static_cast<float>(first.size()) +
         (matches - transpositions) * kThird / matches;
}

}  // namespace jvx
