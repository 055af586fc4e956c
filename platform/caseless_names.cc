#include "platform/caseless_names.h"

#include <sys/stat.h>

#include <algorithm>
#include <ctime>
#include <iterator>
#include <utility>
#include <vector>

#include "platform/file_support.h"

namespace platform_internal {
namespace {

// File systems that keep times in whole seconds step by one or two; a change within a step of the
// listing would leave the folder's times as they were.
constexpr int64_t kTimeStepNanoseconds = int64_t{2'000'000'000};
constexpr size_t kMostKeptBytes = size_t{32} << 20;

int64_t Nanoseconds(const timespec& time) {
  return int64_t{time.tv_sec} * 1'000'000'000 + time.tv_nsec;
}

std::optional<FolderStatus> StatusOnDisk(const std::string& folder) {
  struct stat status;
  if (stat(folder.c_str(), &status) != 0) return std::nullopt;
  return FolderStatus{status.st_dev, status.st_ino, Nanoseconds(status.st_mtim),
                      Nanoseconds(status.st_ctim)};
}

int64_t Now() {
  timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  return Nanoseconds(now);
}

}  // namespace

CaselessNames::CaselessNames(StatusReader status_of, Clock now, size_t most_bytes)
    : status_of_(std::move(status_of)), now_(std::move(now)), most_bytes_(most_bytes) {}

// The change time cannot be set back, and moves with every change of the modification time.
bool CaselessNames::IsSettled(const FolderStatus& status) const {
  return now_() - std::max(status.modified, status.changed) > kTimeStepNanoseconds;
}

std::optional<std::string> CaselessNames::Spelling(const std::string& folder,
                                                   std::u16string_view wanted) {
  const std::optional<FolderStatus> status = status_of_(folder);
  if (status) {
    if (auto kept = FindKept(folder, *status, wanted)) return std::move(*kept);
  }
  const std::optional<std::vector<std::string>> names = NamesInFolder(folder);
  if (!names) return std::nullopt;
  const std::optional<size_t> bytes = CaselessListing::BytesFor(*names);
  // The status is read again, as the folder may have changed while it was listed.
  if (!status || !bytes || *bytes > most_bytes_ || !IsSettled(*status) ||
      status_of_(folder) != status) {
    return LowestSpelling(*names, wanted);
  }
  CaselessListing listing(*names);
  std::optional<std::string> found = listing.Find(wanted);
  Keep(folder, *status, std::move(listing));
  return found;
}

size_t CaselessNames::BytesHeld() const {
  const std::lock_guard lock(mutex_);
  return bytes_;
}

std::optional<std::optional<std::string>> CaselessNames::FindKept(const std::string& folder,
                                                                  const FolderStatus& status,
                                                                  std::u16string_view wanted) {
  const std::lock_guard lock(mutex_);
  const auto at = std::find_if(folders_.begin(), folders_.end(),
                               [&](const KeptFolder& kept) { return kept.folder == folder; });
  if (at == folders_.end()) return std::nullopt;
  if (at->status != status) {
    Forget(at);
    return std::nullopt;
  }
  folders_.splice(folders_.begin(), folders_, at);
  return at->listing.Find(wanted);
}

void CaselessNames::Keep(const std::string& folder, const FolderStatus& status,
                         CaselessListing listing) {
  const std::lock_guard lock(mutex_);
  // Another thread may have kept the same folder meanwhile.
  const auto same = std::find_if(folders_.begin(), folders_.end(),
                                 [&](const KeptFolder& kept) { return kept.folder == folder; });
  if (same != folders_.end()) Forget(same);
  folders_.push_front({folder, status, std::move(listing)});
  bytes_ += BytesOf(folders_.front());
  while (folders_.size() > kKeptFolders || bytes_ > most_bytes_) {
    Forget(std::prev(folders_.end()));
  }
}

void CaselessNames::Forget(std::list<KeptFolder>::iterator at) {
  bytes_ -= BytesOf(*at);
  folders_.erase(at);
}

size_t CaselessNames::BytesOf(const KeptFolder& kept) {
  // The list's node holds the entry and two links, and the folder's name has a block of its own
  // where it is too long to lie inside.
  constexpr size_t kNode = AllocatedSize(sizeof(KeptFolder) + 2 * sizeof(void*));
  const size_t name = kept.folder.capacity() > std::string().capacity()
                          ? AllocatedSize(kept.folder.capacity() + 1)
                          : 0;
  return kNode + name + kept.listing.BytesHeld();
}

std::optional<std::string> CaselessSpelling(const std::string& folder, std::u16string_view wanted) {
  // Never destroyed, so that a look-up while the process ends finds it whole.
  static CaselessNames* const kept = new CaselessNames(StatusOnDisk, Now, kMostKeptBytes);
  return kept->Spelling(folder, wanted);
}

}  // namespace platform_internal
