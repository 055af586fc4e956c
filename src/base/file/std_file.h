#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "base/file/core_file.h"
#include "base/file/file.h"

namespace jvx {

// A CFile behind the file interface.
class CMyStdFile : public CCoreFileIEx {
 public:
  // `attributes` are given to a file opened with OpenFlags::kCreate. When that fails, a file that
  // this call made is deleted again.
  void Open(std::u16string_view name, OpenFlags flags, uint8_t attributes = 0);

  uint32_t Read(std::span<uint8_t> buffer) override;
  void Write(std::span<const uint8_t> bytes) override;
  uint32_t Seek(int32_t offset, SeekOrigin origin) override;
  void Flush() override;
  void Abort() override { file_.Abort(); }
  void Close() override { file_.Close(); }
  void SetLength(uint32_t length) override;
  std::optional<std::u16string_view> GetFileName() const override;
  bool IsOpen() const override { return file_.IsOpen(); }

 private:
  CFile file_;
};

class CMyStdFileFact final : public CCoreFileFactI {
 public:
  Counted<CCoreFileIEx> OpenFile(std::u16string_view name, OpenFlags flags,
                                 uint8_t attributes) const override;
};

// A plain file that reads ahead, for callers that take a byte at a time.
class CMyStdCachedFile : public CCoreFileIEx {
 public:
  static constexpr uint32_t kReadAheadBytes = 256;

  void Open(std::u16string_view name, OpenFlags flags);

  uint32_t Read(std::span<uint8_t> buffer) override;
  void Write(std::span<const uint8_t> bytes) override;
  uint32_t Seek(int32_t offset, SeekOrigin origin) override;
  void Flush() override;
  // Both drop what was read ahead, which no longer belongs to an open file.
  void Abort() override;
  void Close() override;
  void SetLength(uint32_t length) override;
  std::optional<std::u16string_view> GetFileName() const override { return file_.GetFileName(); }
  bool IsOpen() const override { return file_.IsOpen(); }
  // What has been read ahead and not taken yet, and taking the first `count` bytes of it, without
  // the calls of a Read: a text is read a unit at a time.
  std::span<const uint8_t> PeekReadAhead() const { return {read_ahead_.data() + next_, unread_}; }
  void SkipReadAhead(uint32_t count) {
    next_ += count;
    unread_ -= count;
  }

 private:
  uint32_t TakeReadAhead(std::span<uint8_t> buffer);
  void GiveBackReadAhead();

  CMyStdFile file_;  // its position is ahead of ours by the unread bytes
  std::array<uint8_t, kReadAheadBytes> read_ahead_;
  uint32_t next_ = 0;
  uint32_t unread_ = 0;
};

}  // namespace jvx
