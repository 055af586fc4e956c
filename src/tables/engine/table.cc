/*
 * Reads engine fields through optional convertors, with shapes on a grid turned into real units.
 * Each field is appended with its source field number and a convertor, or none where the value
 * passes through. A plan picks these out for one list of requested fields, and the block code then
 * calls it for the values that need converting. Plans and table share the convertors, so clearing
 * a convertor's cache affects all plans that use it.
 */
#include "tables/engine/table.h"

#include <utility>

#include "tables/engine/open.h"

namespace jvx {
namespace {

class ConvertingPlan : public ReadPlan {
 public:
  void Add(uint32_t source_field, const Counted<CRDataTypeConvertorI>& convertor) {
    // The three lists grow together, so that one index stands for the same requested field in
    // each.
    source_fields.push_back(source_field);
    unchanged.push_back(!convertor);
    convertors_.push_back(convertor);
  }

  Counted<CRDataType> Compute(IM::CSTRecordI& source, uint32_t index) override {
    // The index is the place in the request, not the engine's field number, because the source
    // record was opened with source_fields. There has to be a convertor at this index, so callers
    // look at unchanged first.
    const Counted<CRDataType> value = source.GetValue(index);
    return value ? convertors_[index]->Convert(value) : nullptr;
  }

 private:
  std::vector<Counted<CRDataTypeConvertorI>> convertors_;
};

}  // namespace

CCommonDbSMBaseImp::CCommonDbSMBaseImp(Counted<CSMLLDatabaseI> engine, Counted<CSMBlockSetI> blocks)
    : EngineBackedTable(std::move(engine), std::move(blocks), BlockReuse::kOnceReleased) {}

std::optional<CoordinateScale> CCommonDbSMBaseImp::GridOfField(const CDFieldType& type) {
  const std::optional<ShapeFieldInfo> shapes = DescribeShapeField(type);
  const auto* real = type.AsIf<CShapeF64Field>();
  // Shapes already in real units count as having a grid only if their type carries a scale.
  if (!shapes || (real && !real->GetScale())) return std::nullopt;
  return shapes->coordinates;
}

CCommonDbSMBaseImp::Conversion CCommonDbSMBaseImp::ToRealUnits(const Counted<CDFieldType>& type) {
  if (!GridOfField(*type)) return {type, nullptr};
  const auto convertor = MakeCounted<CShapeUnitsConvertor>(*type);
  return {convertor->GetFieldType(), convertor};
}

void CCommonDbSMBaseImp::AppendConvertedField(Counted<CAttFieldI> field, uint32_t source,
                                              Counted<CRDataTypeConvertorI> convertor) {
  // This list has to stay in step with the fields of the base class, since MakePlan uses one field
  // number for both.
  convertors_.push_back(std::move(convertor));
  AppendField(std::move(field), source);
}

void CCommonDbSMBaseImp::ClearConvertorCaches() {
  for (const Counted<CRDataTypeConvertorI>& convertor : convertors_) {
    if (convertor) convertor->ClearCache();
  }
}

Counted<ReadPlan> CCommonDbSMBaseImp::MakePlan(std::span<const uint32_t> fields) {
  auto plan = MakeCounted<ConvertingPlan>();
  // FindPlan has already checked the range, and AppendConvertedField gives every field a source,
  // so the mapping is never empty here.
  for (const uint32_t field : fields) plan->Add(*source().MapField(field), convertors_[field]);
  return plan;
}

CSMDB2CommonDBWrap::CSMDB2CommonDBWrap(Counted<CSMLLDatabaseI> engine, Counted<CSMBlockSetI> blocks)
    : CCommonDbSMBaseImp(engine, std::move(blocks)) {
  // The engine pointer was copied to the base class, not moved, because this loop still needs it.
  // Taking the fields in order keeps their numbers equal to the engine's.
  for (uint32_t number = 0; number < engine->GetFieldCount(); ++number) {
    Counted<CAttFieldI> field = engine->GetField(number);
    auto [type, convertor] = ToRealUnits(field->GetFieldType());
    // A converted field keeps its name and id and changes only its type; others are the engine's
    // own field objects.
    if (convertor) field = MakeCounted<CAttFieldImpl>(field->GetName(), field->GetId(), type);
    AppendConvertedField(std::move(field), number, std::move(convertor));
  }
}

void CSMDB2CommonDBWrap::ClearCache() {
  CCommonDbSMBaseImp::ClearCache();
  ClearConvertorCaches();
}

Counted<CCommonDatabaseI> CreateSMCommonDatabase(Counted<CSMLLDatabaseI> table,
                                                 Counted<CSMBlockSetI> blocks) {
  return MakeCounted<CSMDB2CommonDBWrap>(std::move(table), std::move(blocks));
}

}  // namespace jvx
