/*
 * Settles how a column stands for null when it is built, then turns values into bytes and keeps
 * running totals of width, extent and null use. Store and StoreShape update those totals, so
 * width, extent and DeclaredNull give their final answers only after the last row. Numbers kept as
 * text share the path of texts: number_size is 0 for them, and Bytes then goes through Text and
 * the code page.
 */
#include "kit/table/column.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>

namespace kit {
namespace {

using enum FieldType;

int64_t IntegerOf(const Value& value) {
  // A date packs into one integer that sorts by day: 1999-10-13 is 1999 * 512 + 10 * 32 + 13 =
  // 1023821.
  if (const Date* date = value.As<Date>()) return date->year << 9 | date->month << 5 | date->day;
  Require(value.As<int64_t>() != nullptr, "the field takes integers");
  return *value.As<int64_t>();
}

double RealOf(const Value& value) {
  return value.As<double>() ? *value.As<double>() : static_cast<double>(IntegerOf(value));
}

uint32_t CountCharacters(std::string_view utf8) {
  return static_cast<uint32_t>(
      std::count_if(utf8.begin(), utf8.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

}  // namespace

// The column keeps a reference to the field, which must outlive it.
Column::Column(const Table& table, const Field& field)
    : field_(field), code_page_(field.text.code_page.value_or(table.code_page)) {
  if (table.format == Format::k1) {
    Require(field.type != kInteger64 && field.type != kDate, "format 1 has no such field type");
    Require(code_page_ == CodePage::kWindows1252, "format 1 has only code page 1252");
    // Format 1 texts get no null value: a null is stored as an empty text and nothing is declared.
    if (field.type == kText) return;
  }
  null_value_ = field.null_value.is_null() ? DefaultNull() : field.null_value;
  const Codec codec = field.coding.codec;
  if (field.type == kReal && (codec == Codec::kDefault || codec == Codec::kFloat)) {
    // Readers compare exactly.
    const int decimals = field.coding.real.decimals.value_or(field.decimals);
    null_value_ = AsDecoded(RealOf(null_value_), decimals);
  }
  if (!null_value_.is_null()) null_bytes_ = Bytes(null_value_);
}

Value Column::DefaultNull() const {
  if (field_.type == kText) return "\x01";
  if (field_.type == kReal) {
    // With 2 decimals this is -9999999.99.
    return -999'999'999 / std::pow(10, field_.coding.real.decimals.value_or(field_.decimals));
  }
  if (field_.type == kDate) return 0;
  return number_size() > 0 ? Value(INT32_MIN) : Value();
}

uint32_t Column::number_size() const {
  if (field_.type == kInteger64 || field_.type == kReal) return 8;
  return field_.type == kInteger || field_.type == kDate || field_.type == kTextAsInteger ? 4 : 0;
}

std::string Column::Text(const Value& value) const {
  if (const auto* text = value.As<std::string>()) return *text;
  Require(field_.type != kText, "the field takes texts");
  if (field_.type != kRealAsText) return std::to_string(IntegerOf(value));
  // The largest double has 309 digits before the point, which leaves room for a sign, the point
  // and 89 decimals.
  char text[400];
  return {text, std::to_chars(text, std::end(text), RealOf(value), std::chars_format::fixed,
                              std::max(field_.decimals, 0))
                    .ptr};
}

std::string Column::Bytes(const Value& value) const {
  if (number_size() == 0) return InCodePage(Text(value), code_page_);
  if (field_.type == kReal) return LittleEndian(std::bit_cast<uint64_t>(RealOf(value)), 8);
  const int64_t integer = IntegerOf(value);
  // Signed and unsigned values both pass, so -1 and 4294967295 give the same four bytes.
  Require(number_size() == 8 || (integer >= INT32_MIN && integer <= UINT32_MAX),
          "the integer must fit 32 bits");
  return LittleEndian(static_cast<uint64_t>(integer), number_size());
}

std::string Column::Store(const Value& value) {
  if (value.is_null()) {
    has_null_ = true;
    // A chosen null of a number kept as text is itself written out, so it must count towards the
    // width.
    if (number_size() == 0 && field_.type != kText && !null_value_.is_null()) Store(null_value_);
    return null_bytes_;
  }
  if (number_size() == 0) longest_ = std::max(longest_, CountCharacters(Text(value)));
  std::string bytes = Bytes(value);
  has_lookalike_ |= bytes == null_bytes_;
  return bytes;
}

const Shape& Column::StoreShape(const Value& value) {
  static const Shape kNoShape;
  // A null shape leaves the extent and the maxima alone.
  if (value.is_null()) return kNoShape;
  const Shape* shape = value.As<Shape>();
  Require(shape != nullptr, "the field takes shapes");
  size_t points = 0;
  for (const auto& part : shape->parts) points += part.size();
  extent_.Add(*shape);
  max_parts_ = std::max(max_parts_, static_cast<uint32_t>(shape->parts.size()));
  max_points_ = std::max(max_points_, static_cast<uint32_t>(points));
  return *shape;
}

uint32_t Column::width() const {
  if (field_.width) return *field_.width;
  if (field_.type == kTextAsInteger) return 11;
  return number_size() == 0 ? longest_ : number_size() == 4 ? 10 : 20;
}

std::optional<uint64_t> Column::DeclaredNull() const {
  const bool chosen = !field_.null_value.is_null();
  if (null_value_.is_null() || !(chosen || has_null_)) return std::nullopt;
  // A chosen null may equal a stored value, but with the default one a reader could not tell the
  // two apart, so that throws.
  Require(chosen || !has_lookalike_, "a value equals the default null value: choose another");
  if (field_.type == kText) {
    Require(null_bytes_.size() <= 4, "a null text has at most four bytes");
    return FromLittleEndian(null_bytes_);
  }
  if (field_.type == kReal || field_.type == kRealAsText) {
    return std::bit_cast<uint64_t>(RealOf(null_value_));
  }
  return static_cast<uint32_t>(IntegerOf(null_value_));
}

}  // namespace kit
