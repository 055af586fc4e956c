#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "host/objects/geometry.h"
#include "host/objects/table.h"

namespace host {

struct Query {
  std::vector<std::u16string> fields = {};  // none means all
  std::u16string where = {};
  std::optional<EnvelopeBounds> box = std::nullopt;
  // Leaves out the rows that the data source finds near the box, but whose envelope misses it.
  bool strict = true;
  std::optional<uint32_t> object_id = std::nullopt;  // goes with neither `where` nor `box`
};

// Walks the rows of a table, and allocates only when a text or shape outgrows those before it.
// Throws ComError, also when the table breaks off.
//
//   for (Cursor cursor(*table, {.where = u"LANES > 2"}); cursor.Next();) ...
class Cursor {
 public:
  explicit Cursor(Table& table, const Query& query = {});
  Cursor(const Cursor&) = delete;
  Cursor& operator=(const Cursor&) = delete;
  ~Cursor();

  // The fields that were asked for, in that order.
  std::span<const FieldInfo> fields() const { return fields_; }

  // Moves to the first row, then to each further one. False at the end.
  bool Next();

  // These describe the current row until the next call of Next.
  uint32_t object_id() const { return static_cast<uint32_t>(slots_[id_slot_].value.lVal); }
  // VT_EMPTY for a null, for the shape field and for a field that was not asked for.
  const VARIANT& value(const FieldInfo& field) const { return slots_[field.index].value; }
  // Empty when the row has none; may be empty when the shape field was not asked for.
  const Geometry& shape() const { return *shape_; }

 private:
  Variant SelectFields(const Query& query);
  void Fetch(const Query& query, const Variant& selection);
  bool Advance();
  // False when the data source disowns the row of a strict search.
  bool ReadShape();

  ComPtr<Table> table_;
  std::vector<FieldInfo> fields_;
  std::vector<ValueSlot> slots_;  // one for each field of the table
  size_t id_slot_ = 0;
  ComPtr<Geometry> shape_ = MakeCom<Geometry>();
  bool strict_box_;
  bool reads_shape_;
  bool started_ = false;
  ComPtr<IPlugInCursorHelper> rows_;
  ComPtr<IPlugInFastQueryValues> values_;  // a cursor without rows need not offer it
};

}  // namespace host
