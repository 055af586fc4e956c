/*
 * Serves record ids as an index whose keys are the ids themselves, answering from the table's id
 * cracker and record counts. Equality checks each id for a record of its own, while the other
 * comparisons are merged into a single range of ids. Values are compared as doubles, so fractions,
 * negative numbers and numbers beyond the last id need no separate paths.
 */
#include "query/index/object_id_index.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include "base/checked.h"
#include "formula/language/load_value.h"
#include "query/browse/basic_browsers.h"
#include "query/browse/id_list_browser.h"
#include "query/browse/range_browser.h"
#include "query/where/query_params.h"
#include "storage/table_services.h"

namespace jvx {
namespace {

using QFormulaParser::CDT2Token;
using QFormulaParser::COperandValue;

// A double holds every id exactly, and the bounds beyond them well enough. Empty for a null, for
// NaN and for what is no number.
std::optional<double> NumberOf(const CRDataType& value) {
  const COperandValue number = CDT2Token::Convert(value);
  if (number.null || !number.IsNumber() || std::isnan(number.GetAsReal())) return std::nullopt;
  return number.GetAsReal();
}

// The ids from `from` to `to`, both included.
struct IdBounds {
  // Starts out as the empty range, so that the first min and max in FindRange simply take over the
  // other bounds, and a range that meets no number stays empty.
  double from = std::numeric_limits<double>::infinity();
  double to = -std::numeric_limits<double>::infinity();
};

// Turns a comparison into whole ids: greater than 7 or than 7.5 both start at 8, while less than 7
// ends at 6 and less than 7.5 at 7. The default serves kLessOrEqual, as FindByClause sends kEqual
// elsewhere.
IdBounds BoundsOf(ClauseKind kind, double value, double last_id) {
  switch (kind) {
    case ClauseKind::kGreater:
      return {std::floor(value) + 1, last_id};
    case ClauseKind::kGreaterOrEqual:
      return {std::ceil(value), last_id};
    case ClauseKind::kLess:
      return {0, std::ceil(value) - 1};
    default:
      return {0, std::floor(value)};
  }
}

}  // namespace

Counted<CSMBlockIDBrowserI> CSMOIDIdxImpl::Find(uint64_t key) {
  const auto id = static_cast<uint32_t>(key);
  return HasRecord(id) ? BrowseRecordIds({id}, table_.id_cracker()) : nullptr;
}

Counted<CIndObjIDBrowserI> CSMOIDIdxImpl::CalcKeysForValue(const CRDataType& value) {
  if (value.GetType() != ValueKind::kUInt32 && value.GetType() != ValueKind::kInt32) return nullptr;
  return MakeCounted<CIndObjIDBrowserImpl>(
      static_cast<uint32_t>(CDT2Token::Convert(value).integer));
}

std::optional<Selection> CSMOIDIdxImpl::FindByClause(ClauseKind kind, ClauseValues values) {
  // A null browser means that the index cannot tell. A comparison that matches nothing must
  // therefore yield a browser without records instead.
  Counted<CSMBlockIDBrowserI> found =
      kind == ClauseKind::kEqual ? FindEqual(values) : FindRange(kind, values);
  if (!found) return std::nullopt;
  return Selection{std::move(found), true};
}

std::optional<std::u16string_view> CSMOIDIdxImpl::GetInputName(uint32_t input) const {
  return input == 0 ? std::optional(GetKeyFormula()) : std::nullopt;
}

Counted<CIndObjIDBrowserI> CSMOIDIdxImpl::CalcKeys(const CSMQueryParamsI& params) {
  const Counted<CRDataType> value = params.GetValue(GetKeyFormula());
  const std::optional<double> number = value ? NumberOf(*value) : std::nullopt;
  if (!number || *number < 0) return nullptr;
  const std::optional<uint32_t> id = TruncateToInteger<uint32_t>(*number);
  if (!id) return nullptr;
  // As in an equality, a number with a fraction is the id of no record.
  auto keys = MakeCounted<CIndObjIDBrowserImpl>();
  if (*id == *number) keys->AddKey(*id);
  return keys;
}

// An id counts only if its position lies below the record count of its block. A block without a
// count is taken to hold 0 records, which rejects every position.
bool CSMOIDIdxImpl::HasRecord(uint32_t id) const {
  const std::optional<RecordPosition> record = table_.id_cracker().Split(id);
  return record &&
         record->position < table_.direct_access().GetBlockRecordCount(record->block).value_or(0);
}

Counted<CSMBlockIDBrowserI> CSMOIDIdxImpl::FindEqual(ClauseValues values) const {
  std::vector<uint32_t> ids;
  for (const CRDataType* value : values) {
    // One value that is no number makes the whole answer unknown, even if ids were already found
    // for others.
    if (!CDT2Token::Convert(*value).IsNumber()) return nullptr;
    // A null or NaN becomes -1, which equals no unsigned id and so adds nothing. In the test
    // below, 12.5 truncates to 12, differs from it and is dropped too.
    const double number = NumberOf(*value).value_or(-1);
    const std::optional<uint32_t> id = TruncateToInteger<uint32_t>(number);
    if (id && *id == number && HasRecord(*id)) ids.push_back(*id);
  }
  return BrowseRecordIds(std::move(ids), table_.id_cracker());
}

Counted<CSMBlockIDBrowserI> CSMOIDIdxImpl::FindRange(ClauseKind kind, ClauseValues values) const {
  CSMDirectAccessI& records = table_.direct_access();
  const uint32_t count = records.GetTotalRecordCount();
  // In an empty table -1 puts the upper bound below 0, so each range comes out empty. It also
  // keeps `count - 1` from wrapping.
  const double last_id = count == 0 ? -1.0 : *records.RecordNumberToId(count - 1);

  // All values share one kind, so their ranges share an end and the widest one is their union:
  // with last id 20, greater than 5 or greater than 9 gives 6 to 20.
  IdBounds widest;
  for (const CRDataType* value : values) {
    const std::optional<double> number = NumberOf(*value);
    if (!number) continue;
    const IdBounds bounds = BoundsOf(kind, *number, last_id);
    widest = {std::min(widest.from, bounds.from), std::max(widest.to, bounds.to)};
  }
  // The clamping must come before the casts below, since the bounds can be negative, infinite or
  // too large for 32 bits.
  const double from = std::max(widest.from, 0.0);
  const double to = std::min(widest.to, last_id);
  if (from > to) return MakeCounted<CSMBlockIDBrowserNULL>();

  // Every id up to the last one splits.
  CSMIDCrackerI& cracker = table_.id_cracker();
  // The browser gets the records on the count of the table's owner, so it can outlive this index.
  return MakeCounted<CSMBlockIDBrowserRange>(table_.owner().Share(&records),
                                             *cracker.Split(static_cast<uint32_t>(from)),
                                             *cracker.Split(static_cast<uint32_t>(to)));
}

}  // namespace jvx
