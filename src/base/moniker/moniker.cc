#include "base/moniker/moniker.h"

#include "base/exception.h"
#include "base/file/path.h"
#include "base/moniker/resolvers.h"
#include "base/text/compare.h"

namespace jvx {
namespace {

constexpr std::u16string_view kPathStep = u"SMDG:";

// Of a folder with a trailing '\', which the result keeps.
std::u16string_view ParentFolder(std::u16string_view folder) {
  return RemoveFileName(WithoutTrailingBackslash(folder));
}

bool Reaches(std::u16string_view base, std::u16string_view folder, MonikerForms forms) {
  const std::optional<std::u16string_view> rest = RelativePathUnder(folder, base);
  return rest && (forms.below || rest->empty());
}

std::optional<std::u16string> Encode(std::u16string_view path, std::u16string_view base,
                                     std::u16string_view prefix, MonikerForms forms) {
  const std::u16string_view folder = RemoveFileName(path);
  std::u16string start = (std::u16string(prefix) + u'/').append(kPathStep);
  if (Reaches(base, folder, forms)) return start.append(path.substr(base.size()));

  if (forms.one_step_up && !path.empty()) {
    const auto base_root = GetPathDriveRoot(base);
    if (!base_root) return std::nullopt;
    if (base_root != base) {
      const auto folder_root = GetPathDriveRoot(folder);
      if (!folder_root) return std::nullopt;
      if (folder_root != folder) {
        if (base.size() >= kPathBufferSize) return std::nullopt;
        const std::u16string_view parent = ParentFolder(base);
        if (Reaches(parent, ParentFolder(folder), forms)) {
          return start.append(u"..\\").append(path.substr(parent.size()));
        }
      }
    }
  }
  if (!forms.absolute) return std::nullopt;
  return std::u16string(kPathStep).append(path);
}

}  // namespace

std::optional<std::u16string> ResolvePrefixedPath(const CFMoniCntxI& context,
                                                  std::u16string_view moniker, size_t size) {
  std::u16string path;
  for (;;) {
    const std::u16string_view step = moniker.substr(0, moniker.find(u'/'));
    const size_t colon = step.find(u':');
    const CDiggerI* digger = GetPrefixHandler(MonikerTag(step.substr(0, colon)));
    if (colon == step.npos || !digger) return std::nullopt;

    const std::optional<std::u16string> result = digger->Resolve(
        {.context = context, .argument = step.substr(colon + 1), .previous = path, .size = size});
    if (!result || result->size() >= size) return std::nullopt;
    path = ToBackslashPath(*result);

    if (step.size() == moniker.size()) return path;
    moniker.remove_prefix(step.size() + 1);
  }
}

std::optional<std::u16string> EncodePathAsMoniker(std::u16string_view path,
                                                  std::u16string_view base_folder,
                                                  std::u16string_view prefix, MonikerForms forms,
                                                  size_t size) {
  if (path.size() > MAX_PATH) return std::nullopt;
  // A '/' in the path would end its step.
  std::optional<std::u16string> moniker = Encode(
      ToBackslashPath(path), WithTrailingBackslash(ToBackslashPath(base_folder)), prefix, forms);
  if (!moniker || moniker->size() >= size) return std::nullopt;
  return moniker;
}

std::optional<std::u16string> EncodeAppRelativePath(std::u16string_view path, MonikerForms forms,
                                                    size_t size) {
  const std::optional<std::u16string> folder = HostProgramFolder();
  return folder ? EncodePathAsMoniker(path, *folder, u"APDG:", forms, size) : std::nullopt;
}

std::optional<std::u16string_view> RelativePathUnder(std::u16string_view path,
                                                     std::u16string_view base) {
  if (base.size() > path.size()) return std::nullopt;
  ThrowMemoryExceptionIfFalse(path.size() < kPathBufferSize);
  if (!PathsEqualNoCase(path.substr(0, base.size()), base)) return std::nullopt;
  return path.substr(base.size());
}

}  // namespace jvx
