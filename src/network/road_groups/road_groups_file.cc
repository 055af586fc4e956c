// A file starts with a magic number and the number of groups, all little-endian:
//
//   "STBL"       count, then an f32 for each group
//   0x354524C4   count, a zero word, then for each group an f32, a word without meaning, the length
//                of its name, and the name in the thread's code page

#include "network/road_groups/road_groups_file.h"

#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "base/exception.h"
#include "base/file/file.h"
#include "base/little_endian.h"
#include "base/text/named_converter.h"

namespace jvx {
namespace {

constexpr uint32_t kUnnamedMagic = 0x4C425453;
constexpr uint32_t kNamedMagic = 0x354524C4;

// Reads from the start on, and never takes room for more than the file holds.
class FileReader {
 public:
  explicit FileReader(std::u16string_view path) {
    try {
      file_.Open(path, kOpenForReading);
    } catch (const CFileException&) {
      ThrowIMException(ErrorCode::kNotFound, path);
    }
    remaining_ = file_.GetLength();
  }

  template <typename T>
  T Read() {
    return LoadLittleEndian<T>(ReadBytes(sizeof(T)));
  }

  std::u16string ReadName() {
    const auto length = Read<uint32_t>();
    ThrowArchiveBadIndexIfFalse(std::in_range<int32_t>(length));
    const std::string_view bytes = AsChars(ReadBytes(length));
    return GetThreadConverter().ToUChars(bytes.substr(0, bytes.find('\0')));
  }

 private:
  std::span<const uint8_t> ReadBytes(uint32_t count) {
    if (count > remaining_) ThrowIMException(ErrorCode::kEndOfInput);
    remaining_ -= count;
    buffer_.resize(count);
    if (file_.Read(buffer_) != count) ThrowIMException(ErrorCode::kEndOfInput);
    return buffer_;
  }

  CFile file_;
  uint32_t remaining_ = 0;
  std::vector<uint8_t> buffer_;
};

}  // namespace

Counted<CRoadGroupsInfoImpl> LoadRoadGroupsFile(std::u16string_view path) {
  FileReader file(path);
  const auto magic = file.Read<uint32_t>();
  const auto count = file.Read<uint32_t>();
  const bool named = magic == kNamedMagic;
  ThrowNotSupportedIfFalse(named ? file.Read<uint32_t>() == 0 : magic == kUnnamedMagic);

  std::vector<CRoadGroupsInfoImpl::Group> groups;
  while (groups.size() < count) {
    groups.push_back({file.Read<float>()});
    if (named) {
      file.Read<uint32_t>();
      groups.back().name = file.ReadName();
    }
  }
  return MakeCounted<CRoadGroupsInfoImpl>(std::move(groups));
}

}  // namespace jvx
