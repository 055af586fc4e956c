/*
 * Resolves a configured name to a path, either as the name itself or through a profile lookup.
 */
#include "storage/key_decoder.h"

#include "base/config/profile.h"

namespace jvx {

std::optional<std::u16string> COne2OneKeyDecoder::Decode(std::u16string_view name) const {
  // 259 units still pass; 260 give an empty result.
  if (name.size() >= kPathUnits) return std::nullopt;
  return std::u16string(name);
}

std::optional<std::u16string> CIniKeyReader::Read(std::u16string_view key, size_t size) const {
  std::u16string value = ReadProfileString(profile_path_, section_, key, {}, size);
  if (value.empty()) return std::nullopt;
  return value;
}

}  // namespace jvx
