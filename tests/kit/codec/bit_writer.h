#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "kit/codec/guid.h"

namespace kit {

// Throws std::invalid_argument unless `condition` holds. The writers refuse what a format cannot
// store, rather than write something else.
void Require(bool condition, const char* complaint);

// Builds a bit stream in memory, least significant bit first. Calls can be chained:
//
//   std::string bytes = BitWriter().Bit(true).Varint(5, 43).bytes();
class BitWriter {
 public:
  // The low `count` bits of `value`, at most 64.
  BitWriter& Bits(uint64_t value, int count);
  BitWriter& Bit(bool bit) { return Bits(bit, 1); }
  BitWriter& U16(uint16_t value) { return Bits(value, 16); }
  BitWriter& U32(uint32_t value) { return Bits(value, 32); }
  BitWriter& I32(int32_t value) { return U32(static_cast<uint32_t>(value)); }
  BitWriter& Double(double value);
  BitWriter& Bytes(std::string_view bytes);
  BitWriter& Id(const Guid& guid);

  // Groups of `width` bits, each followed by a bit that says whether another comes. Cast a
  // negative number to the unsigned type of its stored width first.
  BitWriter& Varint(int width, uint64_t value);

  // A varint(7) byte count, then the bytes.
  BitWriter& CountedBytes(std::string_view bytes) { return Varint(7, bytes.size()).Bytes(bytes); }

  BitWriter& Append(const BitWriter& other);

  // Pads with zeros to a multiple of `bytes`, and returns the address reached.
  uint32_t Align(uint32_t bytes = 1);

  // Replaces what was written at a byte address.
  void Patch(uint32_t address, const BitWriter& replacement);
  void PatchU32(uint32_t address, uint32_t value) { Patch(address, BitWriter().U32(value)); }

  uint64_t bit_count() const { return bit_count_; }

  // The last byte is padded with zeros.
  const std::string& bytes() const { return bytes_; }

 private:
  std::string bytes_;
  uint64_t bit_count_ = 0;
};

}  // namespace kit
