/*
 * Loads the tag table into a list and answers lookups by scanning it in file order, so the first
 * of several entries with one tag wins.
 */
#include "storage/format2/tag_table.h"

#include "storage/stream/structured_reads.h"

namespace jvx {

std::optional<GUID> ReadOptionalGuid(CCompStream& stream) {
  constexpr GUID kAbsent = MakeGuid("FFFFFFFF-FFFF-FFFF-FFFF-FFFFFFFFFFFF");
  const GUID id = ReadGuid(stream);
  return id == kAbsent ? std::nullopt : std::optional(id);
}

void CSmTagAddressIm::Read(CCompStream& stream) {
  entries_.clear();
  for (uint32_t left = ReadVarLengthBits(stream, kHeaderVarintWidth); left > 0; --left) {
    const GUID tag = ReadGuid(stream);
    entries_.emplace_back(tag, ReadVarLengthBits(stream, kAddressVarintWidth));
  }
}

std::optional<uint32_t> CSmTagAddressIm::Lookup(const GUID& tag) const {
  for (const auto& [entry_tag, address] : entries_) {
    if (entry_tag == tag) return address;
  }
  return std::nullopt;
}

bool CSmTagAddressIm::SeekSection(CCompStream& stream, uint32_t tag) const {
  // The rest of the GUID is zero, so a tag with other bits set does not match. Without a match the
  // stream stays where it is.
  const std::optional<uint32_t> address = Lookup({.Data1 = tag});
  if (address) stream.SeekByte(*address);
  return address.has_value();
}

}  // namespace jvx
