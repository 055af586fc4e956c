#pragma once

#include <cstdint>
#include <optional>

#include "platform/guid.h"
#include "storage/format2/tag_table.h"

namespace jvx {

// The sections of a table file.
inline constexpr uint32_t kBlockDirectoryTag = 0x14;
inline constexpr uint32_t kGroupListTag = 0x15;
inline constexpr uint32_t kFieldRecordsTag = 0x16;

// The start of a format-2 table file.
struct FileHeader2 {
  std::optional<GUID> table_id;
  uint32_t code_page = 0;  // packed
  CSmTagAddressIm tags;
};

// Throws CNotSupportedException for a wrong magic number or version.
FileHeader2 ReadFileHeader(CCompStream& stream);

}  // namespace jvx
