#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "kit/codec/bit_writer.h"

namespace kit {

// A varint(15) that always has three groups, so that room can be kept for it.
BitWriter WideAddress(uint32_t address);

// The table of sections of a format-2 file. Construct it where the file's header holds the table's
// address, call Begin() in front of each section, and Finish() at the end.
class TagTable {
 public:
  explicit TagTable(BitWriter& out);

  // The section starts at the next byte. Tag n is stored as {0000000n-0000-0000-0000-000000000000}.
  void Begin(uint32_t tag) { Begin(Guid{tag}); }
  void Begin(const Guid& tag) { sections_.emplace_back(tag, out_.Align()); }

  // Appends the table and fills in its address.
  void Finish();

 private:
  BitWriter& out_;
  uint32_t address_at_;
  std::vector<std::pair<Guid, uint32_t>> sections_;
};

}  // namespace kit
