// The fields of a stored coordinate system. An archive that ends inside a field throws
// ErrorCode::kUnspecified.

#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <span>
#include <string>

#include "base/file/archive.h"
#include "base/little_endian.h"

namespace jvx {

void ReadArchiveBytes(IM::CCoreLoadArcI& archive, std::span<uint8_t> bytes);

// T is a number, or an enumeration with a fixed type.
template <typename T>
T ReadArchiveField(IM::CCoreLoadArcI& archive) {
  std::array<uint8_t, sizeof(T)> bytes;
  ReadArchiveBytes(archive, bytes);
  return std::bit_cast<T>(bytes);
}

template <typename T>
void WriteArchiveField(IM::CCoreSaveArcI& archive, T value) {
  archive.Write(std::bit_cast<std::array<uint8_t, sizeof(T)>>(value));
}

// Throws CArchiveException for another tag.
inline void ExpectArchiveTag(IM::CCoreLoadArcI& archive, uint32_t tag) {
  ThrowArchiveBadIndexIfFalse(ReadArchiveField<uint32_t>(archive) == tag);
}

// A byte count and that many bytes: UTF-8 after a byte-order mark, else Windows-1252. Throws
// CArchiveException for a count of 2^31 or more.
std::u16string ReadArchiveString(IM::CCoreLoadArcI& archive);

}  // namespace jvx
