/*
 * Turns a formula's text into nodes in postfix order and runs them for one record at a time on a
 * shared stack. CollectFields must come before BindFields, as the first picks the cache key and
 * the second finds its position. GetValue, CopyValue and BorrowValue then share one path, through
 * the cache to Compute. They differ in who holds the result: a borrowed one may live in the
 * record, a node, the cache or a converted_ member, and later calls can overwrite it.
 */
#include "tables/formula_fields/formula_parser.h"

#include <type_traits>
#include <utility>

#include "tables/formula_fields/postfix.h"
#include "tables/formula_fields/value_to_double.h"

namespace jvx {

using QFormulaParser::Evaluator;

Counted<CFormulaParser> CFormulaParser::ParseFormula(const QFormulaParser::FormulaScope& scope,
                                                     FormulaMode mode, std::u16string_view formula,
                                                     QFormulaParser::CEvaluatorFactoryI& chain) {
  if (mode != FormulaMode::kString && mode != FormulaMode::kFloat &&
      mode != FormulaMode::kBoolean) {
    return nullptr;
  }
  const auto postfix = QFormulaParser::BuildFormulaTokens(formula);
  if (!postfix) return nullptr;

  std::vector<Evaluator> nodes;
  // One node may cover several entries, so the chain's count says how far to move on. It must be
  // from 1 to rest.size(), or the loop would not end or would leave the entries.
  for (std::span<const std::u16string> rest = *postfix; !rest.empty();) {
    QFormulaParser::BoundEntries bound = chain.TryCreate(scope, rest);
    if (!bound.node) return nullptr;
    nodes.push_back(std::move(bound.node));
    rest = rest.subspan(bound.count);
  }
  return MakeCounted<CFormulaParser>(std::move(nodes), mode == FormulaMode::kString);
}

CFormulaParser::CFormulaParser(std::vector<Evaluator> nodes, bool gives_text)
    : nodes_(std::move(nodes)), gives_text_(gives_text) {}

Counted<CDFieldType> CFormulaParser::GetFieldType() const {
  return gives_text_ ? CStringFFact{}.CreateField() : CFLOAT64FFact{}.CreateField();
}

void CFormulaParser::CollectFields(QFormulaParser::CBindFieldsImpl& fields) {
  for (const Evaluator& node : nodes_) node->CollectFields(fields);
  // This waits for the loop, since ChooseKey counts the fields and keeps the cache on for exactly
  // one.
  cache_.ChooseKey(fields);
}

void CFormulaParser::BindFields(const CID2PosI& positions) {
  const uint64_t stamp = positions.GetStamp();
  // An equal stamp means that these positions are bound already. The stamp starts out empty, so
  // the first call binds.
  if (bound_stamp_ == stamp) return;
  for (const Evaluator& node : nodes_) node->BindFields(positions);
  cache_.BindKey(positions);
  bound_stamp_ = stamp;
}

namespace {

// The result as a holder of the field's own kind: a text of a fixed length becomes a plain text.
template <typename Holder>
Holder& CopyInto(Holder& holder, const CRDataType& value) {
  // The casts hold because Compute has already brought the result to the kind that gives_text_
  // asks for.
  if constexpr (std::is_same_v<Holder, CStringTypeImpl>) {
    holder.SetText(value.As<CRStringType>().text());
  } else {
    holder.SetValue(value.As<CRFLOAT64Type>().GetValue());
  }
  if (value.IsNull()) holder.SetNull();
  return holder;
}

}  // namespace

Counted<CRDataType> CFormulaParser::GetValue(IM::CSTRecordI& record) {
  const CRDataType* value = BorrowValue(record);
  if (!value) return nullptr;
  if (gives_text_) {
    Counted<CStringTypeImpl> text = counted_texts_.Acquire();
    CopyInto(*text, *value);
    return text;
  }
  Counted<CFLOAT64TypeImpl> number = counted_numbers_.Acquire();
  CopyInto(*number, *value);
  return number;
}

const CRDataType* CFormulaParser::CopyValue(IM::CSTRecordI& record, ComputedValue& slot) {
  slot.held.Reset();
  const CRDataType* value = BorrowValue(record);
  if (!value) return nullptr;
  if (gives_text_) return &CopyInto(slot.text, *value);
  return &CopyInto(slot.number, *value);
}

std::optional<uint32_t> CFormulaParser::GetPlainFieldId() const {
  // CopyPlainValue fills only the slot's number, so a text formula does not qualify.
  if (gives_text_ || nodes_.size() != 1) return std::nullopt;
  return nodes_.front()->GetOwnFieldId();
}

const CRDataType* CopyPlainValue(const CRDataType* field_value, ComputedValue& slot) {
  slot.held.Reset();
  if (!field_value) return nullptr;
  // As Compute and CopyValue would: a double passes with its null, and any other value is read as
  // ResultToFloat64 reads it.
  if (const auto* real = field_value->AsIf<CRFLOAT64Type>()) return &CopyInto(slot.number, *real);
  const std::optional<double> number = QFormulaParser::ValueToDouble(*field_value);
  if (!number) return nullptr;
  slot.number.SetValue(*number);
  return &slot.number;
}

const CRDataType* CFormulaParser::BorrowValue(IM::CSTRecordI& record) {
  if (!cache_.enabled()) return Compute(record);
  if (const CRDataType* known = cache_.Find(record)) return known;
  const CRDataType* result = Compute(record);
  // Store relies on the key that the Find above left behind. A missing result is not stored, so
  // its key is computed again next time.
  if (result) cache_.Store(*result);
  return result;
}

void CFormulaParser::ClearCache() {
  for (const Evaluator& node : nodes_) node->ClearCache();
  cache_.Clear();
}

// For A * 2 the nodes are A, 2 and *: the first two values are pushed, then * pops both and its
// product is the last `top`. A node without a value ends the run and can leave entries behind,
// hence the clear() at the start.
const CRDataType* CFormulaParser::Compute(IM::CSTRecordI& record) {
  stack_.clear();
  const CRDataType* top = nullptr;
  for (const Evaluator& node : nodes_) {
    top = node->Evaluate(record, stack_);
    if (!top) return nullptr;
    stack_.push_back(top);
  }
  // A formula without nodes has no value.
  if (!top) return nullptr;
  return gives_text_ ? ResultToText(*top) : ResultToFloat64(*top);
}

// A text is passed on as it is; any other value goes into converted_text_, which the next
// conversion overwrites.
const CRDataType* CFormulaParser::ResultToText(const CRDataType& value) {
  if (value.GetType() == ValueKind::kString) return &value;
  const std::optional<std::u16string> text = QHelperVisitors::CStringVisitor().Convert(value);
  if (!text) return nullptr;
  converted_text_.SetText(*text);
  return &converted_text_;
}

const CRDataType* CFormulaParser::ResultToFloat64(const CRDataType& value) {
  if (value.GetType() == ValueKind::kFloat64) return &value;
  const std::optional<double> number = QFormulaParser::ValueToDouble(value);
  if (!number) return nullptr;
  converted_number_.SetValue(*number);
  return &converted_number_;
}

}  // namespace jvx
