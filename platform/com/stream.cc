/*
 * Implements a stream over a byte vector, with one position that reading, writing and seeking
 * share. The position stays within the bytes, and the subtraction in Read depends on that.
 */
#include "platform/com/stream.h"

#include <algorithm>

HRESULT MemoryStream::Read(void* buffer, uint32_t size, uint32_t* read) {
  if (!buffer && size > 0) return E_POINTER;
  // With 10 bytes and the position at 8, a request for 4 yields 2.
  const auto count = static_cast<uint32_t>(std::min<size_t>(size, bytes_.size() - position_));
  std::copy_n(bytes_.data() + position_, count, static_cast<uint8_t*>(buffer));
  position_ += count;
  if (read) *read = count;
  return S_OK;
}

HRESULT MemoryStream::Write(const void* buffer, uint32_t size, uint32_t* written) {
  if (!buffer && size > 0) return E_POINTER;
  return CatchComErrors([&] {
    // Growing comes first: if it throws, neither the bytes nor the position have changed.
    bytes_.resize(std::max(bytes_.size(), position_ + size));
    std::copy_n(static_cast<const uint8_t*>(buffer), size, bytes_.data() + position_);
    position_ += size;
    if (written) *written = size;
    return S_OK;
  });
}

HRESULT MemoryStream::Seek(int64_t offset, StreamOrigin origin, uint64_t* position) {
  uint64_t target = static_cast<uint64_t>(offset);  // wraps round when it lies before the start
  if (origin == StreamOrigin::kCurrent) target += position_;
  if (origin == StreamOrigin::kEnd) target += bytes_.size();
  // From position 3, an offset of -5 wraps to 2^64 - 2 and is refused here.
  if (target > bytes_.size()) return STG_E_INVALIDFUNCTION;
  position_ = target;
  if (position) *position = target;
  return S_OK;
}
