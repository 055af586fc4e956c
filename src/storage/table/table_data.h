// What blocks, direct access and id crackers need of their table.

#pragma once

#include <cstdint>
#include <optional>

#include "storage/table/record_numbering.h"

namespace jvx {

// A table's block directory.
class CSmBlockInfoI {
 public:
  virtual ~CSmBlockInfoI() = default;

  virtual uint32_t GetBlockCount() const = 0;
  // The byte address at which a group's data starts in a block. Empty when there is no such block
  // or group, or the file gives no address. May read, and so move, the table's stream.
  virtual std::optional<uint32_t> GetGroupPosition(uint32_t block, uint32_t group) = 0;
  // The same where the directory holds the address already, and empty where it would have to read
  // it. Reads nothing, and leaves what the directory keeps as it was.
  virtual std::optional<uint32_t> GetKnownGroupPosition(uint32_t block, uint32_t group) const = 0;
};

// The parts of a table that are read on first need. Both throw when that fails.
class TableDataI {
 public:
  virtual CSmBlockInfoI& OpenBlockInfo() = 0;
  virtual const CLLDirectAccess& OpenDirectAccess() = 0;

 protected:
  ~TableDataI() = default;
};

}  // namespace jvx
