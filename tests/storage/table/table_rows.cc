/*
 * Turns what the engine returns into plain kit values, so that rows read back can be compared with
 * a model and printed when they differ. ReadRows walks the blocks, opens a record set on each and
 * passes every value through ToKitValue, which hands shapes on to ToKitShape. Rows come out in the
 * order in which the browser gives the blocks, then by position within the block.
 */
#include "storage/table/table_rows.h"

#include <numeric>

#include "base/exception.h"
#include "base/text/conversion.h"
#include "values/geometry/shape.h"
#include "values/record.h"

void kit::PrintTo(const Value& value, std::ostream* out) {
  if (value.is_null()) *out << "null";
  if (const auto* integer = value.As<int64_t>()) *out << *integer;
  // With showpoint a whole double stays distinct from an integer: 5.0 prints as 5.00000, the
  // integer 5 as 5.
  if (const auto* real = value.As<double>()) *out << std::showpoint << *real;
  if (const auto* text = value.As<std::string>()) *out << '"' << *text << '"';
  if (const auto* date = value.As<Date>()) {
    *out << date->year << '-' << date->month << '-' << date->day;
  }
  if (const auto* shape = value.As<Shape>()) {
    for (const auto& part : shape->parts) {
      *out << '|';
      for (const Point point : part) *out << '(' << point.x << ' ' << point.y << ')';
    }
  }
}

namespace jvx {
namespace {

kit::Shape ToKitShape(const CShape32I& shape) {
  kit::Shape copy;
  for (uint32_t part = 0; part < shape.GetPartCount(); ++part) {
    std::vector<Point32> points(shape.GetPartPointCount(part).value());
    // A part without points is not asked for its points, but still gets an empty entry below, so
    // part numbers agree.
    ThrowExceptionIfFalse(points.empty() || shape.GetPoints(part, points));
    auto& copied = copy.parts.emplace_back();
    for (const Point32 point : points) copied.push_back({point.x, point.y});
  }
  return copy;
}

}  // namespace

Counted<CSMLLDatabaseI> OpenPlainTable(std::u16string_view path, std::u16string_view oid_name) {
  const auto database = CreateStorageFactory(nullptr)->OpenDatabase(path);
  database->SetOidFieldName(oid_name);
  return database->OpenLLDatabase();
}

kit::Value ToKitValue(const CRDataType& value) {
  if (value.IsNull()) return kit::kNull;
  if (const auto* integer = value.AsIf<CRINT32Type>()) return integer->GetValue();
  if (const auto* text = value.AsIf<CRStringType>()) return ToUtf8(text->text());
  if (const auto* number = value.AsIf<CRFixedPtType>()) {
    if (number->GetDecimals() == 0) return number->GetRawValue();
    return number->GetValue().ToDouble();
  }
  if (const auto* date = value.AsIf<CRDateType>()) {
    // The engine counts months and days from zero: month 5 and day 0 become 6 and 1, the first of
    // June.
    return kit::Date{date->GetYear(), static_cast<int>(date->GetMonth() + 1),
                     static_cast<int>(date->GetDay() + 1)};
  }
  // Whatever gets this far is taken to be a shape, so a new value type needs its own case above.
  return ToKitShape(*value.As<CRShape32IType>().shape());
}

std::vector<kit::Row> ReadRows(CSMLLDatabaseI& table) {
  std::vector<uint32_t> fields(table.GetFieldCount());
  // Fields are requested as 0, 1, 2 and so on, so an index into the record set is also the table's
  // field index.
  std::iota(fields.begin(), fields.end(), 0);
  const auto blocks = table.CreateBlockSet(1);
  const auto browser = table.CreateBlockIdBrowser();

  std::vector<kit::Row> rows;
  while (const auto selected = browser->Next()) {
    const auto records = blocks->GetBlock(selected->GetBlockID())->OpenRecordSet(fields);
    for (uint32_t position = 0; position < records->GetRecordCount(); ++position) {
      const auto record = records->GetRecord(position);
      kit::Row& row = rows.emplace_back();
      for (const uint32_t field : fields) {
        const Counted<CRDataType> value = record->GetValue(field);
        // A missing value object is an error, unlike a value that is present and null, which
        // becomes kNull.
        if (!value) ThrowIMException(ErrorCode::kBadValue);
        row.push_back(ToKitValue(*value));
      }
    }
  }
  return rows;
}

}  // namespace jvx
