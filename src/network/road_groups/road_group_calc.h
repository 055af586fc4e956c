#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "base/counted.h"
#include "network/road_groups/road_class.h"
#include "query/condition/operator.h"
#include "tables/table.h"

namespace jvx {

// Sorts the records of an edge table into road classes. For one thread at a time.
class CRoadGroupCalc {
 public:
  // Compiles the filters against the fields of `table`, and keeps neither argument. With null for
  // `filters` every road is of RoadClass::kOther. Throws the plain CException for a filter that
  // cannot be used.
  CRoadGroupCalc(Counted<CCommonDatabaseI> table, const CRoadGroupFilterGetI* filters);

  // False when no road class has a filter: every road is then of RoadClass::kOther.
  bool HasGroups() const { return !filters_.empty(); }

  // The fields that the filters read. A record must hold just these, in this order.
  std::span<const std::u16string> GetFieldNames() const { return field_names_; }

  // The lowest class whose filter selects the record. Empty when the filters rest on a single text,
  // and the record does not give it.
  std::optional<RoadClass> GetGroupOfRecord(IM::CSTRecordI& record);

 private:
  struct Filter {
    RoadClass road_class;
    QueryOperator condition;
  };

  // Answers are remembered when there is one field, and the first record shows it to be a text.
  enum class Caching { kOff, kUndecided, kOn };

  RoadClass Classify(IM::CSTRecordI& record) const;

  std::vector<Filter> filters_;
  std::vector<std::u16string> field_names_;
  Caching caching_ = Caching::kOff;
  std::map<std::u16string, RoadClass, std::less<>> class_of_text_;
};

}  // namespace jvx
