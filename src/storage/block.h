// The way from a table to its records: block set, block, record set. Each keeps the one before it
// alive, and so does a record or a held value. All belong to the thread that uses their table.

#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "base/counted.h"

namespace jvx {

namespace IM {
class CSTRecordI;
}

// The records of one block, seen through a list of fields: value i of a record is field i of the
// list. A field's data is decoded when a value of it is first read.
class CSMRecSetI {
 public:
  virtual ~CSMRecSetI() = default;

  virtual uint32_t GetRecordCount() const = 0;

  // The record stays on its position while it, or one of its values, is held. Up to three can be
  // held without an allocation. Throws kBadValue for a position beyond the block.
  virtual Counted<IM::CSTRecordI> GetRecord(uint32_t position) = 0;
  // The same without a count: valid until the next request for a record of this set.
  virtual IM::CSTRecordI& BorrowRecord(uint32_t position) = 0;
};

class CSMBlockI {
 public:
  virtual ~CSMBlockI() = default;

  virtual uint32_t GetBlockId() const = 0;
  virtual uint32_t GetRecordCount() const = 0;

  // Throws kBadValue for a field that the table does not have.
  virtual Counted<CSMRecSetI> OpenRecordSet(std::span<const uint32_t> fields) = 0;

  // A field's decoded bytes, at most its length, valid while the block is held. Empty for a
  // position or field out of range and for a field without bytes (a shape, the object id). Throws
  // when the field's group cannot be decoded.
  virtual std::optional<std::span<const uint8_t>> GetFieldData(uint32_t position,
                                                               uint32_t field) = 0;
};

// A table's blocks behind a cache. When the cache is full, the block that came in first and is not
// in use makes room; while all are in use, the cache grows.
class CSMBlockSetI {
 public:
  virtual ~CSMBlockSetI() = default;

  // Never empty. For a block beyond the table, format 1 throws kBadValue and format 2
  // kNotSupported.
  virtual Counted<CSMBlockI> GetBlock(uint32_t block) = 0;
  // Blocks in use live on until they are released.
  virtual void ClearCache() = 0;
};

}  // namespace jvx
