#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/counted.h"
#include "base/file/core_file.h"

namespace jvx {

namespace QCompoundFile {
class CSubFile;
}

// One file that holds several named sub-files: "CFIL", a directory, and their bytes in directory
// order. Only the last sub-file can grow. Used by one thread at a time.
class CCompoundFile final : public CountedObject {
 public:
  // Offsets count from the end of the directory.
  struct Entry {
    uint32_t size() const { return data_end - start; }

    std::u16string name;
    uint32_t start = 0;
    uint32_t data_end = 0;
    uint32_t allocated_end = 0;
    uint32_t users = 0;  // open sub-files
  };

  // Loads the directory, and throws CArchiveException for a bad one.
  explicit CCompoundFile(Counted<CCoreFileI> file);
  // Saves a directory that has changed. A failure goes unreported.
  ~CCompoundFile() override;

  std::span<const Entry> entries() const { return entries_; }
  // The first entry of exactly that name.
  std::optional<size_t> FindEntry(std::u16string_view name) const;

  // The sub-file keeps this object alive. Its seeks stop at its two ends.
  Counted<CCoreFileI> OpenSubFile(size_t index);

  // Drops bytes from the end of a sub-file that is open exactly once. Their room stays reserved.
  void ShrinkEntry(size_t index, uint32_t amount);

 private:
  friend class QCompoundFile::CSubFile;

  void Load();
  void Save();
  uint64_t GetDataOffset() const;
  void GrowEntry(size_t index, size_t amount);

  Counted<CCoreFileI> file_;
  std::vector<Entry> entries_;
  bool modified_ = false;
};

Counted<CCompoundFile> CreateCompoundFile(Counted<CCoreFileI> file);
// For reading.
Counted<CCompoundFile> OpenCompoundFile(std::u16string_view path);

}  // namespace jvx
