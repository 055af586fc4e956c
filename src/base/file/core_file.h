// The engine's file interfaces. Positions and lengths have 32 bits. A file is used by one thread at
// a time, and every failure is thrown, as CFileException unless a class says otherwise.

#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "base/counted.h"
#include "platform/file.h"

namespace jvx {

// One access, one share mode, and any of the rest.
enum class OpenFlags : uint32_t {
  kRead = 0,
  kWrite = 1,
  kReadWrite = 2,
  kNoAccess = 3,

  kShareExclusive = 0x10,  // also when no share mode is given
  kShareDenyWrite = 0x20,
  kShareDenyRead = 0x30,
  kShareDenyNone = 0x40,

  kNoInherit = 0x80,
  kCreate = 0x1000,
  kNoTruncate = 0x2000,  // with kCreate: a file that exists keeps its content
  kText = 0x4000,        // these two have no effect
  kBinary = 0x8000,
};

constexpr OpenFlags operator|(OpenFlags a, OpenFlags b) {
  return static_cast<OpenFlags>(static_cast<uint32_t>(a) | static_cast<uint32_t>(b));
}

// How data files are usually opened.
inline constexpr OpenFlags kOpenForReading = OpenFlags::kRead | OpenFlags::kShareDenyWrite;

// The OS error of a CFileException that no system call caused.
inline constexpr uint32_t kNoOsError = 0xFFFFFFFF;

class CCoreFileI {
 public:
  virtual ~CCoreFileI() = default;

  // The number of bytes read, which is short only at the end of the file.
  virtual uint32_t Read(std::span<uint8_t> buffer) = 0;
  virtual void Write(std::span<const uint8_t> bytes) = 0;
  // The new position.
  virtual uint32_t Seek(int32_t offset, SeekOrigin origin) = 0;
  virtual void Flush() = 0;
};

// A file that can be closed. Reading, writing, seeking, flushing or resizing it afterwards throws
// FileCause::kBadPath.
class CCoreFileIEx : public CCoreFileI {
 public:
  // Closes without reporting a failure, as destruction does.
  virtual void Abort() = 0;
  virtual void Close() = 0;
  virtual void SetLength(uint32_t length) = 0;
  // Empty while closed.
  virtual std::optional<std::u16string_view> GetFileName() const = 0;
  virtual bool IsOpen() const = 0;

 protected:
  void CheckOpen() const;
};

class CCoreFileFactI {
 public:
  virtual ~CCoreFileFactI() = default;

  // `attributes` (FILE_ATTRIBUTE_...) are given to a file opened with OpenFlags::kCreate.
  virtual Counted<CCoreFileIEx> OpenFile(std::u16string_view name, OpenFlags flags,
                                         uint8_t attributes) const = 0;
};

}  // namespace jvx
