#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "kit/codec/bit_writer.h"

namespace kit {

// What the leaves of a prefix tree stand for.
enum class Leaves {
  kDirect,       // the symbols themselves
  kNumberTable,  // entries of a table of 32-bit numbers
  kByteTable,    // entries of a table of byte strings
};

// The low `size` bytes of a number, lowest first; and back, from at most eight bytes.
std::string LittleEndian(uint64_t value, size_t size);
uint64_t FromLittleEndian(std::string_view bytes);

// Format 1: the count, the layout bit and the entries. Those of a number table have four bytes.
void WriteDataTable(BitWriter& out, std::span<const std::string> entries, Leaves layout);

// Format 2: byte strings whose lengths are counted in units of `unit` bytes.
void WriteUnitTable(BitWriter& out, std::span<const std::string> entries, uint32_t unit);

}  // namespace kit
