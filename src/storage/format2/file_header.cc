#include "storage/format2/file_header.h"

#include "base/exception.h"
#include "storage/stream/comp_stream.h"
#include "storage/table.h"

namespace jvx {

FileHeader2 ReadFileHeader(CCompStream& stream) {
  constexpr uint32_t kMagic = 0x4A565832;  // 'JVX2'
  stream.SeekByte(0);
  ThrowNotSupportedIfFalse(ReadUInt32FromStream(stream) == kMagic);
  ThrowNotSupportedIfFalse(FileVersion{ReadUInt32FromStream(stream)} == FileVersion::kFormat2);

  FileHeader2 header;
  header.table_id = ReadOptionalGuid(stream);
  header.code_page = ReadUInt32FromStream(stream);
  stream.SeekByte(ReadVarLengthBits(stream, kAddressVarintWidth));
  header.tags.Read(stream);
  return header;
}

}  // namespace jvx
