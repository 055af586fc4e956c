// The core library's file helpers. After a false answer, GetLastError tells why.

#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "host/core/file_system_path.h"

// The names in a folder that match a pattern, as they were when the cursor was made. They are
// sorted, and matched, without regard to case. A folder that cannot be read has none.
class DirectoryCursor {
 public:
  using value_type = std::u16string;

  // The pattern is "*" followed by the end of the names, such as "*.jvx".
  DirectoryCursor(std::u16string_view folder, std::u16string_view pattern);

  auto begin() const { return names_.begin(); }
  auto end() const { return names_.end(); }
  size_t size() const { return names_.size(); }
  bool empty() const { return names_.empty(); }
  const std::u16string& operator[](size_t index) const { return names_[index]; }

 private:
  std::vector<std::u16string> names_;
};

namespace File {

// Replaces a target that exists.
bool Copy(const FileSystemPath& from, const FileSystemPath& to);
// False for a file that does not exist.
bool IsReadOnly(const FileSystemPath& file);
// With all it holds. A link is removed, never followed.
bool DeleteDirectory(const FileSystemPath& folder);
// A path in the folder of `file` at which nothing exists.
FileSystemPath GetTempName(const FileSystemPath& file);

}  // namespace File
