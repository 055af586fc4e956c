#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "host/api/collections.h"
#include "platform/com/object.h"
#include "platform/file_system.h"

namespace host {

// The entries of a folder, from which data sources take what is theirs.
class FileNameList final : public Implements<ComObject, IFileNameList> {
 public:
  explicit FileNameList(std::u16string_view folder);

  // Those that are left.
  std::vector<std::u16string> Names() const;

  HRESULT Reset() override;
  HRESULT Next(BSTR* out) override;
  HRESULT IsDirectory(VARIANT_BOOL* out) override;
  HRESULT Remove() override;

 private:
  std::vector<FileInfo> entries_;
  size_t next_ = 0;
  bool has_current_ = false;  // the entry before `next_` is the one that Next gave last
};

}  // namespace host
