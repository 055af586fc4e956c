/*
 * Reads raw bytes and counted strings from an archive; the string reader takes its count and text
 * through ReadArchiveBytes, so a short read throws in either.
 */
#include "projection/archive_fields.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "base/text/named_converter.h"

namespace jvx {
namespace {

constexpr size_t kChunkBytes = 4096;
constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";

}  // namespace

void ReadArchiveBytes(IM::CCoreLoadArcI& archive, std::span<uint8_t> bytes) {
  if (archive.Read(bytes) != bytes.size()) ThrowIMException(ErrorCode::kUnspecified);
}

std::u16string ReadArchiveString(IM::CCoreLoadArcI& archive) {
  // Signed, so that a stored 0x80000000 or more comes out negative and is refused before the cast
  // to size_t could make it huge.
  const auto stored_count = ReadArchiveField<int32_t>(archive);
  ThrowArchiveBadIndexIfFalse(stored_count >= 0);
  const auto count = static_cast<size_t>(stored_count);

  // In chunks, so that a false count cannot claim more memory than the archive has bytes.
  std::vector<uint8_t> bytes;
  while (bytes.size() < count) {
    // A count of 5000 reads 4096 bytes and then 904; a count of 0 reads nothing.
    const size_t chunk = std::min(kChunkBytes, count - bytes.size());
    bytes.resize(bytes.size() + chunk);
    ReadArchiveBytes(archive, std::span(bytes).last(chunk));
  }

  const std::string_view text = AsChars(bytes);
  if (text.starts_with(kUtf8Mark)) {
    return CStlocConv("utf-8").ToUChars(text.substr(kUtf8Mark.size()));
  }
  return CStlocConv("windows-1252").ToUChars(text);
}

}  // namespace jvx
