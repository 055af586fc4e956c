// Byte streams, and objects that save themselves to one.

#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "platform/com/object.h"

inline constexpr HRESULT STG_E_INVALIDFUNCTION = MakeHResult(0x80030001);
inline constexpr HRESULT STG_E_WRITEFAULT = MakeHResult(0x8003001D);
inline constexpr HRESULT STG_E_READFAULT = MakeHResult(0x8003001E);

enum class StreamOrigin : uint32_t { kStart, kCurrent, kEnd };

// The last argument of each operation may be null.
struct IStream : IUnknown {
  static constexpr GUID kIid = MakeGuid("0000000C-0000-0000-C000-000000000046");

  // Reads fewer bytes, and succeeds, at the end of the stream.
  virtual HRESULT Read(void* buffer, uint32_t size, uint32_t* read) = 0;
  virtual HRESULT Write(const void* buffer, uint32_t size, uint32_t* written) = 0;
  virtual HRESULT Seek(int64_t offset, StreamOrigin origin, uint64_t* position) = 0;
};

struct IPersist : IUnknown {
  static constexpr GUID kIid = MakeGuid("0000010C-0000-0000-C000-000000000046");

  virtual HRESULT GetClassID(GUID* clsid) = 0;
};

struct IPersistStream : Extends<IPersist> {
  static constexpr GUID kIid = MakeGuid("00000109-0000-0000-C000-000000000046");

  // S_OK when the object has changed since it was saved, else S_FALSE.
  virtual HRESULT IsDirty() = 0;
  virtual HRESULT Load(IStream* stream) = 0;
  virtual HRESULT Save(IStream* stream, int32_t clear_dirty) = 0;
  virtual HRESULT GetSizeMax(uint64_t* size) = 0;
};

// Grows as it is written. It cannot seek outside its bytes.
class MemoryStream : public Implements<ComObject, IStream> {
 public:
  explicit MemoryStream(std::vector<uint8_t> bytes = {}) : bytes_(std::move(bytes)) {}

  std::span<const uint8_t> bytes() const { return bytes_; }
  void Rewind() { position_ = 0; }

  HRESULT Read(void* buffer, uint32_t size, uint32_t* read) override;
  HRESULT Write(const void* buffer, uint32_t size, uint32_t* written) override;
  HRESULT Seek(int64_t offset, StreamOrigin origin, uint64_t* position) override;

 private:
  std::vector<uint8_t> bytes_;
  size_t position_ = 0;
};
