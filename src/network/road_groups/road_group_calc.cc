/*
 * Turns the condition texts of the road classes into bound operators and runs them on records. The
 * constructor fixes two orders that the rest relies on: the filters stand in ascending class
 * order, so the first match is the lowest class, and the field names give the column order that a
 * record must have. GetGroupOfRecord puts a map from text to class in front of Classify when the
 * filters read a single text field.
 */
#include "network/road_groups/road_group_calc.h"

#include <utility>

#include "base/exception.h"
#include "query/condition/parser.h"
#include "query/condition/tree_builder.h"
#include "tables/query_fields.h"

namespace jvx {
namespace {

constexpr RoadClass kFilteredClasses[] = {RoadClass::kRamp, RoadClass::kFerry, RoadClass::kHighway,
                                          RoadClass::kRoundabout, RoadClass::kMajorRoad};

// Adds the fields that the filter reads to `positions`.
QueryOperator CompileFilter(std::u16string_view text, const CQFieldsI& fields,
                            CID2PosImpl& positions) {
  // All filters share `positions`, so one record layout serves them all. The fields are collected
  // before Bind, which is given those positions.
  const std::optional<CQueryInfoImpl> parsed = ParseQueryText(text, fields);
  ThrowExceptionIfFalse(parsed.has_value());
  parsed->CollectFields(positions);
  QueryOperator condition = BuildQueryOperTree(*parsed, fields);
  ThrowExceptionIfFalse(condition && condition->Bind(positions));
  return condition;
}

}  // namespace

CRoadGroupCalc::CRoadGroupCalc(Counted<CCommonDatabaseI> table,
                               const CRoadGroupFilterGetI* filters) {
  if (!filters) return;
  const CCommonDbQFields fields(std::move(table));
  CID2PosImpl positions;
  for (const RoadClass road_class : kFilteredClasses) {
    if (const auto text = filters->GetFilter(road_class)) {
      filters_.push_back({road_class, CompileFilter(*text, fields, positions)});
    }
  }

  for (const uint32_t id : positions.ids()) {
    const std::optional<uint32_t> index = fields.FindFieldById(id);
    std::optional<std::u16string> name = index ? fields.FieldName(*index) : std::nullopt;
    ThrowExceptionIfFalse(name.has_value());
    field_names_.push_back(std::move(*name));
  }
  // With one field, equal texts get equal answers, so a text can serve as the key. With two fields
  // the same text could lead to different classes.
  if (field_names_.size() == 1) caching_ = Caching::kUndecided;
}

std::optional<RoadClass> CRoadGroupCalc::GetGroupOfRecord(IM::CSTRecordI& record) {
  if (caching_ == Caching::kOff) return Classify(record);

  const CRDataType* value = record.BorrowValue(0);
  if (!value) return std::nullopt;
  const auto* string = value->AsIf<CRStringType>();
  // The type decides, not the content: a null string still turns caching on, though it is
  // classified afresh below. A missing value has returned above and leaves the choice to a later
  // record.
  if (caching_ == Caching::kUndecided) caching_ = string ? Caching::kOn : Caching::kOff;
  if (!string || string->IsNull()) return Classify(record);

  if (const auto known = class_of_text_.find(string->text()); known != class_of_text_.end()) {
    return known->second;
  }
  std::u16string text(string->text());  // the filters read the value again
  const RoadClass road_class = Classify(record);
  class_of_text_.emplace(std::move(text), road_class);
  return road_class;
}

RoadClass CRoadGroupCalc::Classify(IM::CSTRecordI& record) const {
  for (const Filter& filter : filters_) {
    if (filter.condition->Test(record)) return filter.road_class;
  }
  return RoadClass::kOther;
}

}  // namespace jvx
