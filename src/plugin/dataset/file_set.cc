/*
 * Moves a dataset's companion folder, keeps the descriptions that name it in step, and works out
 * where folders lie relative to each other. TransferCompanion derives the paths and hands them to
 * TransferCompanionFolder, which copies or renames the folder and then has RewriteDescriptionFile
 * put the new name into the description at the target. That description must therefore be in place
 * before the transfer starts. When the rewriting fails, the folder step is undone before the
 * exception goes on. The path comparisons work on text and do not consult the disk.
 */
#include "plugin/dataset/file_set.h"

#include <string>
#include <vector>

#include "base/exception.h"
#include "base/text/compare.h"
#include "base/text/named_converter.h"
#include "host/api/datasets.h"
#include "host/api/errors.h"
#include "host/core/files.h"
#include "host/core/services.h"
#include "network/description/network_description.h"
#include "platform/com/com_error.h"
#include "platform/file.h"
#include "platform/file_system.h"
#include "platform/last_error.h"

namespace jvx {
namespace {

[[noreturn]] void ThrowFileError(std::u16string_view what, const FileSystemPath& path) {
  ThrowComError(HolCoreUtil::ChainError(kErrorFileAccess, IDataset::kIid,
                                        std::u16string(what) + u" " + path.text() + u"."));
}

// A read of zero bytes marks the end. A failed read gives nullopt rather than the part gathered so
// far, since rewriting a file from partial text would cut off its tail. An empty file gives an
// empty string, which is no failure.
std::optional<std::string> ReadWholeFile(const FileSystemPath& path) {
  const FileHandle file = CreateFileW(path.text(), {});
  if (!file) return std::nullopt;
  std::string content;
  std::vector<uint8_t> buffer(64 * 1024);
  for (;;) {
    const std::optional<size_t> read = ReadFile(file, buffer);
    if (!read) return std::nullopt;
    if (*read == 0) return content;
    content.append(reinterpret_cast<const char*>(buffer.data()), *read);
  }
}

bool WriteWholeFile(const FileSystemPath& path, std::string_view content) {
  FileHandle file = CreateFileW(path.text(), {.access = FileAccess::kWrite,
                                              .share = FileAccess::kNone,
                                              .disposition = FileDisposition::kCreateNew});
  if (!file) return false;
  const auto bytes = std::span(reinterpret_cast<const uint8_t*>(content.data()), content.size());
  const std::optional<size_t> written = WriteFile(file, bytes);
  const bool flushed = FlushFileBuffers(file);
  // CloseHandle stands first, so the file is closed whatever the earlier results were. A failed
  // write leaves `written` empty, which is unequal to the size, and a short write fails the same
  // way.
  return CloseHandle(std::move(file)) && flushed && written == content.size();
}

// What may stand beside a file or folder name in a description: a separator, a quote, markup or
// white space.
bool BoundsName(char byte) {
  constexpr std::string_view kBoundaries = "\\/\"'<>=:;, \t\r\n";
  return kBoundaries.find(byte) != kBoundaries.npos;
}

// The first place in `line` that names `name` whole.
size_t FindWholeName(std::string_view line, std::string_view name) {
  // An occurrence inside a longer name is passed over. For "roads.jvx", the line
  // "Z:\data\roads.jvx" matches after the backslash, while "myroads.jvx" fails at its front and
  // "roads.jvx.xml" at its end, as a dot is no boundary. Bytes are compared, so case matters.
  for (size_t at = line.find(name); at != line.npos; at = line.find(name, at + 1)) {
    const bool starts = at == 0 || BoundsName(line[at - 1]);
    const size_t end = at + name.size();
    if (starts && (end == line.size() || BoundsName(line[end]))) return at;
  }
  return line.npos;
}

std::u16string_view Trimmed(std::u16string_view path) {
  while (!path.empty() && (path.back() == u'\\' || path.back() == u'/')) path.remove_suffix(1);
  return path;
}

bool IsSeparator(char16_t unit) { return unit == u'\\' || unit == u'/'; }

// Equal up to separators and case.
bool SamePathText(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (IsSeparator(a[i]) != IsSeparator(b[i])) return false;
  }
  std::u16string left(a), right(b);
  std::ranges::replace(left, u'/', u'\\');
  std::ranges::replace(right, u'/', u'\\');
  return EqualsNoCase(left, right);
}

}  // namespace

std::optional<uint32_t> AttributesOfPresent(const FileSystemPath& path) {
  if (const std::optional<uint32_t> attributes = GetFileAttributesW(path.text())) return attributes;
  // Read at once, before another system call can replace it. Other codes than these two, such as
  // access denied, leave it open whether something is there.
  const uint32_t error = GetLastError();
  if (error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND) {
    ThrowFileError(u"Cannot find", path);
  }
  return std::nullopt;
}

void TransferCompanion(const FileSystemPath& source, const FileSystemPath& target,
                       std::u16string_view folder_extension,
                       std::u16string_view description_extension, Transfer transfer) {
  FileSystemPath source_folder = source, target_folder = target, description = target;
  source_folder.SetExtension(folder_extension);
  target_folder.SetExtension(folder_extension);
  description.SetExtension(description_extension);
  TransferCompanionFolder(source_folder, target_folder, description, source_folder.GetFile(),
                          target_folder.GetFile(), transfer);
}

