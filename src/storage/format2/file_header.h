#pragma once

#include <cstdint>
#include <optional>

#include "platform/guid.h"
#include "storage/format2/tag_table.h"

namespace jvx {

class CSMDataIDI;

// The sections of a table file.
inline constexpr uint32_t kBlockDirectoryTag = 0x14;
inline constexpr uint32_t kGroupListTag = 0x15;
inline constexpr uint32_t kFieldRecordsTag = 0x16;

inline constexpr uint32_t kTableMagic = 0x4A565832;  // 'JVX2'

// The start of a format-2 table file, and of its index files.
struct FileHeader2 {
  std::optional<GUID> id;
  uint32_t code_page = 0;  // packed
  CSmTagAddressIm tags;
};

// Throws CNotSupportedException for a wrong magic number or version.
FileHeader2 ReadFileHeader(CCompStream& stream, uint32_t magic = kTableMagic);

// Reads the two ids by which an index file names its table and that table's version, and returns
// the second. Throws CNotSupportedException when one is stated and is not that of `table`.
std::optional<GUID> ReadTableIds(CCompStream& stream, const CSMDataIDI& table);

}  // namespace jvx
