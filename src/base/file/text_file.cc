#include "base/file/text_file.h"

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

namespace jvx {
namespace {

constexpr std::array<uint8_t, 3> kUtf8Mark = {0xEF, 0xBB, 0xBF};
constexpr size_t kChunkUnits = 64;

size_t Utf8SequenceLength(uint8_t lead) {
  return lead < 0xC0 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
}

bool IsUtf8Continuation(uint8_t byte) { return (byte & 0xC0) == 0x80; }

// A writer must be able to look for the mark.
OpenFlags WithReadAccess(OpenFlags flags) {
  if ((flags | OpenFlags::kWrite) != flags) return flags;
  const uint32_t others = static_cast<uint32_t>(flags) & ~kOpenAccessBits;
  return static_cast<OpenFlags>(others) | OpenFlags::kReadWrite;
}

}  // namespace

void CStStdioFile::Open(std::u16string_view name, OpenFlags flags) {
  flags = WithReadAccess(flags);
  file_.Open(name, flags);
  try {
    const FileOpenMode mode = ToFileOpenMode(flags);
    const bool fresh =
        mode.disposition == FileDisposition::kCreateAlways && mode.access == FileAccess::kReadWrite;
    if (fresh) file_.Write(kUtf8Mark);
    utf8_ = fresh || StartsWithMark();
    converter_.SetEncoding(utf8_ ? "utf-8" : "cp1252");
    SeekToBegin();
  } catch (...) {
    file_.Abort();
    throw;
  }
}

std::optional<std::u16string_view> CStStdioFile::ReadString(std::span<char16_t> buffer) {
  if (buffer.empty()) return std::u16string_view();
  const size_t room = buffer.size() - 1;
  size_t size = 0;
  // Whatever follows a CR is stored without being looked at, even another CR.
  const auto store_pending = [&] {
    if (pending_.unit && size < room) buffer[size++] = *std::exchange(pending_.unit, std::nullopt);
  };

  for (store_pending(); size < room; store_pending()) {
    // A run of ASCII without a CR is each byte's own unit in either encoding, and is copied as
    // it lies in the read-ahead.
    if (!pending_.byte && !pending_.low_surrogate) {
      // Over the bytes themselves: a checked span's operator[] is a call of its own in a build
      // with assertions, and this runs for every byte of a text.
      const std::span<const uint8_t> ahead = file_.PeekReadAhead();
      const uint8_t* const bytes = ahead.data();
      char16_t* const units = buffer.data() + size;
      const uint32_t most = static_cast<uint32_t>(std::min(ahead.size(), room - size));
      uint32_t taken = 0;
      while (taken < most && bytes[taken] < 0x80 && bytes[taken] != '\r') {
        units[taken] = bytes[taken];
        ++taken;
      }
      size += taken;
      file_.SkipReadAhead(taken);
      if (taken > 0) continue;
    }
    const std::optional<char16_t> unit = ReadUnit();
    if (!unit && size == 0) return std::nullopt;
    if (!unit) break;
    buffer[size++] = *unit;
    if (*unit != u'\r') continue;
    const std::optional<char16_t> next = ReadUnit();
    if (next == u'\n') {
      buffer[size - 1] = u'\n';
      break;
    }
    pending_.unit = next;
  }
  buffer[size] = 0;
  return std::u16string_view(buffer.data(), size);
}

std::optional<std::u16string> CStStdioFile::ReadString() {
  std::u16string line;
  std::array<char16_t, kChunkUnits + 1> buffer;
  while (const std::optional<std::u16string_view> chunk = ReadString(buffer)) {
    line += *chunk;
    if (chunk->size() < kChunkUnits || chunk->ends_with(u'\n')) break;
  }
  if (line.empty()) return std::nullopt;
  if (line.ends_with(u'\n')) line.pop_back();
  return line;
}

void CStStdioFile::WriteString(std::u16string_view text) {
  std::vector<uint8_t> bytes;
  for (const char byte : converter_.FromUChars(text)) {
    if (byte == '\n') bytes.push_back('\r');
    bytes.push_back(static_cast<uint8_t>(byte));
  }
  file_.Write(bytes);
}

void CStStdioFile::SeekToBegin() {
  pending_ = {};
  file_.Seek(utf8_ ? kUtf8Mark.size() : 0, SeekOrigin::kBegin);
}

void CStStdioFile::SeekToEnd() {
  pending_ = {};
  file_.Seek(0, SeekOrigin::kEnd);
}

bool CStStdioFile::StartsWithMark() {
  std::array<uint8_t, kUtf8Mark.size()> start;
  return file_.Read(start) == start.size() && start == kUtf8Mark;
}

std::optional<uint8_t> CStStdioFile::ReadByte() {
  if (pending_.byte) return std::exchange(pending_.byte, std::nullopt);
  if (const std::span<const uint8_t> ahead = file_.PeekReadAhead(); !ahead.empty()) {
    file_.SkipReadAhead(1);
    return ahead[0];
  }
  uint8_t byte;
  if (file_.Read({&byte, 1}) == 0) return std::nullopt;
  return byte;
}

std::optional<char16_t> CStStdioFile::ReadUnit() {
  if (pending_.low_surrogate) return std::exchange(pending_.low_surrogate, std::nullopt);
  const std::optional<uint8_t> lead = ReadByte();
  if (!lead) return std::nullopt;
  if (*lead < 0x80) return *lead;

  std::array<uint8_t, 4> sequence = {*lead};
  const size_t length = utf8_ ? Utf8SequenceLength(*lead) : 1;
  for (size_t i = 1; i < length; ++i) {
    const std::optional<uint8_t> byte = ReadByte();
    if (!byte) return std::nullopt;
    if (!IsUtf8Continuation(*byte)) {
      pending_.byte = byte;
      return u'?';
    }
    sequence[i] = *byte;
  }

  std::array<char16_t, 3> units;
  Conversion conversion = converter_.ToUChars(units, AsChars(sequence).substr(0, length));
  if (conversion.status != ConversionStatus::kConverted) {
    units.fill(u'?');
    conversion.size = 2;
  }
  if (length == 4 && conversion.size == 2) pending_.low_surrogate = units[1];
  return units[0];
}

}  // namespace jvx
