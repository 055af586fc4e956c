#include "storage/key_decoder.h"

#include "base/config/profile.h"

namespace jvx {

std::optional<std::u16string> COne2OneKeyDecoder::Decode(std::u16string_view name) const {
  if (name.size() >= kPathUnits) return std::nullopt;
  return std::u16string(name);
}

std::optional<std::u16string> CIniKeyReader::Decode(std::u16string_view name) const {
  std::u16string path = ReadProfileString(profile_path_, section_, name, {}, kPathUnits);
  if (path.empty()) return std::nullopt;
  return path;
}

}  // namespace jvx
