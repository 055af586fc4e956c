// A block of a level's table, as the weights see it: numbers and one line for each edge.

#pragma once

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/counted.h"

namespace jvx {

class CCommonDatabaseBlockI;
class CCommonDatabaseI;
class CShapeF64I;

// The fields of a level's table: the one called "SHAPE", and the others. It only grows.
class CSMBlockDataFieldsIm {
 public:
  void Add(uint32_t table_field, std::u16string_view name);

  // These leave out the shape. `index` is not checked.
  uint32_t GetCount() const { return static_cast<uint32_t>(entries_.size()); }
  const std::u16string& GetName(uint32_t index) const { return entries_[index].name; }
  uint32_t GetFieldNo(uint32_t index) const { return entries_[index].table_field; }
  // The first of that name, without regard to case.
  std::optional<uint32_t> Find(std::u16string_view name) const;

  std::optional<uint32_t> GetShapeFieldNo() const { return shape_field_; }

 private:
  struct Entry {
    uint32_t table_field;
    std::u16string name;
  };

  std::vector<Entry> entries_;
  std::optional<uint32_t> shape_field_;
};

// Loads each field when it is first asked for, also one that was added later, and remembers the
// numbers that it has read. What cannot be read is thrown. For one thread at a time.
class CSMBlockData {
 public:
  CSMBlockData(Counted<CCommonDatabaseI> table, Counted<const CSMBlockDataFieldsIm> fields,
               uint32_t block);

  const CSMBlockDataFieldsIm& fields() const { return *fields_; }

  // Becomes `other`, with nothing of this block read any more. The room of the numbers is kept
  // for `other`'s where both are of the same table and fields.
  void Rebind(CSMBlockData&& other);

  // `field` is an index of fields(). Empty when there is no such record or field, or the value is
  // no number.
  std::optional<float> GetFloat(uint32_t record, uint32_t field) {
    if (field < columns_.size() && record < columns_[field].values.size()) {
      const float known = columns_[field].values[record];
      if (!std::isnan(known)) return known;
    }
    return ReadFloat(record, field);
  }

  // Borrowed until the table is next read. A null pointer unless the record has a line of one part.
  // Throws ErrorCode::kCheckFailed when the table has no shape field.
  const CShapeF64I* GetShape(uint32_t record);

 private:
  struct Column {
    Counted<CCommonDatabaseBlockI> block;
    std::vector<float> values;  // NaN until read; all NaN while there is no block
  };

  std::optional<float> ReadFloat(uint32_t record, uint32_t field);
  Counted<CCommonDatabaseBlockI> LoadBlock(uint32_t table_field) const;

  Counted<CCommonDatabaseI> table_;
  Counted<const CSMBlockDataFieldsIm> fields_;
  uint32_t block_;
  std::vector<Column> columns_;
  Counted<CCommonDatabaseBlockI> shapes_;
};

}  // namespace jvx
