#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "kit/table/table.h"

namespace kit {

// One field of a table that is being written. It turns values into stored bytes, and gathers on
// the way what the header will have to say about them.
class Column {
 public:
  Column(const Table& table, const Field& field);

  const Field& field() const { return field_; }
  bool is_shape() const { return field_.type >= FieldType::kPoint; }
  CodePage code_page() const { return code_page_; }

  // The bytes of a stored number; 0 for what is stored as text, and for shapes.
  uint32_t number_size() const;

  std::string Store(const Value& value);
  const Shape& StoreShape(const Value& value);

  // The rest describes what has been stored so far.

  uint32_t width() const;
  const Box& extent() const { return extent_; }
  uint32_t max_parts() const { return field_.shape.max_parts.value_or(max_parts_); }
  uint32_t max_points() const { return field_.shape.max_points.value_or(max_points_); }

  // The null value to declare, if any: the bits of an integer or a double, or the bytes of a text.
  std::optional<uint64_t> DeclaredNull() const;

 private:
  Value DefaultNull() const;
  std::string Bytes(const Value& value) const;
  std::string Text(const Value& value) const;

  const Field& field_;
  CodePage code_page_;
  Value null_value_;  // null when nulls are stored as nothing
  std::string null_bytes_;
  bool has_null_ = false;
  bool has_lookalike_ = false;  // a value is stored like a null
  uint32_t longest_ = 1;
  Box extent_;
  uint32_t max_parts_ = 1;
  uint32_t max_points_ = 1;
};

}  // namespace kit
