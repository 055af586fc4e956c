/*
 * Turns values, records and whole tables into text, and browsers into lists of numbers, for tests
 * to compare. ShowRecords goes through the blocks in order and hands each record to ShowRecord,
 * which joins the texts that ShowValue gives, so one format holds throughout.
 */
#include "tables/table_contents.h"

#include <gtest/gtest.h>

#include <sstream>

#include "base/text/named_converter.h"
#include "values/convert/conversions.h"
#include "values/shape_builders.h"

namespace jvx {
namespace {

// Month and day are counted from zero in the value: month 2 and day 14 show as 3-15.
std::ostream& operator<<(std::ostream& out, const DateValue& date) {
  return out << date.year << '-' << date.month + 1 << '-' << date.day + 1;
}

std::ostream& operator<<(std::ostream& out, const CShapeF64I& shape) {
  for (const std::vector<PointF64>& part : PartsOf(shape)) {
    char lead = '(';
    // The exchange yields '(' before the first point and ',' before each later one, as in "(0 0,3
    // 4)".
    for (const PointF64& point : part) out << std::exchange(lead, ',') << point.x << ' ' << point.y;
    out << ')';
  }
  return out;
}

}  // namespace

std::string ShowValue(const CRDataType* value) {
  if (!value) return "none";
  if (value->IsNull()) return "null";
  std::ostringstream out;
  // The default of 6 digits would show 123456.7 as 123457, while 15 still hide the rounding noise
  // of a sum such as 0.1 + 0.2.
  out.precision(15);
  if (const auto* text = value->AsIf<CRStringType>()) {
    out << CStlocConv("utf-8").FromUChars(text->text());
  } else if (const auto* date = value->AsIf<CRDateType>()) {
    out << date->GetValue();
  } else if (const auto* time = value->AsIf<CRTimeType>()) {
    // The milliseconds include the whole seconds: 59000 shows as 59 and 5500 as 5.5. Nothing is
    // padded with zeros.
    out << time->GetValue().date << ' ' << time->GetHour() << ':' << time->GetMinute() << ':'
        << time->GetMilliseconds() / 1000.0;
  } else if (const auto* shape = value->AsIf<CRShapeF64IType>()) {
    out << *shape->shape();
  } else {
    out << CFloat64Conv().Convert(*value).value();
  }
  return out.str();
}

std::string ShowRecord(IM::CSTRecordI& record) {
  std::string text;
  for (uint32_t i = 0; i < record.FieldCount(); ++i) {
    text += (i > 0 ? "|" : "") + ShowValue(record.GetValue(i).get());
  }
  return text;
}

std::vector<std::string> ShowRecords(CCommonDatabaseI& table, const std::vector<uint32_t>& fields) {
  std::vector<std::string> records;
  for (uint32_t number = 0; number < table.GetBlockCount(); ++number) {
    // The fields must exist in the table, since a refused request gives no block to read.
    const Counted<CCommonDatabaseBlockI> block = table.GetBlock(number, fields);
    for (uint32_t i = 0; i < block->GetRecordCount(); ++i) {
      records.push_back(ShowRecord(*block->BorrowRecord(i)));
    }
  }
  return records;
}

std::vector<uint32_t> BlocksOf(const Counted<CCommonBlockIDBrowserI>& browser) {
  std::vector<uint32_t> blocks;
  for (browser->Reset(); !browser->IsEnd();) blocks.push_back(browser->Next().value());
  // One step past the end has to give nothing.
  EXPECT_FALSE(browser->Next());
  return blocks;
}

std::vector<uint32_t> RowsOf(CCommonDatabaseI& table,
                             const Counted<CCommonRecordIDBrowserI>& browser) {
  std::vector<uint32_t> rows;
  for (browser->Reset(); !browser->IsEnd();) {
    // The browser names a block and a position in it. The id made from them leads to the row: in a
    // MemoryTable with blocks of 2, position 0 of block 1 is id 2 and row 2.
    const uint32_t id = table.GetIDCracker().MakeID(browser->Next().value()).value();
    rows.push_back(table.GetDirectAccess().GetPositionOfID(id).value());
  }
  EXPECT_FALSE(browser->Next());
  return rows;
}

}  // namespace jvx
