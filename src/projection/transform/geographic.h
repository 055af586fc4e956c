#pragma once

#include "projection/transform/base_transform.h"

namespace jvx {

// Longitude and latitude in an angular unit, the longitude counted from a prime meridian. A prime
// meridian beyond 180 degrees throws CNotSupportedException wherever it comes from.
class CGeographicPTIm final : public CBasePrjTransform, private CPrjParamCBI {
 public:
  static constexpr std::u16string_view kClassName = u"CGeographicPTIm";
  static bool AcceptsRow(MethodCode method) { return method == MethodCode::kGeographic; }

  // Degrees from Greenwich.
  explicit CGeographicPTIm(Editable editable = Editable::kYes);
  // These two throw ErrorCode::kBadValue when the source lacks a prime meridian or a usable unit.
  CGeographicPTIm(const SWktRecord& record, Editable editable);
  // In degrees, whatever the other's unit.
  CGeographicPTIm(const CPrjTransformI& other, Editable editable);
  CGeographicPTIm(const CGeographicPTIm& other);

  const SUnitDef& unit() const { return *unit_; }

  uint16_t GetParamCount() const override { return 1; }
  Counted<CPrjParamI> GetParam(uint16_t index) const override;
  std::u16string_view GetClassName() const override { return kClassName; }
  Counted<CPrjTransformIEx> Clone() const override { return MakeCounted<CGeographicPTIm>(*this); }

  UnitCode GetUnitCode() const override { return unit_->code; }
  bool SetUnitCode(UnitCode code) override;
  void SetSpheroid(SpheroidShape) override {}

  void ForwardRect(RectF64& rect) const override;
  void ForwardPoints(std::span<PointF64> points) const override;
  bool InverseRect(RectF64& rect) const override;
  bool InversePoints(std::span<PointF64> points) const override;

  std::optional<DatumCode> Load(IM::CCoreLoadArcI& archive) override;
  void Save(IM::CCoreSaveArcI& archive) const override;

 private:
  bool CanChangeParam(ParamCode code, double value) const override;
  void ParamChanged(ParamCode, double value) override { prime_meridian_ = value; }

  void SetPrimeMeridian(double degrees);

  Editable editable_;
  const SUnitDef& degree_ = *UnitByCode(UnitCode::kDegree);
  const SUnitDef* unit_ = &degree_;
  double prime_meridian_ = 0;  // degrees east of Greenwich
  Counted<CPrjParamI> parameter_;
};

}  // namespace jvx
