#pragma once

#include <cstdint>
#include <optional>

namespace jvx {

// Where a table keeps a record.
struct RecordPosition {
  uint32_t block = 0;
  uint32_t position = 0;  // inside the block

  friend bool operator==(const RecordPosition&, const RecordPosition&) = default;
};

// Translates between a table's record ids, which are its object ids, and record positions. Neither
// direction checks the position against the block's record count. Both throw when the table's data
// cannot be opened.
class CSMIDCrackerI {
 public:
  virtual ~CSMIDCrackerI() = default;

  // Empty for an id beyond a format-2 table. Format 1 splits every id.
  virtual std::optional<RecordPosition> Split(uint32_t id) = 0;
  // Empty for a block beyond a format-2 table. Format 1 joins every position.
  virtual std::optional<uint32_t> Join(RecordPosition record) = 0;
};

}  // namespace jvx
