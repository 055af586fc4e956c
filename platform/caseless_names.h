// The spellings of names in folders, looked up without regard to case. Not for use outside
// platform/.
//
// A folder's listing is kept, for a few folders at a time, while the folder's own status shows it
// unchanged, so that looking up many names in one large folder lists it once rather than for each
// name. A listing is kept only once the later of the folder's modification and change times lies
// far enough in the past that a change within the same tick of its clock cannot go unseen: the
// modification time alone may be set back, as copies and archives do, and a file system that keeps
// whole seconds then shows no change at all.

#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <list>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "platform/caseless_listing.h"

namespace platform_internal {

// What changes whenever a name is added to, renamed in or removed from the folder, and whenever the
// folder's times are set. Times count nanoseconds since 1970.
struct FolderStatus {
  dev_t device = 0;
  ino_t inode = 0;
  int64_t modified = 0;
  int64_t changed = 0;

  bool operator==(const FolderStatus&) const = default;
};

// The listings that caseless look-ups keep. Thread-safe.
class CaselessNames {
 public:
  using StatusReader = std::function<std::optional<FolderStatus>(const std::string& folder)>;
  // The time of the clock that sets the folders' times.
  using Clock = std::function<int64_t()>;

  // Keeps at most kKeptFolders listings of at most `most_bytes` in all; a folder whose listing
  // alone is larger is listed for each look-up.
  CaselessNames(StatusReader status_of, Clock now, size_t most_bytes);

  // The lowest of the names in `folder` (a POSIX path that ends in '/') whose CaselessName is
  // `wanted`; none when there is none, or when the folder cannot be listed.
  std::optional<std::string> Spelling(const std::string& folder, std::u16string_view wanted);

  // What the kept listings hold on the heap, their folders' names included.
  size_t BytesHeld() const;

  static constexpr size_t kKeptFolders = 8;

 private:
  struct KeptFolder {
    std::string folder;
    FolderStatus status;
    CaselessListing listing;
  };

  bool IsSettled(const FolderStatus& status) const;
  // None for a folder not kept. A listing kept with another status is forgotten.
  std::optional<std::optional<std::string>> FindKept(const std::string& folder,
                                                     const FolderStatus& status,
                                                     std::u16string_view wanted);
  void Keep(const std::string& folder, const FolderStatus& status, CaselessListing listing);
  void Forget(std::list<KeptFolder>::iterator at);  // with mutex_ held
  static size_t BytesOf(const KeptFolder& kept);

  const StatusReader status_of_;
  const Clock now_;
  const size_t most_bytes_;

  mutable std::mutex mutex_;
  std::list<KeptFolder> folders_;  // guarded by mutex_; the most recently used first
  size_t bytes_ = 0;               // guarded by mutex_; what folders_ holds
};

// The look-up of the process's own cache, over the folders' status on disk, which keeps at most
// 32 MiB of listings: about 150,000 names of 205 bytes, or 1.4 million of 8.
std::optional<std::string> CaselessSpelling(const std::string& folder, std::u16string_view wanted);

}  // namespace platform_internal