void TransferCompanionFolder(const FileSystemPath& source_folder,
                             const FileSystemPath& target_folder,
                             const FileSystemPath& target_description,
                             std::u16string_view old_folder_name,
                             std::u16string_view new_folder_name, Transfer transfer) {
  // A missing folder gives 0 and a plain file of that name lacks the directory bit, so both end
  // here with nothing changed.
  if (!(AttributesOfPresent(source_folder).value_or(0) & FILE_ATTRIBUTE_DIRECTORY)) return;
  if (transfer == Transfer::kCopy) {
    // This fails for a folder that exists, so the one deleted after a later failure was made here.
    if (!CreateDirectoryW(target_folder.text())) ThrowFileError(u"Cannot create", target_folder);
    const auto entries = ListFolder(source_folder.text());
    bool copied = entries.has_value();
    for (const FileInfo& entry : entries.value_or(std::vector<FileInfo>())) {
      // Once `copied` is false, no further file is copied. A subfolder counts as a failure, since
      // the copy goes one level deep and would otherwise be incomplete without notice.
      copied =
          copied && !entry.is_folder() &&
          CopyFileW(FileSystemPath(source_folder.text(), entry.name).text(),
                    FileSystemPath(target_folder.text(), entry.name).text(), IfExists::kReplace);
    }
    if (!copied) {
      File::DeleteDirectory(target_folder);
      ThrowFileError(u"Cannot copy", source_folder);
    }
  } else if (!MoveFileW(source_folder.text(), target_folder.text())) {
    ThrowFileError(u"Cannot rename", source_folder);
  }

  // The rewriting replaces the description whole or leaves it alone, so undoing the folder step is
  // enough: a copy is deleted, a rename reversed. A target without a description needs no
  // rewriting.
  try {
    if (const std::optional<uint32_t> description = AttributesOfPresent(target_description);
        description && !(*description & FILE_ATTRIBUTE_DIRECTORY)) {
      RewriteDescriptionFile(target_description, old_folder_name, new_folder_name);
    }
  } catch (const ComError&) {
    if (transfer == Transfer::kCopy) {
      File::DeleteDirectory(target_folder);
    } else {
      MoveFileW(target_folder.text(), source_folder.text());
    }
    throw;
  }
}

void RewriteDescriptionFile(const FileSystemPath& file, std::u16string_view old_name,
                            std::u16string_view new_name) {
  if (EqualsNoCase(old_name, new_name)) return;
  const std::optional<std::string> content = ReadWholeFile(file);
  if (!content) ThrowFileError(u"Cannot read", file);

  const CStlocConv& converter = GetThreadConverter();
  // The names become bytes of the thread's converter and are sought in the raw bytes of the file,
  // so the content itself is not decoded.
  const std::string old_text = converter.FromUChars(old_name);
  const std::string new_text = converter.FromUChars(new_name);
  std::string rewritten;
  rewritten.reserve(content->size());
  bool changed = false;
  for (size_t start = 0; start < content->size();) {
    // One past the newline, or the end of the text when the last line has none. For "a\nb", of
    // size 3, the first line ends at 2; then find gives npos, min takes 2 and the end is 3.
    const size_t end = std::min(content->find('\n', start), content->size() - 1) + 1;
    const std::string_view line = std::string_view(*content).substr(start, end - start);
    const size_t at = FindWholeName(line, old_text);
    if (at == line.npos) {
      rewritten += line;
    } else {
      rewritten.append(line.substr(0, at))
          .append(new_text)
          .append(line.substr(at + old_text.size()));
      changed = true;
    }
    start = end;
  }
  if (!changed) return;

  // Written beside the file and then put in its place, so that a failure leaves the original.
  const FileSystemPath temporary = File::GetTempName(file);
  if (!WriteWholeFile(temporary, rewritten) ||
      !MoveFileW(temporary.text(), file.text(), IfExists::kReplace)) {
    DeleteFileW(temporary.text());
    ThrowFileError(u"Cannot rewrite", file);
  }
}

bool IsStrictlyBelow(std::u16string_view folder, std::u16string_view base) {
  folder = Trimmed(folder);
  base = Trimmed(base);
  // The size test keeps the index in range and asks for a character after the separator. With the
  // base "C:\data", of 7, "C:\data\x" has 9 and passes, while "C:\database" has a letter where the
  // separator must stand.
  if (folder.size() <= base.size() + 1 || !IsSeparator(folder[base.size()]) ||
      !SamePathText(folder.substr(0, base.size()), base)) {
    return false;
  }
  // "data\..\other" begins with "data" and lies beside it; "data\.\" is "data" itself.
  for (std::u16string_view rest = folder.substr(base.size() + 1); !rest.empty();) {
    const size_t end = std::min(rest.find_first_of(u"\\/"), rest.size());
    const std::u16string_view component = rest.substr(0, end);
    if (component == u"." || component == u"..") return false;
    rest.remove_prefix(std::min(end + 1, rest.size()));
  }
  return true;
}

std::u16string GetNetworkSourceFolder(std::u16string_view description_path, bool relative) {
  CNetworkDataDescriptor description;
  description.Load(description_path);
  const std::optional<std::u16string_view> href = description.GetLevelHref(0);
  if (!href) ThrowIMException(ErrorCode::kBadValue);
  // Without a separator find_last_of gives npos, which min turns into the whole length.
  std::u16string_view folder = href->substr(0, std::min(href->find_last_of(u"\\/"), href->size()));

  if (relative) {
    // Only a folder inside the description's own folder is given relative to it.
    const FileSystemPath description_file(description_path);
    const std::u16string_view own = description_file.GetPath();
    if (SamePathText(Trimmed(folder), Trimmed(own))) return {};
    // For a description in "C:\net" and the folder "C:\net\tables", 6 + 1 characters go and
    // "tables" remains. A folder elsewhere is returned unshortened.
    if (IsStrictlyBelow(folder, own)) folder.remove_prefix(Trimmed(own).size() + 1);
  }
  return std::u16string(folder);
}

}  // namespace jvx
