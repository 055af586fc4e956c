#include "base/moniker/resolvers.h"

#include "base/config/registry_key.h"
#include "base/file/path.h"
#include "base/moniker/path_map.h"
#include "base/text/tokens.h"

namespace jvx {
namespace {

using Path = std::optional<std::u16string>;

// For the steps that must come first.
Path StartAt(const MonikerStep& step, std::optional<std::u16string_view> folder) {
  if (!step.previous.empty() || !folder || folder->size() >= step.size) return std::nullopt;
  return std::u16string(WithoutTrailingBackslash(ToBackslashPath(*folder)));
}

// For the steps that read their text from the registry.
Path ContinueWith(const MonikerStep& step, const Path& text) {
  if (!text) return std::nullopt;
  const std::u16string joined = step.previous.empty() ? *text : CombinePath(step.previous, *text);
  return std::u16string(WithoutTrailingBackslash(joined));
}

// The folder of the file that holds the moniker.
class CDiggerFileImpl final : public CDiggerI {
 public:
  uint32_t GetKind() const override { return MonikerTag(u"FLDG"); }
  Path Resolve(const MonikerStep& step) const override {
    return StartAt(step, step.context.Lookup(MonikerBase::kFileFolder));
  }
};

// The application's folder.
class CDiggerAppImpl final : public CDiggerI {
 public:
  uint32_t GetKind() const override { return MonikerTag(u"APDG"); }
  Path Resolve(const MonikerStep& step) const override {
    const auto folder = step.context.Lookup(MonikerBase::kApplicationFolder);
    return folder ? StartAt(step, folder) : StartAt(step, HostProgramFolder());
  }
};

// The argument is a path, relative to the steps before.
class CDiggerSmplImpl final : public CDiggerI {
 public:
  uint32_t GetKind() const override { return MonikerTag(u"SMDG"); }
  Path Resolve(const MonikerStep& step) const override {
    if (step.previous.empty()) return std::u16string(step.argument);
    return AppendRelativePath(WithoutTrailingBackslash(step.previous), step.argument, MAX_PATH);
  }
};

// The context's registry key and the argument, joined as they are, name a string value.
class CDiggerRegistryImpl final : public CDiggerI {
 public:
  uint32_t GetKind() const override { return MonikerTag(u"RGDG"); }
  Path Resolve(const MonikerStep& step) const override {
    const auto base = step.context.Lookup(MonikerBase::kRegistryKey);
    if (!base) return std::nullopt;
    const std::u16string name = std::u16string(*base).append(step.argument);
    const size_t separator = name.rfind(u'\\');
    CVdRegKeyIm key;
    if (separator == name.npos || !key.OpenKeyPath(name.substr(0, separator))) return std::nullopt;
    return ContinueWith(step, key.QueryStringValue(name.substr(separator + 1), step.size - 1));
  }
};

// The argument is "map:start node:folder value", and may go on with ":file name".
class CDiggerDynamicMapRegImpl final : public CDiggerI {
 public:
  uint32_t GetKind() const override { return MonikerTag(u"MPDG"); }
  Path Resolve(const MonikerStep& step) const override {
    const auto base = step.context.Lookup(MonikerBase::kRegistryKey);
    if (!base || step.argument.size() >= kPathMapTextSize) return std::nullopt;
    std::u16string_view fields = step.argument;
    const auto map_path = TokenizeNext(fields, u":");
    const auto start = TokenizeNext(fields, u":");
    const auto folder_value = TokenizeNext(fields, u":");
    const auto file = TokenizeNext(fields, u":");

    CVdRegKeyIm map;
    if (!folder_value || !map.OpenKeyPath(CombinePath(*base, *map_path))) return std::nullopt;
    return ContinueWith(step, file ? FollowFileMapChain(map, *start, *folder_value, *file)
                                   : FollowMapToChain(map, *start, *folder_value));
  }
};

constexpr CDiggerFileImpl kFileDigger;
constexpr CDiggerAppImpl kAppDigger;
constexpr CDiggerSmplImpl kSimpleDigger;
constexpr CDiggerRegistryImpl kRegistryDigger;
constexpr CDiggerDynamicMapRegImpl kMapDigger;
constexpr const CDiggerI* kDiggers[] = {&kFileDigger, &kAppDigger, &kSimpleDigger, &kRegistryDigger,
                                        &kMapDigger};

}  // namespace

const CDiggerI* GetPrefixHandler(uint32_t tag) {
  for (const CDiggerI* digger : kDiggers) {
    if (digger->GetKind() == tag) return digger;
  }
  return nullptr;
}

std::optional<std::u16string> HostProgramFolder() {
  const std::optional<std::u16string> program = GetModuleFileNameW();
  return program ? GetPathFolder(*program) : std::nullopt;
}

}  // namespace jvx
