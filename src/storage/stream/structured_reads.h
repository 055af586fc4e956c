// Identifiers and texts as the headers of table files store them.

#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <type_traits>

#include "platform/guid.h"
#include "storage/stream/comp_stream.h"

namespace jvx {

// The group width of the counts and lengths in headers.
inline constexpr uint32_t kHeaderVarintWidth = 7;

// From a reader that a loop keeps in registers (LocalBitReader). A GUID is stored as it lies in
// memory: a little-endian u32 and two u16, then eight bytes.
[[gnu::always_inline]] inline GUID ReadGuid(BitReader& bits) {
  static_assert(sizeof(GUID) == 16 && std::has_unique_object_representations_v<GUID>);
  const std::array<uint8_t, sizeof(GUID)> bytes = bits.ReadBytes<sizeof(GUID)>();
  GUID guid;
  std::memcpy(&guid, bytes.data(), sizeof guid);
  return guid;
}
inline GUID ReadGuid(CCompStream& stream) {
  LocalBitReader bits(stream.bits());
  return ReadGuid(bits);
}
void WriteGuidBits(CCompStream& stream, const GUID& guid);

// `code_page` is a packed code. Length 0 is the null text, which needs no code page; otherwise an
// unknown code page, or a failed conversion, throws CNotSupportedException.
std::optional<std::u16string> ReadCodePageString(uint32_t code_page, CCompStream& stream);

struct GuidRecord {
  GUID guid;
  std::optional<std::u16string> text;
};
GuidRecord ReadGuidRecord(uint32_t code_page, CCompStream& stream);

// An entry of the group list of a format-2 table.
struct GuidPairRecord {
  GUID id;
  GUID rule;
  uint32_t value = 0;
  bool is_string_rule = false;
};
GuidPairRecord ReadGuidPairRecord(CCompStream& stream);

}  // namespace jvx
