/*
 * Combines the tests of subtrees into AND, OR, their forms with a negated right side, and NOT. The
 * two Make functions refuse empty operands, which lets Test and Bind follow their operands
 * unchecked. Binding passes down the tree and stops at the first failure, so after a false Bind
 * some leaves may not have been reached.
 */
#include "query/condition/logic.h"

#include <utility>

namespace jvx {
namespace {

class CQueryOperNOT : public CQueryOperI {
 public:
  explicit CQueryOperNOT(QueryOperator operand) : operand_(std::move(operand)) {}

  // An operand that is false for lack of a value becomes true here.
  bool Test(IM::CSTRecordI& record) override { return !operand_->Test(record); }
  bool Bind(const CID2PosI& positions) override { return operand_->Bind(positions); }

 private:
  QueryOperator operand_;
};

// A left side that answers `kDecisive` settles the result.
template <bool kDecisive, bool kNegatesRight>
class Junction : public CQueryOperI {
 public:
  Junction(QueryOperator left, QueryOperator right)
      : left_(std::move(left)), right_(std::move(right)) {}

  bool Test(IM::CSTRecordI& record) override {
    // With `kDecisive` false, a false left side is the answer, as AND needs, and a true one leaves
    // it to the right. For OR NOT, left false and right true gives true != true, so false.
    return left_->Test(record) == kDecisive ? kDecisive : right_->Test(record) != kNegatesRight;
  }
  bool Bind(const CID2PosI& positions) override {
    return left_->Bind(positions) && right_->Bind(positions);
  }

 private:
  QueryOperator left_;
  QueryOperator right_;
};

using CQueryOperAND = Junction<false, false>;
using CQueryOperOR = Junction<true, false>;
using CQueryOperAND_NOT = Junction<false, true>;
using CQueryOperOR_NOT = Junction<true, true>;

}  // namespace

QueryOperator MakeLogicOperator(QueryCode code, QueryOperator left, QueryOperator right) {
  if (!left || !right) return nullptr;
  switch (code) {
    case QueryCode::kAnd:
      return MakeCounted<CQueryOperAND>(left, right);
    case QueryCode::kOr:
      return MakeCounted<CQueryOperOR>(left, right);
    case QueryCode::kAndNot:
      return MakeCounted<CQueryOperAND_NOT>(left, right);
    case QueryCode::kOrNot:
      return MakeCounted<CQueryOperOR_NOT>(left, right);
    default:
      return nullptr;
  }
}

QueryOperator MakeNegation(QueryOperator operand) {
  if (!operand) return nullptr;
  return MakeCounted<CQueryOperNOT>(std::move(operand));
}

}  // namespace jvx
