#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "kit/table/column.h"
#include "kit/table/table.h"

namespace kit {

// Neighbouring fields of a table that is being written, which one codec stores together.
class Group {
 public:
  struct Member {
    size_t field;     // its number in the table
    uint32_t offset;  // in the group's record
    Column column;
  };

  static std::vector<Group> Of(const Table& table);

  // Appends the group's data for one block.
  void WriteBlock(BitWriter& out, std::span<const Row> rows);

  // The rest is for the header, once all blocks are written.

  const std::vector<Member>& members() const { return members_; }
  const std::vector<Box>& block_boxes() const { return block_boxes_; }  // of a shape field
  uint32_t record_length() const { return coding_.declared_length.value_or(record_length_); }
  bool is_variable() const;
  uint32_t kind() const;  // format 1
  Guid rule() const;      // format 2

 private:
  Group(const Table& table, size_t field);

  const Column& first() const { return members_.front().column; }
  bool WantsMore() const;
  void Add(const Table& table, size_t field);
  Texts Records(std::span<const Row> rows);
  std::unique_ptr<Encoder> MakeEncoder(const Texts& records) const;
  void WriteShapes(BitWriter& out, std::span<const Row> rows);

  Format format_;
  Coding coding_;
  std::vector<Member> members_;
  std::vector<Box> block_boxes_;
  uint32_t record_length_ = 0;
};

}  // namespace kit
