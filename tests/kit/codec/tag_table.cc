/*
 * Keeps room for a fixed-size address at the file's head, then patches in where the table of tags
 * landed, once the sections are written.
 */
#include "kit/codec/tag_table.h"

namespace kit {

BitWriter WideAddress(uint32_t address) {
  BitWriter out;
  out.Bits(address, 15).Bit(true).Bits(address >> 15, 15).Bit(true).Varint(15, address >> 30);
  return out;
}

TagTable::TagTable(BitWriter& out) : out_(out), address_at_(out.Align()) {
  out_.Append(WideAddress(0));
}

void TagTable::Finish() {
  out_.Patch(address_at_, WideAddress(out_.Align()));
  out_.Varint(7, sections_.size());
  for (const auto& [tag, address] : sections_) out_.Id(tag).Varint(15, address);
}

}  // namespace kit
