#include "base/config/profile_cache.h"

#include <unicode/unorm2.h>
#include <unicode/ustring.h>

#include <algorithm>

#include "base/file/file.h"

namespace jvx {
namespace {

bool SamePath(std::u16string_view a, std::u16string_view b) {
  UErrorCode status = U_ZERO_ERROR;
  const int32_t order = unorm_compare(a.data(), static_cast<int32_t>(a.size()), b.data(),
                                      static_cast<int32_t>(b.size()),
                                      U_COMPARE_IGNORE_CASE | U_COMPARE_CODE_POINT_ORDER, &status);
  return U_SUCCESS(status) && order == 0;
}

// A path whose full name does not follow the working folder: one that starts at a root, "C:\" or
// a separator, with either separator.
bool IsRooted(std::u16string_view path) {
  const auto separator = [](char16_t unit) { return unit == u'\\' || unit == u'/'; };
  return (!path.empty() && separator(path[0])) ||
         (path.size() > 2 && path[1] == u':' && separator(path[2]));
}

}  // namespace

std::shared_ptr<const CProfileFile> CProfileFileCache::LookupProfileFile(std::u16string_view path) {
  const std::lock_guard lock(mutex_);
  try {
    const auto found = std::find_if(entries_.begin(), entries_.end(), [path](const Entry& entry) {
      return SamePath(entry.path.path(), path);
    });
    if (found == entries_.end()) return LoadProfileFile(path, 1);
    const uint64_t uses = ++found->uses;
    if (!IsProfileFileStale(*found)) return found->content;
    entries_.erase(found);
    return LoadProfileFile(path, uses);
  } catch (const std::exception&) {
    return nullptr;
  }
}

bool CProfileFileCache::IsProfileFileStale(const Entry& entry) {
  // A rooted path keeps the full name that GetStatusOfPath accepted at the load; that of any other
  // follows the working folder, and is tested again.
  std::optional<int64_t> last_write;
  if (IsRooted(entry.path.path())) {
    last_write = CFile::GetLastWriteTimeOfPath(entry.path);
  } else if (const std::optional<FileStatus> status = CFile::GetStatusOfPath(entry.path.path())) {
    last_write = status->times.last_write;
  }
  return !last_write || *last_write != entry.last_write;
}

std::shared_ptr<const CProfileFile> CProfileFileCache::LoadProfileFile(std::u16string_view path,
                                                                       uint64_t uses) {
  if (entries_.size() == kCapacity) {
    entries_.erase(
        std::min_element(entries_.begin(), entries_.end(),
                         [](const Entry& a, const Entry& b) { return a.uses < b.uses; }));
  }
  // The time is taken first, so that a change during the parse makes the entry stale.
  const std::optional<FileStatus> status = CFile::GetStatusOfPath(path);
  if (!status) return nullptr;
  auto content = std::make_shared<const CProfileFile>(CProfileFile::Parse(path));
  entries_.push_back({FileStatusQuery(path), content, status->times.last_write, uses});
  return content;
}

}  // namespace jvx
