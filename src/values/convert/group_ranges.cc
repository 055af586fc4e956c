/*
 * Finds the group of a value from textual definitions such as "1..5,9", where a group's number is
 * the position of its definition. The first visit parses the definitions into ranges of that
 * value's type, and later visits search the same ranges. A visitor therefore serves one type of
 * value: after a first int32, a double finds no ranges of its type and gets no result.
 */
#include "values/convert/group_ranges.h"

#include <algorithm>
#include <concepts>
#include <limits>

#include "base/text/compare.h"
#include "base/text/number_text.h"
#include "base/text/tokens.h"

namespace jvx::QHelperVisitors {
namespace {

// Stands for the default group only as the last definition; anywhere earlier it is parsed as an
// ordinary item.
constexpr std::u16string_view kDefaultGroup = u"*";
constexpr std::u16string_view kRangeMark = u"..";

template <typename Bound>
Bound ParseBound(std::u16string_view text) {
  if constexpr (std::integral<Bound>) {
    // A bound past the range means "no limit". A negative unsigned one wraps, as in strtoul.
    return static_cast<Bound>(std::clamp<int64_t>(TextToInt64Clamped(text),
                                                  std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<Bound>::max()));
  } else if constexpr (std::floating_point<Bound>) {
    return ParseDoubleAnySeparator(text);
  } else {
    return Bound(text);
  }
}

template <typename Number>
bool IsInRange(Number value, Number low, Number high) {
  // Both ends belong to the range, so with "10..20" before "20..30" the value 20 goes to the
  // first.
  return low <= value && value <= high;
}

bool IsInRange(std::u16string_view value, std::u16string_view low, std::u16string_view high) {
  const int order = CompareNoCase(value, low);
  return order == 0 || (order > 0 && CompareNoCase(value, high) <= 0);
}

}  // namespace

// False when a definition is missing; the ranges before it stay.
template <typename Bound>
bool CGroupRangeVisitor::BuildRanges() {
  // Emplacing first takes the variant out of its monostate, so the definitions are parsed once
  // even when one is missing.
  auto& ranges = ranges_.emplace<Ranges<Bound>>();
  const uint32_t count = definitions_ ? definitions_->GetCount() : 0;
  for (uint32_t group = 0; group < count; ++group) {
    std::optional<std::u16string_view> definition = definitions_->GetAt(group);
    if (!definition) return false;
    if (group + 1 == count && *definition == kDefaultGroup) {
      default_group_ = group;
      break;
    }
    while (const auto item = TokenizeNext(*definition, u",")) {
      const size_t mark = item->find(kRangeMark);
      // An item without the mark is both bounds: "1..5,9" gives the ranges 1 to 5 and 9 to 9, both
      // with the same group number.
      const auto high = mark == item->npos ? *item : item->substr(mark + kRangeMark.size());
      ranges.push_back({ParseBound<Bound>(item->substr(0, mark)), ParseBound<Bound>(high), group});
    }
  }
  return true;
}

template <typename Bound, typename Value>
void CGroupRangeVisitor::FindGroup(std::optional<Value> value) {
  if (std::holds_alternative<std::monostate>(ranges_) && !BuildRanges<Bound>()) return;
  const auto* ranges = std::get_if<Ranges<Bound>>(&ranges_);
  if (!ranges || !value) return;
  // The first match in definition order wins: with "1..5" as group 0 and "3..9" as group 1, 4
  // gives 0.
  const auto match = std::ranges::find_if(
      *ranges, [&](const Range<Bound>& range) { return IsInRange(*value, range.low, range.high); });
  result_ = match != ranges->end() ? match->group : default_group_;
}

void CGroupRangeVisitor::VisitString(const CRStringType& value) {
  // A null string has no text and so gets no group, not even the default one. The numeric visits
  // pass on the stored number without asking whether it is null.
  FindGroup<std::u16string>(value.GetText());
}

void CGroupRangeVisitor::VisitUINT32(const CRUINT32Type& value) {
  FindGroup<uint32_t>(std::optional(value.GetValue()));
}

void CGroupRangeVisitor::VisitINT32(const CRINT32Type& value) {
  FindGroup<int32_t>(std::optional(value.GetValue()));
}

void CGroupRangeVisitor::VisitFLOAT64(const CRFLOAT64Type& value) {
  FindGroup<double>(std::optional(value.GetValue()));
}

}  // namespace jvx::QHelperVisitors
