#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "base/config/profile_file.h"
#include "platform/file_system.h"

namespace jvx {

// Parsed profile files, for any thread. When it is full, the file that was read least often leaves.
class CProfileFileCache {
 public:
  static constexpr size_t kCapacity = 100;

  // Parses the file when it is new or its last-write time has changed. Null when it cannot be read.
  std::shared_ptr<const CProfileFile> LookupProfileFile(std::u16string_view path);

 private:
  struct Entry {
    // The path that the load was given, ready for the status query of each read.
    FileStatusQuery path;
    std::shared_ptr<const CProfileFile> content;
    int64_t last_write = 0;
    uint64_t uses = 0;
  };

  static bool IsProfileFileStale(const Entry& entry);
  std::shared_ptr<const CProfileFile> LoadProfileFile(std::u16string_view path, uint64_t uses);

  std::mutex mutex_;
  std::vector<Entry> entries_;  // in the order of loading
};

}  // namespace jvx
