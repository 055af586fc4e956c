/*
 * Writes the tables of byte strings or numbers that the leaves of a prefix tree refer to, in two
 * formats. Both put the counts first and share WriteEntries(), which stores each length as a
 * difference from the one before.
 */
#include "kit/codec/data_table.h"

namespace kit {
namespace {

size_t TotalSize(std::span<const std::string> entries) {
  size_t total = 0;
  for (const std::string& entry : entries) total += entry.size();
  return total;
}

// Each entry follows the change in its length, which is counted in steps of `step_bits`.
void WriteEntries(BitWriter& out, std::span<const std::string> entries, uint32_t step_bits) {
  size_t previous = 0;
  for (const std::string& entry : entries) {
    Require(8 * entry.size() % step_bits == 0, "a text must be a whole number of units");
    const size_t length = 8 * entry.size() / step_bits;
    const bool shorter = length < previous;
    // A sign bit and then the size of the change. In steps of 8 bits, lengths of 3 and 1 are
    // written as clear, 3 and set, 2; the first entry is compared with 0.
    out.Bit(shorter).Varint(5, shorter ? previous - length : length - previous).Bytes(entry);
    previous = length;
  }
}

}  // namespace

std::string LittleEndian(uint64_t value, size_t size) {
  std::string bytes;
  // Sizes above eight are filled up with zero bytes.
  for (; bytes.size() < size; value >>= 8) bytes.push_back(static_cast<char>(value));
  return bytes;
}

uint64_t FromLittleEndian(std::string_view bytes) {
  Require(bytes.size() <= 8, "a number has at most eight bytes");
  uint64_t value = 0;
  // Starts at the last byte, which is the highest: 0x34, 0x12 gives 0x1234.
  for (size_t i = bytes.size(); i-- > 0;) value = value << 8 | static_cast<uint8_t>(bytes[i]);
  return value;
}

void WriteDataTable(BitWriter& out, std::span<const std::string> entries, Leaves layout) {
  out.Varint(5, entries.size()).Bit(layout == Leaves::kNumberTable);
  if (layout == Leaves::kNumberTable) {
    for (const std::string& entry : entries) {
      Require(entry.size() == 4, "the entries of a number table have four bytes");
      out.Varint(5, FromLittleEndian(entry));
    }
  } else {
    // The total is in bytes, while the length of each entry that follows is counted in bits.
    out.Varint(5, TotalSize(entries));
    WriteEntries(out, entries, 1);
  }
}

void WriteUnitTable(BitWriter& out, std::span<const std::string> entries, uint32_t unit) {
  // Here both the total and the lengths are in units. `unit` must not be 0, and WriteEntries()
  // throws if an entry is not a whole number of them, by which time the counts are already
  // written.
  out.Varint(5, entries.size()).Varint(5, unit).Varint(5, TotalSize(entries) / unit);
  WriteEntries(out, entries, 8 * unit);
}

}  // namespace kit
