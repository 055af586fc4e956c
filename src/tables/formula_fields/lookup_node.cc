#include <array>
#include <bit>
#include <unordered_map>
#include <utility>

#include "base/text/number_text.h"
#include "tables/formula_fields/nodes.h"
#include "tables/formula_fields/table_search.h"
#include "tables/formula_fields/value_to_double.h"
#include "values/convert/copy.h"
#include "values/holders.h"

namespace jvx::QFormulaParser {
namespace {

constexpr size_t kMaxCachedResults = 16384;
constexpr size_t kMaxKeyUnits = 256;

// How a double goes into a condition.
enum class Digits { kSixDecimals, kAll };

// `value` is a number or a text.
std::u16string OperandText(const CRDataType& value, Digits digits) {
  constexpr DoubleFormat kRoundTrip = {.conversion = u'e', .precision = 16};
  std::u16string text = QHelperVisitors::CStringVisitor().Convert(value).value();
  const auto* real = value.AsIf<CRFLOAT64Type>();
  if (real && digits == Digits::kAll && ParseDoubleLocale(text).value != real->GetValue()) {
    return FormatDouble(real->GetValue(), kRoundTrip);
  }
  return text;
}

// Appends a number or a text to a cache key, so that different lists of values give different keys.
// False for a value of any other kind.
bool AppendToKey(std::u16string& key, const CRDataType& value) {
  const auto* string = value.AsIf<CRStringType>();
  const std::optional<double> head =
      string ? static_cast<double>(string->text().size()) : ValueToDouble(value);
  if (!head) return false;
  const auto units = std::bit_cast<std::array<char16_t, sizeof(double) / sizeof(char16_t)>>(*head);
  key += static_cast<char16_t>(value.GetType());
  key.append(units.data(), units.size());
  if (string) key += string->text();
  return true;
}

// A copy that owes nothing to the table.
Counted<CRDataType> Keep(const CRDataType& value) {
  if (const auto* fixed = value.AsIf<CRFixedPtType>()) {
    return MakeCounted<CFLOAT64TypeImpl>(fixed->GetValue().ToDouble());
  }
  return QHelperVisitors::CCopyRDataType::Copy(value);
}

// Writes the values of the operands into the condition as quoted constants, and searches with that.
// Each list of values is searched for once, also when nothing is found.
class CSecTableEvaluator : public ConditionEvaluator {
 public:
  CSecTableEvaluator(const Counted<CCommonDatabaseI>& table, std::u16string_view table_name,
                     uint32_t field, WhereClause condition)
      : ConditionEvaluator(std::move(condition.operands)),
        words_(std::move(condition.words)),
        search_(table, table_name),
        field_(field),
        type_(table->GetField(field)->GetFieldType()) {}

  const CRDataType* Evaluate(IM::CSTRecordI& record, EvalStack&) override {
    if (!ReadOperands(record)) return nullptr;
    if (const auto known = results_.find(key_); known != results_.end()) return known->second.get();

    last_result_ = LookupSecondaryValue();
    if (results_.size() >= kMaxCachedResults) results_.clear();
    if (key_.size() <= kMaxKeyUnits) results_.emplace(key_, last_result_);
    return last_result_.get();
  }

  void ClearCache() override {
    ConditionEvaluator::ClearCache();
    search_.ClearCache();
    results_.clear();
  }

  Counted<CDFieldType> GetFieldType() const override { return type_; }

 private:
  bool ReadOperands(IM::CSTRecordI& record) {
    values_.clear();
    key_.clear();
    for (const SConditionOperand& operand : operands()) {
      const CRDataType* value = operand.node->EvaluateOperand(record);
      if (!value || !AppendToKey(key_, *value)) return false;
      values_.push_back(value);
    }
    return true;
  }

  std::u16string BuildConditionText(Digits digits) const {
    std::u16string text;
    for (const auto& [word, operand] : words_) {
      text += operand ? QuoteQueryValue(OperandText(*values_[*operand], digits)) : word;
      text += u' ';
    }
    return text;
  }

  // Doubles are compared with all their digits as numbers, but with six decimals as texts.
  std::optional<CQueryInfoImpl> ParseCondition() const {
    const std::u16string exact_text = BuildConditionText(Digits::kAll);
    const std::u16string rounded_text = BuildConditionText(Digits::kSixDecimals);
    std::optional<CQueryInfoImpl> condition = ParseQueryText(exact_text, search_.fields());
    if (!condition || exact_text == rounded_text) return condition;

    const std::optional<CQueryInfoImpl> rounded = ParseQueryText(rounded_text, search_.fields());
    if (!rounded || rounded->items.size() != condition->items.size()) return condition;
    for (size_t i = 0; i < condition->items.size(); ++i) {
      if (!search_.ComparesNumber(condition->items[i])) condition->items[i] = rounded->items[i];
    }
    return condition;
  }

  Counted<CRDataType> LookupSecondaryValue() {
    const std::optional<CQueryInfoImpl> condition = ParseCondition();
    if (!condition) return nullptr;
    const Counted<CRDataType> value = search_.FindFirstMatch(*condition, field_);
    return value ? Keep(*value) : nullptr;
  }

  std::vector<WhereClause::Word> words_;
  TableSearch search_;
  uint32_t field_;
  Counted<CDFieldType> type_;
  std::vector<const CRDataType*> values_;  // of the operands, for the current record
  std::u16string key_;
  std::unordered_map<std::u16string, Counted<CRDataType>> results_;
  Counted<CRDataType> last_result_;
};

}  // namespace

Evaluator MakeSecTableEvaluator(Counted<CCommonDatabaseI> table, std::u16string_view table_name,
                                uint32_t field, WhereClause condition) {
  return MakeCounted<CSecTableEvaluator>(table, table_name, field, std::move(condition));
}

}  // namespace jvx::QFormulaParser
