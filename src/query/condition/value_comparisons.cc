/*
 * Turns one comparison of a condition, given as a code, a field and a constant's text, into an
 * operator that tests records. MakeValueComparison picks the comparisons by the class of the
 * field, and these build one generic operator from an operand, which reads values and constants,
 * and a relation. Only =, > and < are built directly for ordered fields; the others are negations
 * or combinations of them. A constant that does not read gives a null operator. Bind must succeed
 * before Test, since it supplies the position that Test reads from.
 */
#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

#include "base/text/compare.h"
#include "base/text/tokens.h"
#include "query/condition/comparisons.h"
#include "query/condition/logic.h"
#include "query/condition/operands.h"
#include "query/condition/wildcard.h"

namespace jvx {
namespace {

using Text = std::u16string_view;

// True when the field's value stands in `Relation` to one of the constants.
template <typename Operand, typename Relation>
class CQueryOperSmpl : public CQueryOperI {
 public:
  static QueryOperator Make(uint32_t id, Text constant) { return MakeOneOf(id, {&constant, 1}); }

  // Constants are read once, here, so that testing a record reads only its value. One constant
  // that does not read fails the whole operator. With no constants the operator holds for no
  // record, as any_of over an empty range is false.
  static QueryOperator MakeOneOf(uint32_t id, std::span<const Text> constants) {
    const auto comparison = MakeCounted<CQueryOperSmpl>(id);
    for (const Text text : constants) {
      auto constant = Operand::ReadConstant(text);
      if (!constant) return nullptr;
      comparison->constants_.push_back(std::move(*constant));
    }
    return comparison;
  }

  explicit CQueryOperSmpl(uint32_t id) : id_(id) {}

  // A null stored value, or one that the operand cannot read, fails the test whatever the relation
  // is. Even the relation IsEmpty does not hold for a null value.
  bool Test(IM::CSTRecordI& record) override {
    const CRDataType* stored = record.BorrowValue(position_);
    if (!stored) return false;
    const auto value = operand_.Read(*stored);
    return value && std::ranges::any_of(constants_, [&](const auto& constant) {
             return Relation()(*value, constant);
           });
  }

  // Each call replaces the previous position. A field that is not among the positions leaves the
  // operator unbound and returns false.
  bool Bind(const CID2PosI& positions) override {
    position_ = positions.Find(id_).value_or(kUnboundPosition);
    return position_ != kUnboundPosition;
  }

 private:
  uint32_t id_;
  uint32_t position_ = kUnboundPosition;
  Operand operand_;
  std::vector<typename Operand::Constant> constants_;
};

// Makes a plain function into a type, because CQueryOperSmpl takes its relation as a type and
// constructs it anew for each comparison.
template <bool (*kHolds)(Text value, Text constant)>
struct TextRelation {
  bool operator()(Text value, Text constant) const { return kHolds(value, constant); }
};

// The constant is first compared as it stands, so that a value which itself contains * or ? equals
// the same text. The equality ignores case, whereas the pattern match compares units exactly as
// they are passed in.
bool Matches(Text value, Text constant) {
  const auto is_wildcard = [](char16_t unit) { return unit == u'*' || unit == u'?'; };
  return EqualsNoCase(value, constant) ||
         (std::ranges::any_of(constant, is_wildcard) && MatchWildcardPatternEsc(value, constant));
}
bool Follows(Text value, Text constant) { return CompareNoCase(value, constant) > 0; }
bool Begins(Text value, Text constant) {
  // substr stops at the end of the value, so a value shorter than the constant is compared whole
  // and fails: Main does not begin with Main St.
  return EqualsNoCase(value.substr(0, constant.size()), constant);
}
bool Contains(Text value, Text constant) { return value.find(constant) != value.npos; }
bool ContainsWord(Text value, Text constant) {
  // The words are taken off the front of the local view, which leaves the caller's view as it was.
  while (const auto word = TokenizeNext(value, u" -:;,.#")) {
    if (EqualsNoCase(*word, constant)) return true;
  }
  return false;
}
// The constant is ignored, yet the operator must have one, since without constants the relation
// would not be called at all. That is why the callers pass an empty text.
bool IsEmpty(Text value, Text) { return value.empty(); }

using CQueryOperBegin = CQueryOperSmpl<StringOperand, TextRelation<Begins>>;
using CQueryOperCont = CQueryOperSmpl<ValueTextOperand, TextRelation<Contains>>;
using CQueryOperContWrd = CQueryOperSmpl<StringOperand, TextRelation<ContainsWord>>;
using CQueryOperEmpty = CQueryOperSmpl<StringOperand, TextRelation<IsEmpty>>;

struct RangeText {
  Text lower;
  Text upper;
};

// The separator must occur exactly once. The length limit holds for the whole text, both limits
// and separator together, and either limit may be empty after trimming.
std::optional<RangeText> SplitRangeText(Text text) {
  const size_t separator = text.find(kRangeSeparator);
  if (text.size() > kMaxConditionTextUnits || separator == text.npos) return std::nullopt;
  const Text upper = text.substr(separator + kRangeSeparator.size());
  if (upper.find(kRangeSeparator) != upper.npos) return std::nullopt;
  return RangeText{Trim(text.substr(0, separator)), Trim(upper)};
}

// The comparisons that one kind of field derives from its =, > and <.
template <typename Operand, typename Equal, typename Greater, typename Less>
class Family {
 public:
  static QueryOperator Create(QueryCode code, uint32_t id, Text value) {
    switch (code) {
      case QueryCode::kEqual:
        // Only strings have this limit. It covers inequality too, because that case comes back
        // through this one, but not the cases for > and <.
        if (kOfStrings && value.size() > kMaxConditionTextUnits) return nullptr;
        return E::Make(id, value);
      case QueryCode::kNotEqual:
        return MakeNegation(Create(QueryCode::kEqual, id, value));
      case QueryCode::kGreater:
        return G::Make(id, value);
      case QueryCode::kGreaterOrEqual:
        // At least is the negation of less: for the constant 5, the value 5 is not below 5 and so
        // passes, while 4 fails.
        return MakeNegation(L::Make(id, value));
      case QueryCode::kLess:
        return L::Make(id, value);
      case QueryCode::kLessOrEqual:
        return MakeNegation(G::Make(id, value));
      case QueryCode::kBetween:
        return CreateRange(id, value);
      case QueryCode::kNotBetween:
        return MakeNegation(CreateRange(id, value));
      case QueryCode::kIn:
        return CreateOneOf(id, value);
      default:
        return nullptr;
    }
  }

