#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "base/counted.h"
#include "values/geometry/primitives.h"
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

  // What ReadInt32 found.
  enum class Int32Read : uint8_t {
    kValue,  // the field holds a 32-bit integer, stored in `value`
    kNull,   // it holds a 32-bit integer, and this record's is null
    kOther,  // it holds something else, or nothing: BorrowValue says what
  };
  // The value of a field that holds 32-bit integers, without its holder, for hot loops that want
  // only the number. What BorrowValue would give as a CRINT32Type is given here too; every other
  // case is kOther, which is all that a record need ever answer.
  virtual Int32Read ReadInt32(uint32_t /*index*/, int32_t& /*value*/) { return Int32Read::kOther; }
  // The same for this record and those after it in its block, one for each element of `numbers`,
  // each null marked in `nulls` (of the same size). False, with the spans unspecified, where a
  // record among them would give kOther or there are fewer records; a record that has no block
  // answers false always. Does not move the record.
  virtual bool ReadInt32Run(uint32_t /*index*/, std::span<int32_t> /*numbers*/,
                            std::span<uint8_t> /*nulls*/) {
    return false;
  }

  // The integer extents of a shape field's shapes, for hot loops that test records against a
  // rectangle, without their holders or the shapes: of this record and those after it in its
  // block, one for each element of `extents` at most, an empty one where BorrowValue would give no
  // CRShape32IType whose shape gives its extent. Answers how many it read, which need not reach
  // the block's end; 0 where the field holds something else, which BorrowValue then says, and
  // which is all that a record need ever answer. Throws where BorrowValue would for this record.
  // Does not move the record.
  virtual size_t ReadShapeExtents(uint32_t /*index*/,
                                  std::span<std::optional<Extent32>> /*extents*/) {
    return 0;
  }

  // A field's value in one of the plain forms that a caller copies out at once. A null number or
  // date is kNull; a null text is an empty kText, as a null CRStringType's text() is. Only the
  // member that the kind names is set.
  struct PlainValue {
    enum class Kind : uint8_t {
      kOther,  // anything else, or nothing: BorrowValue says what
      kNull,
      kInt32,  // a CRINT32Type
      kReal,   // a CRFLOAT64Type, or a CRFixedPtType as a double
      kText,   // a CRStringType
      kDate,   // a CRDateType
    };
    Kind kind = Kind::kOther;
    int32_t int32 = 0;
    double real = 0;
    DateValue date;
    std::u16string_view text;  // valid until the record moves on or is released
  };
  // The values that BorrowValue would give for the fields at `indices`, one for each element of
  // `values` (of the same size), without their holders: for hot loops that copy values out. Any
  // of them may be kOther, which is all that a record need ever answer.
  virtual void ReadPlainValues(std::span<const uint32_t> /*indices*/,
                               std::span<PlainValue> values) {
    for (PlainValue& value : values) value.kind = PlainValue::Kind::kOther;
  }
};

}  // namespace jvx::IM
