/*
 * Routes a field type to the visitor method for its kind, and builds two answers from its
 * parameters. CreateField hands the factory itself to the new field, which keeps a copy, so Copy()
 * can run the same factory again. Classify goes through Accept, while DescribeShapeField tests the
 * three shape kinds directly.
 */
#include "values/field_type.h"

namespace jvx {

bool CDFieldType::Accept(CDFieldVisitor& visitor) const {
  // Refused before any Visit call, so the visitor's state is untouched.
  if (visitor.GetVersion() < kVisitorVersion) return false;
  switch (kind_) {
    case FieldKind::kFloat64:
      visitor.VisitFLOAT64(As<CFLOAT64Field>());
      break;
    case FieldKind::kFixedPt:
      visitor.VisitFixedPt(As<CFixedPtField>());
      break;
    case FieldKind::kInt32:
      visitor.VisitINT32(As<CINT32Field>());
      break;
    case FieldKind::kUInt32:
      visitor.VisitUINT32(As<CUINT32Field>());
      break;
    case FieldKind::kString:
      visitor.VisitString(As<CStringField>());
      break;
    case FieldKind::kShape32:
      visitor.VisitShape32(As<CShape32IField>());
      break;
    case FieldKind::kShape32Typed:
      visitor.VisitShape32Typed(As<CShape32ITypedField>());
      break;
    case FieldKind::kShapeF64:
      visitor.VisitShapeF64(As<CShapeF64Field>());
      break;
    case FieldKind::kVoid:
      visitor.VisitVoid(As<CVoidField>());
      break;
    case FieldKind::kDate:
      visitor.VisitDate(As<CDateField>());
      break;
    case FieldKind::kTime:
      visitor.VisitTime(As<CTimeField>());
      break;
  }
  // True means only that the visitor was accepted: a kind whose method it does not override also
  // ends here.
  return true;
}

Counted<CDFieldType> CFixPNumFFact::CreateField() const {
  return MakeCounted<CFixedPtField>(*this);
}

Counted<CDFieldType> CShp32FFact::CreateField() const { return MakeCounted<CShape32IField>(*this); }

Counted<CDFieldType> CShp32TypedFFact::CreateField() const {
  return MakeCounted<CShape32ITypedField>(*this);
}

Counted<CDFieldType> CShpF64FFact::CreateField() const {
  return MakeCounted<CShapeF64Field>(*this);
}

Counted<CDFieldType> CVoidFFact::CreateField() const { return MakeCounted<CVoidField>(*this); }

std::optional<ShapeFieldInfo> DescribeShapeField(const CDFieldType& type) {
  if (const auto* field = type.AsIf<CShape32IField>()) {
    return ShapeFieldInfo{std::nullopt,
                          field->GetParam1(),
                          field->GetParam2(),
                          {field->GetScale(), field->GetOrigin()}};
  }
  if (const auto* field = type.AsIf<CShape32ITypedField>()) {
    return ShapeFieldInfo{field->GetShapeType(),
                          field->GetParam1(),
                          field->GetParam2(),
                          {field->GetScale(), field->GetOrigin()}};
  }
  if (const auto* field = type.AsIf<CShapeF64Field>()) {
    // CShpF64FFact has no origin, so GetOrigin would not compile for this kind. A missing scale
    // counts as 1.
    return ShapeFieldInfo{field->GetShapeType(),
                          field->GetParam1(),
                          field->GetParam2(),
                          {field->GetScale().value_or(1)}};
  }
  return std::nullopt;
}

QueryClass CQryFldInfoVisitor::Classify(const CDFieldType& type) {
  // Reset first, because Accept may leave class_ alone: times, voids and shapes have no override
  // here, and would otherwise repeat the answer of the previous call.
  class_ = QueryClass::kNotComparable;
  type.Accept(*this);
  return class_;
}

}  // namespace jvx