 private:
  using E = CQueryOperSmpl<Operand, Equal>;
  using G = CQueryOperSmpl<Operand, Greater>;
  using L = CQueryOperSmpl<Operand, Less>;
  static constexpr bool kOfStrings = std::is_same_v<Operand, StringOperand>;

  // Both limits belong to the range. From 3 to 7 becomes NOT (< 3) AND NOT (> 7), which accepts 3
  // and 7. The limits are not put in order, so from 7 to 3 accepts no number.
  static QueryOperator CreateRange(uint32_t id, Text value) {
    const std::optional<RangeText> range = SplitRangeText(value);
    if (!range) return nullptr;
    return MakeLogicOperator(QueryCode::kAnd, Create(QueryCode::kGreaterOrEqual, id, range->lower),
                             Create(QueryCode::kLessOrEqual, id, range->upper));
  }

  static QueryOperator CreateOneOf(uint32_t id, Text list) {
    if (list.size() > kMaxConditionTextUnits) return nullptr;
    std::vector<Text> members;
    while (const auto piece = TokenizeNext(list, kListSeparator)) {
      members.push_back(Trim(*piece));
      // An empty member is a text that a string can equal, but no number or date, so there it
      // fails the whole list.
      if (!kOfStrings && members.back().empty()) return nullptr;
    }
    return E::MakeOneOf(id, members);
  }
};

using StringFamily =
    Family<StringOperand, TextRelation<Matches>, TextRelation<Follows>, LessNoCase>;
using NumberFamily = Family<NumberOperand, std::equal_to<>, std::greater<>, std::less<>>;
using DateFamily = Family<DateOperand, std::equal_to<>, std::greater<>, std::less<>>;

// Handles the codes that only text fields have and leaves the rest to the family, which answers
// null for a code it does not know.
QueryOperator MakeStringComparison(QueryCode code, uint32_t id, Text value) {
  switch (code) {
    case QueryCode::kBegin:
      return CQueryOperBegin::Make(id, value);
    case QueryCode::kContainWord:
      return CQueryOperContWrd::Make(id, value);
    case QueryCode::kNotContain:
      return MakeNegation(CQueryOperCont::Make(id, value));
    case QueryCode::kIsEmpty:
      return CQueryOperEmpty::Make(id, {});
    case QueryCode::kNotEmpty:
      return MakeNegation(CQueryOperEmpty::Make(id, {}));
    default:
      return StringFamily::Create(code, id, value);
  }
}

}  // namespace

QueryOperator MakeValueComparison(QueryCode code, ComparedField field, std::u16string_view value) {
  // Comes before the choice by class, so this comparison works on a field of any class. Its
  // negation is known to text fields only; a number or date field gets null for it.
  if (code == QueryCode::kContain) return CQueryOperCont::Make(field.id, value);
  switch (field.query_class) {
    case QueryClass::kText:
      return MakeStringComparison(code, field.id, value);
    case QueryClass::kNumber:
      return NumberFamily::Create(code, field.id, value);
    case QueryClass::kDate:
      return DateFamily::Create(code, field.id, value);
    default:
      return nullptr;
  }
}

}  // namespace jvx
