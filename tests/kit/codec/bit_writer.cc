/*
 * Packs values of any bit width into a string, lowest bit first. Nearly everything goes through
 * Bits(), which fills the last partial byte before it appends new ones; `bit_count_` tells how
 * much of that byte is in use.
 */
#include "kit/codec/bit_writer.h"

#include <bit>
#include <stdexcept>

namespace kit {

void Require(bool condition, const char* complaint) {
  if (!condition) throw std::invalid_argument(complaint);
}

BitWriter& BitWriter::Bits(uint64_t value, int count) {
  // Stray high bits would otherwise end up in the padding, where later writes are merged by OR. A
  // shift by 64 is undefined, hence the condition.
  if (count < 64) value &= (uint64_t{1} << count) - 1;
  const int used = static_cast<int>(bit_count_ % 8);
  bit_count_ += static_cast<uint64_t>(count);
  if (used != 0) {
    // With 3 bits used and 7 to write, 5 go into the last byte and 2 are left for the loop. If all
    // of them fit, `count` drops to 0 or below and the loop does not run.
    bytes_.back() = static_cast<char>(static_cast<uint8_t>(bytes_.back()) | value << used);
    value >>= 8 - used;
    count -= 8 - used;
  }
  for (; count > 0; count -= 8, value >>= 8) bytes_.push_back(static_cast<char>(value));
  return *this;
}

BitWriter& BitWriter::Double(double value) { return Bits(std::bit_cast<uint64_t>(value), 64); }

BitWriter& BitWriter::Bytes(std::string_view bytes) {
  if (bit_count_ % 8 == 0) {
    bytes_ += bytes;
    bit_count_ += 8 * bytes.size();
  } else {
    for (const char byte : bytes) Bits(static_cast<uint8_t>(byte), 8);
  }
  return *this;
}

BitWriter& BitWriter::Id(const Guid& guid) {
  U32(guid.data1).U16(guid.data2).U16(guid.data3);
  for (const uint8_t byte : guid.data4) Bits(byte, 8);
  return *this;
}

BitWriter& BitWriter::Varint(int width, uint64_t value) {
  Require(width > 0 && width < 64, "a varint group has 1 to 63 bits");
  // Zero still writes one group. With a width of 5, 43 becomes 11, a set bit, 1 and a clear bit:
  // 12 bits in all.
  do {
    Bits(value, width);
    value >>= width;
    Bit(value != 0);
  } while (value != 0);
  return *this;
}

BitWriter& BitWriter::Append(const BitWriter& other) {
  // Copies the full bytes first and then only the used bits of the last one, so that its padding
  // does not get into the stream.
  Bytes(std::string_view(other.bytes_).substr(0, other.bit_count_ / 8));
  const int rest = static_cast<int>(other.bit_count_ % 8);
  return rest == 0 ? *this : Bits(static_cast<uint8_t>(other.bytes_.back()), rest);
}

uint32_t BitWriter::Align(uint32_t bytes) {
  // Rounds up: 5 bytes aligned to 4 become 8. `bytes` must not be 0.
  bytes_.resize((bytes_.size() + bytes - 1) / bytes * bytes);
  bit_count_ = 8 * bytes_.size();
  return static_cast<uint32_t>(bytes_.size());
}

void BitWriter::Patch(uint32_t address, const BitWriter& replacement) {
  const std::string& patch = replacement.bytes_;
  // A patch replaces whole bytes and never lengthens the stream.
  Require(address + patch.size() <= bytes_.size(), "a patch must lie in what has been written");
  bytes_.replace(address, patch.size(), patch);
}

}  // namespace kit
