#pragma once

#include <cstdint>

#include "base/counted.h"
#include "values/value.h"

namespace jvx::IM {

// One record of a table, seen through the fields that were bound to it. Every layer reads field
// values through this interface. A record is used by one thread at a time.
//
// A record has one holder for each field, which it fills again at each read: copy a value that
// must outlast the record's position.
class CSTRecordI {
 public:
  virtual ~CSTRecordI() = default;

  virtual uint32_t FieldCount() const = 0;

  // The value of the bound field at `index`, which keeps the record alive. Empty when there is no
  // such field or its content does not convert; throws when the data cannot be read.
  virtual Counted<CRDataType> GetValue(uint32_t index) = 0;

  // The same without counting, for hot loops. Valid until the record moves on or is released.
  virtual const CRDataType* BorrowValue(uint32_t index) = 0;
};

}  // namespace jvx::IM
