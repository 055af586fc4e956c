/*
 * Serves a stored shape field as a computed field in real units. MakeConvFormulaField resolves the
 * name and checks the type; the wrapper then reads the stored value at its bound position and
 * passes it through a convertor of its own. BindFields has to come before the first value.
 */
#include "tables/formula_fields/converted_field.h"

#include "base/text/compare.h"
#include "values/convert/convertors.h"

namespace jvx {
namespace {

class CConv2FormulaFieldWrp : public CFormulaFieldI {
 public:
  explicit CConv2FormulaFieldWrp(const CAttFieldI& source)
      : id_(source.GetId()), convertor_(*source.GetFieldType()) {}

  Counted<CDFieldType> GetFieldType() const { return convertor_.GetFieldType(); }

  void CollectFields(QFormulaParser::CBindFieldsImpl& fields) override { fields.AddField(id_); }
  void BindFields(const CID2PosI& positions) override {
    // A field missing from the map becomes unbound, so a position from an earlier binding is not
    // used by mistake.
    position_ = positions.Find(id_).value_or(kUnboundPosition);
  }

  Counted<CRDataType> GetValue(IM::CSTRecordI& record) override {
    const Counted<CRDataType> stored = record.GetValue(position_);
    return stored ? convertor_.Convert(stored) : nullptr;
  }
  const CRDataType* BorrowValue(IM::CSTRecordI& record) override {
    // Released before the next conversion, so that this object does not hold two converted shapes
    // at once.
    lent_.Reset();
    lent_ = GetValue(record);
    return lent_.get();
  }

  void ClearCache() override {
    lent_.Reset();
    convertor_.ClearCache();
  }

 private:
  uint32_t id_;
  uint32_t position_ = kUnboundPosition;
  CShapeUnitsConvertor convertor_;
  Counted<CRDataType> lent_;
};

}  // namespace

std::optional<FormulaField> MakeConvFormulaField(std::u16string_view table_name,
                                                 const QFormulaParser::CFieldsInfo& fields,
                                                 std::u16string_view source) {
  // A bare name is taken as a field of this table; a name qualified with another table is
  // declined.
  if (const auto name = QFormulaParser::SplitQualifiedName(source)) {
    if (!EqualsNoCase(name->table, table_name)) return std::nullopt;
    source = name->field;
  }
  const std::optional<uint32_t> number = fields.FindFieldByName(source);
  if (!number || !DescribeShapeField(*fields.GetField(*number).GetFieldType())) return std::nullopt;

  const auto field = MakeCounted<CConv2FormulaFieldWrp>(fields.GetField(*number));
  return FormulaField{field, field->GetFieldType(), number};
}

}  // namespace jvx
