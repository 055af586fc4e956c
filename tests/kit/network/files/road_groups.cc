/*
 * Writes a count and then each group's speed, to which the named kind adds a filler word and the
 * name with its length in bytes.
 */
#include "kit/network/files/road_groups.h"

#include <bit>
#include <cstdint>

#include "kit/codec/bit_writer.h"

namespace kit {

std::string Encode(const RoadGroupsFile& file) {
  constexpr uint32_t kNamedMagic = 0x354524C4;
  constexpr uint32_t kUnread = 0xDEADBEEF;
  BitWriter out;
  if (file.named) {
    out.U32(kNamedMagic).Bits(file.groups.size(), 32).U32(0);
  } else {
    out.Bytes("STBL").Bits(file.groups.size(), 32);
  }
  for (const RoadGroup& group : file.groups) {
    // Keeps the float's exact bits: 1 becomes 0x3F800000.
    out.U32(std::bit_cast<uint32_t>(group.speed));
    if (file.named) out.U32(kUnread).Bits(group.name.size(), 32).Bytes(group.name);
  }
  return out.bytes();
}

}  // namespace kit
