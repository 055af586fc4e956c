#pragma once

#include <vector>

#include "projection/transform/base_transform.h"
#include "projection/transform/projection_form.h"

namespace jvx {

// The base of the map projections. It keeps their parameters, unit and spheroid, and does all
// around the formulas, which work in US survey miles and know no false origin.
//
// A constructor throws ErrorCode::kBadValue for a source of another method, a missing or
// impossible value, or an extent that is not on the globe. Only a projection text and a copy bring
// a unit; otherwise it is the mile.
class CBaseProjectedPTIm : public CBasePrjTransform, private CPrjParamCBI {
 public:
  const ProjectionValues& values() const { return values_; }

  uint16_t GetParamCount() const final { return static_cast<uint16_t>(params_.size()); }
  Counted<CPrjParamI> GetParam(uint16_t index) const final;

  UnitCode GetUnitCode() const final { return unit_->code; }
  bool SetUnitCode(UnitCode code) final;
  void SetSpheroid(SpheroidShape shape) final;

  void ForwardRect(RectF64& rect) const final;
  void ForwardPoints(std::span<PointF64> points) const final;
  bool InverseRect(RectF64& rect) const final;
  bool InversePoints(std::span<PointF64> points) const final;

  std::optional<DatumCode> Load(IM::CCoreLoadArcI& archive) final;
  void Save(IM::CCoreSaveArcI& archive) const final;

 protected:
  // MapProjection goes on to call Recompute.
  CBaseProjectedPTIm(const ProjectionForm& form, const ProjectionValues& values, Editable editable);
  CBaseProjectedPTIm(const ProjectionForm& form, const SWktRecord& record, Editable editable);
  CBaseProjectedPTIm(const ProjectionForm& form, const CPrjTransformI& other, Editable editable);
  CBaseProjectedPTIm(const CBaseProjectedPTIm& other);

  const SpheroidShape& spheroid() const { return spheroid_; }

 private:
  // Derives the constants of the formulas from the values and the spheroid.
  virtual void Recompute() = 0;

  // These take longitudes from the central meridian. The rectangle is more than a point.
  virtual PointF64 Project(PointF64 point) const = 0;
  virtual RectF64 ProjectRect(const RectF64& rect) const = 0;
  // These give longitudes from Greenwich.
  virtual std::optional<PointF64> Unproject(PointF64 point) const = 0;
  virtual bool UnprojectRect(RectF64& rect) const = 0;

  bool CanChangeParam(ParamCode code, double value) const final;
  void ParamChanged(ParamCode code, double value) final;

  void InstallParams(const ProjectionValues& values);
  PointF64 FalseOriginInMiles() const;
  PointF64 ProjectFromGreenwich(PointF64 point) const;

  const ProjectionForm& form_;
  Editable editable_;
  const SUnitDef& mile_ = *UnitByCode(UnitCode::kSurveyMile);
  const SUnitDef* unit_ = &mile_;
  SpheroidShape spheroid_;
  ProjectionValues values_;
  std::vector<Counted<CPrjParamI>> params_;  // one for each rule of the form
};

}  // namespace jvx
