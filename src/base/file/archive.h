// What an object that stores itself reads from and writes to. Failures are thrown.

#pragma once

#include <cstdint>
#include <span>
#include <utility>

#include "base/file/core_file.h"

namespace jvx {
namespace IM {

class CCoreLoadArcI {
 public:
  virtual ~CCoreLoadArcI() = default;

  // The number of bytes read, which is short only at the end.
  virtual uint32_t Read(std::span<uint8_t> buffer) = 0;
  virtual uint32_t Seek(int32_t offset, SeekOrigin origin) = 0;
};

class CCoreSaveArcI {
 public:
  virtual ~CCoreSaveArcI() = default;

  virtual void Write(std::span<const uint8_t> bytes) = 0;
  virtual uint32_t Seek(int32_t offset, SeekOrigin origin) = 0;
  virtual void Flush() = 0;
};

}  // namespace IM

// Both archives over one file.
class CCoreFileArc : public IM::CCoreSaveArcI, public IM::CCoreLoadArcI {
 public:
  explicit CCoreFileArc(Counted<CCoreFileI> file) : file_(std::move(file)) {}

  uint32_t Read(std::span<uint8_t> buffer) override { return file_->Read(buffer); }
  void Write(std::span<const uint8_t> bytes) override { file_->Write(bytes); }
  uint32_t Seek(int32_t offset, SeekOrigin origin) override { return file_->Seek(offset, origin); }
  void Flush() override { file_->Flush(); }

 private:
  Counted<CCoreFileI> file_;
};

}  // namespace jvx
