#include "platform/path.h"

#include <dlfcn.h>
#include <link.h>
#include <sys/stat.h>
#include <unicode/uchar.h>
#include <unicode/utf16.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <filesystem>
#include <vector>

#include "platform/caseless_names.h"
#include "platform/last_error.h"

namespace {

constexpr std::u16string_view kDrive = u"Z:";
constexpr std::u16string_view kSeparators = u"\\/";
constexpr char16_t kEscapedByteBase = 0xDC00;
constexpr char16_t kEscapedBackslash = 0xF05C;

bool IsSeparator(char16_t unit) { return unit == u'\\' || unit == u'/'; }

std::vector<std::u16string_view> Components(std::u16string_view path) {
  std::vector<std::u16string_view> components;
  while (!path.empty()) {
    const size_t end = std::min(path.find_first_of(kSeparators), path.size());
    if (end > 0) components.push_back(path.substr(0, end));
    path.remove_prefix(std::min(end + 1, path.size()));
  }
  return components;
}

std::u16string FromAbsolutePosixPath(const std::filesystem::path& path) {
  std::u16string result(kDrive);
  for (const std::filesystem::path& name : path.relative_path()) {
    result += u'\\' + ToWindowsName(name.native());
  }
  if (result == kDrive) result += u'\\';
  return result;
}

std::u16string WorkingFolder() {
  std::error_code ignored;
  return FromAbsolutePosixPath(std::filesystem::current_path(ignored));
}

// The result starts with a drive and a separator, or with two separators.
std::u16string MakeAbsolute(std::u16string_view path) {
  if (IsSeparator(path[0])) {
    const bool is_unc = path.size() > 1 && IsSeparator(path[1]);
    return std::u16string(is_unc ? u"" : kDrive).append(path);
  }
  if (path.size() < 2 || path[1] != u':') return (WorkingFolder() + u'\\').append(path);
  const std::u16string_view drive = path.substr(0, 2);
  const std::u16string_view rest = path.substr(2);
  const bool from_working_folder =
      CaselessName(drive) == kDrive && (rest.empty() || !IsSeparator(rest[0]));
  return ((from_working_folder ? WorkingFolder() : std::u16string(drive)) + u'\\').append(rest);
}

bool Exists(const std::string& posix_path) {
  struct stat status;
  return lstat(posix_path.c_str(), &status) == 0;
}

// The spelling that `name` has in `folder`. Of several candidates the lowest is taken, so that the
// choice does not depend on the order on disk.
std::string SpellingOnDisk(const std::string& folder, std::u16string_view name) {
  std::string exact = ToPosixName(name);
  if (Exists(folder + exact)) return exact;
  return platform_internal::CaselessSpelling(folder, CaselessName(name)).value_or(std::move(exact));
}

// Over the units themselves: a file query converts its path every time, and a checked view's
// operator[] is a call of its own in a build with assertions.
void AppendPosixName(std::string& posix_path, std::u16string_view name) {
  const char16_t* const units = name.data();
  for (size_t next = 0; next < name.size();) {
    if (units[next] < 0x80) {
      const size_t start = posix_path.size();
      posix_path.resize(start + name.size() - next);
      char* const bytes = posix_path.data() + start;
      size_t count = 0;
      while (next < name.size() && units[next] < 0x80) {
        bytes[count++] = static_cast<char>(units[next++]);
      }
      posix_path.resize(start + count);
      continue;
    }
    UChar32 character;
    U16_NEXT(units, next, name.size(), character);
    if (character == kEscapedBackslash) {
      posix_path += '\\';
    } else if (character >= kEscapedByteBase + 0x80 && character <= kEscapedByteBase + 0xFF) {
      posix_path += static_cast<char>(character - kEscapedByteBase);
    } else {
      char bytes[U8_MAX_LENGTH];
      size_t size = 0;
      U8_APPEND_UNSAFE(bytes, size, character);
      posix_path.append(bytes, size);
    }
  }
}

}  // namespace

std::u16string ToWindowsName(std::string_view posix_name) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(posix_name.data());
  std::u16string name;
  for (size_t next = 0; next < posix_name.size();) {
    const size_t start = next;
    UChar32 character;
    U8_NEXT(bytes, next, posix_name.size(), character);
    if (character < 0 || character == kEscapedBackslash) {
      name += static_cast<char16_t>(kEscapedByteBase + bytes[start]);
      next = start + 1;
    } else if (U_IS_BMP(character)) {
      name += character == '\\' ? kEscapedBackslash : static_cast<char16_t>(character);
    } else {
      name += {U16_LEAD(character), U16_TRAIL(character)};
    }
  }
  return name;
}

std::string ToPosixName(std::u16string_view name) {
  std::string posix_name;
  AppendPosixName(posix_name, name);
  return posix_name;
}

