/*
 * Checks and compares names as text; only the choice between two candidate dataset files looks at
 * the disk. The checks build on one another: a new name must be an entry name, which is a name
 * within the folder that has no separator.
 */
#include "plugin/file_names.h"

#include <algorithm>

#include "base/text/compare.h"
#include "platform/com/com_error.h"

namespace jvx {

bool HasExtension(std::u16string_view name, std::u16string_view extension) {
  // The size test comes first because the subtraction would wrap around for a name shorter than
  // the extension.
  return name.size() >= extension.size() &&
         EqualsNoCase(name.substr(name.size() - extension.size()), extension);
}

bool HasAnyExtension(std::u16string_view name, std::span<const std::u16string_view> extensions) {
  return std::ranges::any_of(
      extensions, [&](std::u16string_view extension) { return HasExtension(name, extension); });
}

bool IsDatasetFileName(std::u16string_view name) {
  return HasExtension(name, kTableExtension) || HasExtension(name, kTimedDataExtension);
}

FileSystemPath LocateDatasetFile(std::u16string_view folder, std::u16string_view name,
                                 std::u16string_view extension) {
  FileSystemPath path(folder, name);
  if (HasExtension(name, extension)) return path;
  FileSystemPath appended(std::u16string(path.text()).append(extension));
  // `SetExtension` changes `path` itself, so `appended` must be built before it runs. When neither
  // file exists, the appended name is the answer.
  return appended.Exists() || !path.SetExtension(extension).Exists() ? appended : path;
}

bool IsNameWithinFolder(std::u16string_view name) {
  if (name.empty()) return true;
  for (size_t start = 0;;) {
    const size_t end = std::min(name.find_first_of(u"\\/", start), name.size());
    const std::u16string_view step = name.substr(start, end - start);
    // A trailing separator fails here too: after "a\" the next step starts at the end of the name
    // and is empty.
    if (step.empty() || step == u"." || step == u".." || step.find(u':') != step.npos) return false;
    if (end == name.size()) return true;
    start = end + 1;
  }
}

bool IsEntryName(std::u16string_view name) {
  return IsNameWithinFolder(name) && name.find_first_of(u"\\/") == name.npos;
}

std::u16string_view CheckNewName(LPCOLESTR name) {
  const std::u16string_view text = TextOf(name);
  // Must precede the next check, because `IsEntryName` accepts the empty name.
  if (text.empty()) ThrowComError(E_POINTER);
  if (!IsEntryName(text)) ThrowComError(E_INVALIDARG);
  return text;
}

}  // namespace jvx
