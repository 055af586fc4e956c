/*
 * Reads the header of a dBASE file into a list of fields, then serves the bytes of record runs by
 * position. The constructor must finish its walk over the descriptors first, because each one adds
 * to the record length from which field offsets and record positions are computed. All file access
 * goes through Read, which may return fewer bytes than asked. Decoding to text is a separate step
 * over those bytes.
 */
#include "tables/dbase/file.h"

#include <algorithm>
#include <array>
#include <limits>

#include "base/checked.h"
#include "base/little_endian.h"
#include "base/text/named_converter.h"
#include "base/text/tokens.h"

namespace jvx {
namespace {

constexpr size_t kHeaderBytes = 32;
constexpr size_t kRecordCountOffset = 4;
constexpr size_t kHeaderLengthOffset = 8;

constexpr size_t kDescriptorBytes = 32;
constexpr size_t kNameBytes = 11;
constexpr size_t kLetterOffset = 11;
constexpr size_t kWidthOffset = 16;
constexpr size_t kDecimalsOffset = 17;
constexpr uint8_t kEndOfDescriptors = 0x0D;
constexpr std::string_view kTypeLetters = "CNLMGDFP";

using CodePageTable = std::array<char16_t, 256>;

CodePageTable MakeCodePageTable() {
  const CStlocConv converter("windows-1252");
  CodePageTable table = {};
  for (size_t byte = 1; byte < table.size(); ++byte) {
    // A byte that does not convert to exactly one unit becomes '?', which keeps one unit for each
    // byte. Entry 0 is left at zero, since decoding stops before it looks that byte up.
    const std::u16string text = converter.ToUChars(std::string(1, static_cast<char>(byte)));
    table[byte] = text.size() == 1 ? text[0] : u'?';
  }
  return table;
}

std::u16string_view DecodeUpToZero(std::span<const uint8_t> bytes, std::span<char16_t> buffer) {
  static const CodePageTable table = MakeCodePageTable();
  size_t length = 0;
  for (; length < bytes.size() && bytes[length] != 0; ++length) {
    buffer[length] = table[bytes[length]];
  }
  return {buffer.data(), length};
}

}  // namespace

CxBaseDatabase::CxBaseDatabase(std::u16string_view path)
    : file_(path, kOpenForReading), file_length_(file_.GetLength()) {
  const std::vector<uint8_t> start = Read(0, kHeaderBytes);
  record_count_ = LoadLittleEndian<uint32_t>(start, kRecordCountOffset);
  data_start_ = LoadLittleEndian<uint16_t>(start, kHeaderLengthOffset);

  // The descriptors and the byte that ends them lie before the data.
  const std::vector<uint8_t> header = Read(0, data_start_);
  // With data at 97, the descriptors start at 32 and 64, and the end byte is at 96.
  for (size_t next = kHeaderBytes; LoadLittleEndian<uint8_t>(header, next) != kEndOfDescriptors;
       next += kDescriptorBytes) {
    ThrowArchiveBadIndexIfFalse(header.size() - next >= kDescriptorBytes);
    AddField(std::span(header).subspan(next, kDescriptorBytes));
  }
  ThrowArchiveBadIndexIfFalse(!fields_.empty());
}

void CxBaseDatabase::AddField(std::span<const uint8_t> descriptor) {
  std::array<char16_t, kNameBytes> name;
  // The offset is the record length so far, which starts at 1 for the deletion flag. Fields 10 and
  // 8 wide get offsets 1 and 11, and the record length ends at 19.
  XBaseField field = {.name = std::u16string(DecodeUpToZero(descriptor.first(kNameBytes), name)),
                      .letter = static_cast<char>(descriptor[kLetterOffset]),
                      .offset = record_length_,
                      .width = descriptor[kWidthOffset],
                      .decimals = descriptor[kDecimalsOffset]};
  // A name must be shorter than its 11 bytes, so one without a zero byte among them is refused.
  ThrowArchiveBadIndexIfFalse(field.name.size() < kNameBytes && field.width > 0 &&
                              kTypeLetters.find(field.letter) != std::string_view::npos);
  record_length_ = CheckedAdd<uint16_t>(record_length_, field.width);
  fields_.push_back(std::move(field));
}

std::vector<uint8_t> CxBaseDatabase::ReadRecords(uint32_t first, uint32_t count) {
  // The limit on a record counts a terminator for the text of each field.
  ThrowArchiveBadIndexIfFalse(record_length_ + fields_.size() <=
                              std::numeric_limits<uint16_t>::max());
  // Both products are taken in 64 bits, as a record number times the length can exceed 32.
  return Read(data_start_ + uint64_t{first} * record_length_, uint64_t{count} * record_length_);
}

std::vector<uint8_t> CxBaseDatabase::Read(uint64_t position, uint64_t size) {
  if (position >= file_length_) return {};
  // A request that runs over the end is cut: 32 bytes at 990 of a 1000-byte file give 10. The
  // position is below a 32-bit length here, so the cast after this loses nothing.
  std::vector<uint8_t> bytes(std::min(size, file_length_ - position));
  file_.SeekTo(static_cast<uint32_t>(position));
  bytes.resize(file_.Read(bytes));
  return bytes;
}

std::u16string_view DecodeXBaseText(std::span<const uint8_t> bytes, std::span<char16_t> buffer) {
  // The cut at the zero byte comes first, so that blanks just before it are trimmed too.
  return TrimRightSpaces(TrimLeftSpaces(DecodeUpToZero(bytes, buffer)));
}

}  // namespace jvx
