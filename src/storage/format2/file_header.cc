/*
 * Reads the start of a format-2 file up to its table of tag addresses, and checks that the ids
 * stated in an index file are those of its table.
 */
#include "storage/format2/file_header.h"

#include "base/exception.h"
#include "storage/stream/comp_stream.h"
#include "storage/table.h"

namespace jvx {

FileHeader2 ReadFileHeader(CCompStream& stream, uint32_t magic) {
  stream.SeekByte(0);
  ThrowNotSupportedIfFalse(ReadUInt32FromStream(stream) == magic);
  ThrowNotSupportedIfFalse(FileVersion{ReadUInt32FromStream(stream)} == FileVersion::kFormat2);

  FileHeader2 header;
  header.id = ReadOptionalGuid(stream);
  header.code_page = ReadUInt32FromStream(stream);
  // The number read here is the byte address of the tag table, which need not follow directly.
  stream.SeekByte(ReadVarLengthBits(stream, kAddressVarintWidth));
  header.tags.Read(stream);
  return header;
}

std::optional<GUID> ReadTableIds(CCompStream& stream, const CSMDataIDI& table) {
  const std::optional<GUID> id = ReadOptionalGuid(stream);
  // An absent id passes for any table; only a stated one must match.
  ThrowNotSupportedIfFalse(!id || id == table.GetFirstId());
  const std::optional<GUID> version = ReadOptionalGuid(stream);
  ThrowNotSupportedIfFalse(!version || version == table.GetSecondId());
  return version;
}

}  // namespace jvx
