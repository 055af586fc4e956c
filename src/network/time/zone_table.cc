/*
 * Loads the "timezones" table into memory in one pass and answers lookups from there. A zone's
 * index is its position in `zones_`, and `index_of_id_` leads from an id to that index, so the two
 * must grow together.
 */
#include "network/time/zone_table.h"

#include <limits>
#include <utility>

#include "base/checked.h"
#include "tables/collections.h"
#include "tables/scan.h"
#include "values/convert/conversions.h"

namespace jvx {
namespace {

// What an id that is NaN or out of range becomes.
constexpr int32_t kUnrepresentableId = std::numeric_limits<int32_t>::min();

double ReadNumber(IM::CSTRecordI& record, uint32_t index) {
  const CRDataType* value = record.BorrowValue(index);
  const auto number = value ? QHelperVisitors::CFloat64Visitor().Convert(*value) : std::nullopt;
  ThrowIMExceptionIfFalse(number.has_value());
  return *number;
}

std::u16string ReadName(IM::CSTRecordI& record, uint32_t index) {
  const CRDataType* value = record.BorrowValue(index);
  auto name = value ? QHelperVisitors::CStringVisitor().Convert(*value) : std::nullopt;
  ThrowNotSupportedIfFalse(name.has_value());
  return std::move(*name);
}

}  // namespace

Counted<CTimeZoneReader> CTimeZoneReader::Open(const CCommonDBNamedCollI& tables) {
  const Counted<CCommonDatabaseI> table = tables.Find(u"timezones");
  return table ? MakeCounted<CTimeZoneReader>(*table) : nullptr;
}

// The order of the handlers matters: the first lets kNotSupported, as ReadName throws it, pass
// unchanged before the second turns other failures into kCheckFailed.
CTimeZoneReader::CTimeZoneReader(CCommonDatabaseI& table) {
  try {
    LoadZoneTable(table);
  } catch (const CNotSupportedException&) {
    throw;
  } catch (const CException&) {
    ThrowIMException(ErrorCode::kCheckFailed);
  }
}

void CTimeZoneReader::LoadZoneTable(CCommonDatabaseI& table) {
  const std::optional<uint32_t> id_field = FindTableFieldByName(table, u"zone_id");
  const std::optional<uint32_t> shift_field = FindTableFieldByName(table, u"shift");
  const std::optional<uint32_t> name_field = FindTableFieldByName(table, u"MSTimeZone");
  ThrowIMExceptionIfFalse(id_field && shift_field);

  // The order here fixes the record indexes used below: 0 is the id, 1 the shift, 2 the name if
  // present.
  std::vector<uint32_t> fields = {*id_field, *shift_field};
  has_names_ = name_field.has_value();
  if (has_names_) fields.push_back(*name_field);

  ForEachRecord(table, fields, [&](IM::CSTRecordI& record) {
    // Fractions are dropped, so ids 5.2 and 5.9 both become 5 and the second is refused as a
    // duplicate. Two unrepresentable ids collide likewise.
    const auto id = TruncateToInteger<int32_t>(ReadNumber(record, 0)).value_or(kUnrepresentableId);
    Zone zone = {ReadNumber(record, 1), has_names_ ? ReadName(record, 2) : u""};
    // The count before push_back is the new zone's index: with two zones loaded, the third gets 2.
    const bool is_new = index_of_id_.emplace(id, GetZoneCount()).second;
    ThrowIMExceptionIfFalse(is_new);
    zones_.push_back(std::move(zone));
  });
}

std::optional<uint32_t> CTimeZoneReader::FindZoneIndex(int32_t zone_id) const {
  const auto entry = index_of_id_.find(zone_id);
  if (entry == index_of_id_.end()) return std::nullopt;
  return entry->second;
}

std::optional<double> CTimeZoneReader::GetShift(uint32_t zone) const {
  if (zone >= zones_.size()) return std::nullopt;
  return zones_[zone].shift;
}

std::optional<std::u16string_view> CTimeZoneReader::GetZoneName(uint32_t zone) const {
  if (zone >= zones_.size()) return std::nullopt;
  return zones_[zone].name;
}

}  // namespace jvx
