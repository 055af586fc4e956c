#include "platform/caseless_names.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <ctime>
#include <iterator>
#include <list>
#include <mutex>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/file_support.h"
#include "platform/path.h"

namespace platform_internal {
namespace {

// File systems that keep times in whole seconds step by one or two; a change within a step of the
// listing would leave the folder's times as they were.
constexpr int64_t kTimeStepNanoseconds = int64_t{2'000'000'000};
constexpr size_t kKeptFolders = 8;
// About 30 MB of names in all; a folder with more is listed for each look-up, as it always was.
constexpr size_t kMostKeptNames = size_t{1} << 18;

int64_t Nanoseconds(const timespec& time) {
  return int64_t{time.tv_sec} * 1'000'000'000 + time.tv_nsec;
}

// What changes whenever a name is added to, renamed in or removed from the folder, and whenever the
// folder's times are set.
struct FolderStatus {
  dev_t device = 0;
  ino_t inode = 0;
  int64_t modified = 0;
  int64_t changed = 0;

  bool operator==(const FolderStatus&) const = default;
};

std::optional<FolderStatus> StatusOf(const std::string& folder) {
  struct stat status;
  if (stat(folder.c_str(), &status) != 0) return std::nullopt;
  return FolderStatus{status.st_dev, status.st_ino, Nanoseconds(status.st_mtim),
                      Nanoseconds(status.st_ctim)};
}

// Every change of the folder's names sets its modification time.
bool IsSettled(const FolderStatus& status) {
  timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  return Nanoseconds(now) - status.modified > kTimeStepNanoseconds;
}

// Each caseless name of a folder with its lowest spelling.
using Spellings = std::unordered_map<std::u16string, std::string>;

std::optional<Spellings> ListSpellings(const std::string& folder) {
  const std::optional<std::vector<std::string>> names = NamesInFolder(folder);
  if (!names) return std::nullopt;
  Spellings spellings;
  spellings.reserve(names->size());
  for (const std::string& name : *names) {
    const auto [at, added] = spellings.try_emplace(CaselessName(ToWindowsName(name)), name);
    if (!added && name < at->second) at->second = name;
  }
  return spellings;
}

struct KeptFolder {
  std::string folder;
  FolderStatus status;
  Spellings spellings;
};

class KeptFolders {
 public:
  std::mutex& mutex() { return mutex_; }

  // None for a folder not kept, or kept with another status, which is then forgotten.
  const Spellings* Find(const std::string& folder, const FolderStatus& status) {
    const auto at = Position(folder);
    if (at == folders_.end()) return nullptr;
    if (at->status != status) {
      Forget(at);
      return nullptr;
    }
    folders_.splice(folders_.begin(), folders_, at);
    return &folders_.front().spellings;
  }

  void Keep(const std::string& folder, const FolderStatus& status, Spellings spellings) {
    // Another thread may have kept the same folder meanwhile.
    if (const auto at = Position(folder); at != folders_.end()) Forget(at);
    names_ += spellings.size();
    folders_.push_front({folder, status, std::move(spellings)});
    while (folders_.size() > kKeptFolders || names_ > kMostKeptNames) {
      Forget(std::prev(folders_.end()));
    }
  }

 private:
  std::list<KeptFolder>::iterator Position(const std::string& folder) {
    return std::find_if(folders_.begin(), folders_.end(),
                        [&](const KeptFolder& kept) { return kept.folder == folder; });
  }

  void Forget(std::list<KeptFolder>::iterator at) {
    names_ -= at->spellings.size();
    folders_.erase(at);
  }

  std::mutex mutex_;
  std::list<KeptFolder> folders_;  // the most recently used first
  size_t names_ = 0;
};

// Never destroyed, so that a look-up while the process ends finds it whole.
KeptFolders& Kept() {
  static KeptFolders* const kept = new KeptFolders;
  return *kept;
}

std::optional<std::string> Spelling(const Spellings& spellings, std::u16string_view wanted) {
  const auto found = spellings.find(std::u16string(wanted));
  if (found == spellings.end()) return std::nullopt;
  return found->second;
}

}  // namespace

std::optional<std::string> CaselessSpelling(const std::string& folder, std::u16string_view wanted) {
  KeptFolders& kept = Kept();
  const std::optional<FolderStatus> status = StatusOf(folder);
  if (status) {
    const std::lock_guard lock(kept.mutex());
    if (const Spellings* spellings = kept.Find(folder, *status))
      return Spelling(*spellings, wanted);
  }
  std::optional<Spellings> spellings = ListSpellings(folder);
  if (!spellings) return std::nullopt;
  std::optional<std::string> found = Spelling(*spellings, wanted);
  // The status is read again, as the folder may have changed while it was listed.
  if (status && spellings->size() <= kMostKeptNames && IsSettled(*status) &&
      StatusOf(folder) == status) {
    const std::lock_guard lock(kept.mutex());
    kept.Keep(folder, *status, std::move(*spellings));
  }
  return found;
}

}  // namespace platform_internal
