#include "base/config/profile.h"

#include <algorithm>

#include "base/config/profile_cache.h"
#include "base/utf16.h"

namespace jvx {
namespace {

using Texts = std::vector<std::u16string>;

std::shared_ptr<const CProfileFile> CachedProfile(std::u16string_view path) {
  static CProfileFileCache cache;
  return cache.LookupProfileFile(path);
}

std::shared_ptr<const CProfileSection> CachedSection(std::u16string_view path,
                                                     std::u16string_view name) {
  const std::shared_ptr<const CProfileFile> file = CachedProfile(path);
  if (!file) return nullptr;
  return {file, file->FindSection(name)};
}

Texts CutList(const Texts& texts, size_t size) {
  constexpr size_t kFinalTerminators = 2;
  size_t room = size - std::min(size, kFinalTerminators);
  Texts kept;
  for (const std::u16string& text : texts) {
    if (room == 0) break;
    const std::u16string_view cut = CutToUnits(text, room);
    if (!cut.empty() || text.empty()) kept.emplace_back(cut);
    room -= std::min(room, text.size() + 1);
  }
  return kept;
}

}  // namespace

std::u16string ReadProfileString(std::u16string_view path, std::u16string_view section,
                                 std::u16string_view key, std::u16string_view default_text,
                                 size_t size) {
  const auto content = CachedSection(path, section);
  const std::u16string_view value =
      content ? content->GetValue(key).value_or(default_text) : default_text;
  return std::u16string(CutToUnits(value, size == 0 ? 0 : size - 1));
}

Texts ReadProfileSection(std::u16string_view path, std::u16string_view section, size_t size) {
  const auto content = CachedSection(path, section);
  return content ? CutList(content->GetSectionLines(), size) : Texts();
}

Texts ReadProfileSectionNames(std::u16string_view path, size_t size) {
  const auto file = CachedProfile(path);
  return file ? CutList(file->GetSectionNames(), size) : Texts();
}

Texts ReadProfileKeyNames(std::u16string_view path, std::u16string_view section, size_t size) {
  const auto content = CachedSection(path, section);
  return content ? CutList(content->GetKeyNames(), size) : Texts();
}

}  // namespace jvx
