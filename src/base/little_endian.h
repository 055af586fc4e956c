// Numbers at fixed places in stored bytes. Both functions throw CArchiveException when the number
// does not lie wholly inside the bytes.

#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <type_traits>

#include "base/exception.h"

namespace jvx {

static_assert(std::endian::native == std::endian::little, "stored numbers are copied as they are");

template <typename T>
requires std::is_arithmetic_v<T> T LoadLittleEndian(std::span<const uint8_t> bytes,
                                                    size_t offset = 0) {
  ThrowArchiveBadIndexIfFalse(offset <= bytes.size() && sizeof(T) <= bytes.size() - offset);
  T value;
  std::memcpy(&value, bytes.data() + offset, sizeof value);
  return value;
}

template <typename T>
requires std::is_arithmetic_v<T>
void StoreLittleEndian(std::span<uint8_t> bytes, size_t offset, T value) {
  ThrowArchiveBadIndexIfFalse(offset <= bytes.size() && sizeof(T) <= bytes.size() - offset);
  std::memcpy(bytes.data() + offset, &value, sizeof value);
}

}  // namespace jvx