std::u16string ToWindowsPath(std::string_view posix_path) {
  std::error_code error;
  std::filesystem::path path = std::filesystem::current_path(error) / posix_path;
  // After a symbolic link, ".." leads elsewhere than the text suggests.
  if (std::find(path.begin(), path.end(), "..") != path.end()) {
    const std::filesystem::path followed = std::filesystem::weakly_canonical(path, error);
    if (!error) path = followed;
  }
  path = path.lexically_normal();
  const bool gained_separator = !path.has_filename() && !posix_path.ends_with('/');
  return FromAbsolutePosixPath(gained_separator ? path.parent_path() : path);
}

std::optional<std::string> PlainPosixPath(std::u16string_view path) {
  const char16_t* const units = path.data();
  if (path.size() < 3 || (units[0] != u'Z' && units[0] != u'z') || units[1] != u':' ||
      !IsSeparator(units[2])) {
    return std::nullopt;
  }
  std::string posix_path;
  posix_path.reserve(path.size());
  size_t start = kDrive.size();
  for (size_t at = start; at <= path.size(); ++at) {
    if (at < path.size() && !IsSeparator(units[at])) {
      if (units[at] == u'\0') return std::nullopt;
      continue;
    }
    const std::u16string_view name(units + start, at - start);
    start = at + 1;
    if (name.empty()) continue;
    if (name == u"." || name == u"..") return std::nullopt;
    posix_path += '/';
    AppendPosixName(posix_path, name);
  }
  if (posix_path.empty()) posix_path = '/';
  return posix_path;
}

std::optional<std::string> ToPosixPath(std::u16string_view path) {
  if (path.find(u'\0') != path.npos) {
    SetLastError(ERROR_INVALID_NAME);
    return std::nullopt;
  }
  std::optional<std::string> plain = PlainPosixPath(path);
  if (plain && Exists(*plain)) return plain;
  const std::optional<std::u16string> full = GetFullPathNameW(path);
  if (!full || CaselessName(full->substr(0, kDrive.size())) != kDrive) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return std::nullopt;
  }
  const auto components = Components(std::u16string_view(*full).substr(kDrive.size()));
  if (components.empty()) return "/";

  std::string posix_path;
  size_t folder_end = 0;  // of the spelling of all but the last name
  for (const std::u16string_view name : components) {
    folder_end = posix_path.size();
    posix_path += '/';
    AppendPosixName(posix_path, name);
  }
  // A plain spelling is this one, and was not found just now.
  if (posix_path != plain && Exists(posix_path)) return posix_path;

  // Where the folder is there as spelt, each name on the way to it is its own spelling on disk,
  // and only the last name is looked for without regard to case. That is the case of a file
  // that is missing, which is asked for often.
  std::string folder = posix_path.substr(0, folder_end);
  auto rest = components.begin();
  if (components.size() > 1 && Exists(folder)) {
    rest = components.end() - 1;
  } else {
    folder.clear();
  }
  for (; rest != components.end(); ++rest) {
    folder += '/';
    folder += SpellingOnDisk(folder, *rest);
  }
  return folder;
}

std::optional<std::u16string> GetFullPathNameW(std::u16string_view path) {
  if (path.empty()) {
    SetLastError(ERROR_INVALID_NAME);
    return std::nullopt;
  }
  const std::u16string absolute = MakeAbsolute(path);
  const bool is_unc = IsSeparator(absolute[0]);
  const size_t root_components = is_unc ? 2 : 1;

  std::vector<std::u16string_view> kept;
  for (const std::u16string_view name : Components(absolute)) {
    if (kept.size() < root_components || (name != u"." && name != u"..")) {
      kept.push_back(name);
    } else if (name == u".." && kept.size() > root_components) {
      kept.pop_back();
    }
  }

  std::u16string full = is_unc ? u"\\\\" : u"";
  for (const std::u16string_view name : kept) full.append(name) += u'\\';
  if (kept.size() > 1 && !IsSeparator(path.back())) full.pop_back();
  return full;
}

std::u16string_view PathFindFileNameW(std::u16string_view path) {
  size_t start = 0;
  for (size_t next = 1; next < path.size(); ++next) {
    const bool after_separator = IsSeparator(path[next - 1]) || (next == 2 && path[1] == u':');
    if (after_separator && !IsSeparator(path[next])) start = next;
  }
  return path.substr(start);
}

std::u16string CaselessName(std::u16string_view name) {
  std::u16string upper(name);
  for (char16_t& unit : upper) unit = static_cast<char16_t>(u_toupper(unit));
  return upper;
}

std::optional<std::u16string> GetModuleFileNameW(const void* address) {
  const char* file = "/proc/self/exe";
  if (address) {
    Dl_info info;
    void* map = nullptr;
    if (!dladdr1(address, &info, &map, RTLD_DL_LINKMAP)) {
      SetLastError(ERROR_INVALID_HANDLE);
      return std::nullopt;
    }
    // The program's own entry has no name.
    const char* library = static_cast<const link_map*>(map)->l_name;
    if (*library) file = library;
  }
  std::error_code error;
  const std::filesystem::path path = std::filesystem::canonical(file, error);
  if (error) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return std::nullopt;
  }
  return FromAbsolutePosixPath(path);
}
