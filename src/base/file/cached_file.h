#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "base/file/core_file.h"

namespace jvx {

// A read and write window over another file, for record-sized transfers. Larger ones go straight to
// the file, and a seek moves nothing but a number.
//
// A seek or transfer that would leave the range 0 to 0x7FFFFFFF throws CNotSupportedException.
class CCachedFile : public CCoreFileIEx {
 public:
  static constexpr uint32_t kWindowBytes = 2048;

  explicit CCachedFile(Counted<CCoreFileIEx> file) : file_(std::move(file)) {}
  CCachedFile(const CCachedFile&) = delete;
  CCachedFile& operator=(const CCachedFile&) = delete;
  // Closes the other file too.
  ~CCachedFile() override;

  uint32_t Read(std::span<uint8_t> buffer) final;
  void Write(std::span<const uint8_t> bytes) final;
  uint32_t Seek(int32_t offset, SeekOrigin origin) final;
  void Flush() final;
  void Abort() final;
  void Close() final;
  void SetLength(uint32_t length) final;
  std::optional<std::u16string_view> GetFileName() const final { return file_->GetFileName(); }
  bool IsOpen() const final { return file_->IsOpen(); }

 private:
  uint32_t Position();
  uint32_t BeginTransfer(size_t count);
  void SeekFile(uint32_t position);
  void FlushCacheWindow();
  void LoadCacheWindow(uint32_t position);
  bool ReadCacheWindow(uint32_t position, std::span<uint8_t> buffer) const;
  bool WriteCacheWindow(uint32_t position, std::span<const uint8_t> bytes);

  Counted<CCoreFileIEx> file_;
  std::optional<uint32_t> position_;  // asked of the file when first needed
  std::array<uint8_t, kWindowBytes> window_;
  uint32_t window_start_ = 0;
  uint32_t window_size_ = 0;
  bool dirty_ = false;
};

Counted<CCoreFileIEx> OpenCachedFile(const CCoreFileFactI& factory, std::u16string_view name,
                                     OpenFlags flags, uint8_t attributes = 0);

}  // namespace jvx
