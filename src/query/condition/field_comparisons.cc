/*
 * Compares two fields of the same record, as numbers when both hold numbers and otherwise as
 * collated texts. MakeFieldComparison picks how the sides are read, and Create picks the relation,
 * building the composite ones from =, > and < through the logic operators. Bind has to give both
 * sides their positions before Test can read a value.
 */
#include <functional>

#include "base/text/compare.h"
#include "query/condition/comparisons.h"
#include "query/condition/logic.h"
#include "query/condition/operands.h"
#include "query/condition/wildcard.h"

namespace jvx {
namespace {

template <typename Operand>
struct Side {
  uint32_t id;
  uint32_t position = kUnboundPosition;
  // Each side owns its operand: a text is valid until the operand's next read, so with a shared
  // one the second side would overwrite the first.
  Operand operand = {};

  bool Bind(const CID2PosI& positions) {
    position = positions.Find(id).value_or(kUnboundPosition);
    return position != kUnboundPosition;
  }
  auto Read(IM::CSTRecordI& record) {
    const CRDataType* value = record.BorrowValue(position);
    return value ? operand.Read(*value) : std::nullopt;
  }
};

template <typename Operand, typename Relation>
class CQueryOperFldSmpl : public CQueryOperI {
 public:
  CQueryOperFldSmpl(uint32_t first, uint32_t second) : first_{first}, second_{second} {}

  bool Test(IM::CSTRecordI& record) override {
    const auto first = first_.Read(record);
    // A side that gives no value fails the relation. So =, > and < are false then, and >= and <=
    // as well, while <> is true as the negation of =.
    if (!first) return false;
    const auto second = second_.Read(record);
    return second && Relation()(*first, *second);
  }
  bool Bind(const CID2PosI& positions) override {
    return first_.Bind(positions) && second_.Bind(positions);
  }

 private:
  Side<Operand> first_;
  Side<Operand> second_;
};

struct CollatesEqualOrMatches {
  bool operator()(std::u16string_view value, std::u16string_view pattern) const {
    // Only the second side is a pattern, so swapping the fields can change the answer. The length
    // bound limits the pattern match alone; longer texts can still be equal by collation.
    if (CollateCompare(value, pattern) == 0) return true;
    return value.size() <= kMaxConditionTextUnits && pattern.size() <= kMaxConditionTextUnits &&
           MatchWildcardPatternEsc(value, pattern);
  }
};

template <typename Order>
struct Collates {
  bool operator()(std::u16string_view a, std::u16string_view b) const {
    return Order()(CollateCompare(a, b), 0);
  }
};

template <typename Operand, typename Equal, typename Greater, typename Less>
QueryOperator Create(QueryCode code, uint32_t first, uint32_t second) {
  const auto create = [=](QueryCode part) {
    return Create<Operand, Equal, Greater, Less>(part, first, second);
  };
  switch (code) {
    case QueryCode::kEqual:
      return MakeCounted<CQueryOperFldSmpl<Operand, Equal>>(first, second);
    case QueryCode::kGreater:
      return MakeCounted<CQueryOperFldSmpl<Operand, Greater>>(first, second);
    case QueryCode::kLess:
      return MakeCounted<CQueryOperFldSmpl<Operand, Less>>(first, second);
    case QueryCode::kNotEqual:
      return MakeNegation(create(QueryCode::kEqual));
    case QueryCode::kGreaterOrEqual:
      // The = part is tested first and a hit skips the other. Otherwise both values are read
      // again, since the parts do not share operands.
      return MakeLogicOperator(QueryCode::kOr, create(QueryCode::kEqual),
                               create(QueryCode::kGreater));
    case QueryCode::kLessOrEqual:
      return MakeLogicOperator(QueryCode::kOr, create(QueryCode::kEqual), create(QueryCode::kLess));
    default:
      return nullptr;
  }
}

}  // namespace

QueryOperator MakeFieldComparison(QueryCode code, ComparedField first, ComparedField second) {
  if (first.query_class == QueryClass::kNumber && second.query_class == QueryClass::kNumber) {
    return Create<NumberOperand, std::equal_to<>, std::greater<>, std::less<>>(code, first.id,
                                                                               second.id);
  }
  return Create<ValueTextOperand, CollatesEqualOrMatches, Collates<std::greater<>>,
                Collates<std::less<>>>(code, first.id, second.id);
}

}  // namespace jvx
