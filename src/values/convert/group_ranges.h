#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "base/counted.h"
#include "base/string_set.h"
#include "values/convert/conversions.h"

namespace jvx::QHelperVisitors {

// Finds the first group that holds a text, an integer or a double; Convert gives its number.
//
// Definition i describes group i, as single values and ranges: "10..19,25". Texts are compared
// without case. A last definition "*" takes whatever is left. The definitions are read once, for
// the kind of the first value, and values of other kinds then belong to no group.
class CGroupRangeVisitor final : public ValueConversion<std::optional<uint32_t>> {
 public:
  explicit CGroupRangeVisitor(Counted<CStringSetI> definitions)
      : definitions_(std::move(definitions)) {}

 private:
  template <typename Bound>
  struct Range {
    Bound low;
    Bound high;
    uint32_t group;
  };
  template <typename Bound>
  using Ranges = std::vector<Range<Bound>>;

  void VisitString(const CRStringType& value) override;
  void VisitUINT32(const CRUINT32Type& value) override;
  void VisitINT32(const CRINT32Type& value) override;
  void VisitFLOAT64(const CRFLOAT64Type& value) override;

  template <typename Bound>
  bool BuildRanges();
  template <typename Bound, typename Value>
  void FindGroup(std::optional<Value> value);

  Counted<CStringSetI> definitions_;
  std::variant<std::monostate, Ranges<std::u16string>, Ranges<uint32_t>, Ranges<int32_t>,
               Ranges<double>>
      ranges_;
  std::optional<uint32_t> default_group_;
};

}  // namespace jvx::QHelperVisitors
