#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "base/file/core_file.h"

namespace jvx {

// A file in memory that counts its calls and can be made to fail.
class MemoryFile : public CCoreFileIEx {
 public:
  explicit MemoryFile(std::string content = {}) : bytes(std::move(content)) {}

  uint32_t Read(std::span<uint8_t> buffer) override;
  void Write(std::span<const uint8_t> data) override;
  uint32_t Seek(int32_t offset, SeekOrigin origin) override;
  void Flush() override { CheckOpen(); }
  void Abort() override { open_ = false; }
  void Close() override { open_ = false; }
  void SetLength(uint32_t length) override;
  std::optional<std::u16string_view> GetFileName() const override;
  bool IsOpen() const override { return open_; }

  std::string bytes;
  int reads = 0;
  int writes = 0;
  // The call of that number, counted from 1, throws CFileException.
  int failing_read = 0;
  int failing_write = 0;

 private:
  uint32_t position_ = 0;
  bool open_ = true;
};

}  // namespace jvx
