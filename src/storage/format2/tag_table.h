#pragma once

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "platform/guid.h"

namespace jvx {

class CCompStream;

// The group width of the byte addresses in format-2 files.
inline constexpr uint32_t kAddressVarintWidth = 15;

// Reads an id that may be absent, which a file shows by setting all its bits.
std::optional<GUID> ReadOptionalGuid(CCompStream& stream);

// The tag table of a format-2 table or index file: where each of its sections starts.
class CSmTagAddressIm {
 public:
  // From the stream's position, in place of what the table held.
  void Read(CCompStream& stream);

  // The byte address under the first entry with this tag.
  std::optional<uint32_t> Lookup(const GUID& tag) const;
  // Moves to the section whose tag is just this number. False when there is none.
  bool SeekSection(CCompStream& stream, uint32_t tag) const;

 private:
  std::vector<std::pair<GUID, uint32_t>> entries_;
};

}  // namespace jvx
