#include "base/moniker/path_map.h"

#include <utility>

#include "base/file/path.h"
#include "base/text/tokens.h"

namespace jvx {
namespace {

constexpr int kMaxRedirections = 1024;

std::optional<std::u16string> Walk(const CVdRegKeyI& map, std::u16string node_name,
                                   std::u16string_view folder_value,
                                   std::optional<std::u16string> file) {
  for (int redirections = 0; redirections <= kMaxRedirections; ++redirections) {
    const Counted<CVdRegKeyI> node = map.OpenSubKey(node_name, RegistryAccess::kRead);
    if (!node) return std::nullopt;
    const auto value = [&node](std::u16string_view name) {
      return node->QueryStringValue(name, kPathMapTextSize);
    };

    if (!file || !value(u"ExcludeFileMap:" + *file)) {
      if (const auto target = file ? value(u"MapToFile:" + *file) : std::nullopt) {
        std::u16string_view fields = *target;
        const auto next_node = TokenizeNext(fields, u":");
        const auto next_file = TokenizeNext(fields, u":");
        if (!next_file) return std::nullopt;
        node_name = *next_node;
        file = *next_file;
        continue;
      }
      if (auto next_node = value(u"MapTo")) {
        node_name = std::move(*next_node);
        continue;
      }
    }
    std::optional<std::u16string> folder = value(folder_value);
    if (folder && file) return CombinePath(*folder, *file);
    return folder;
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::u16string> FollowMapToChain(const CVdRegKeyI& map, std::u16string_view start,
                                               std::u16string_view folder_value) {
  return Walk(map, std::u16string(start), folder_value, std::nullopt);
}

std::optional<std::u16string> FollowFileMapChain(const CVdRegKeyI& map, std::u16string_view start,
                                                 std::u16string_view folder_value,
                                                 std::u16string_view file) {
  return Walk(map, std::u16string(start), folder_value, std::u16string(file));
}

}  // namespace jvx
