/*
 * Turns degrees from Greenwich into longitudes from a prime meridian, in a chosen angular unit,
 * and back. Forward calls shift the longitude first and convert the unit last; inverse calls go
 * the other way round, because the meridian is kept in degrees. The meridian lives both in a
 * parameter object, which callers see, and in prime_meridian_, which the arithmetic uses, so a
 * change has to reach both.
 */
#include "projection/transform/geographic.h"

#include "projection/archive_fields.h"
#include "projection/geo_range.h"
#include "projection/text/wkt_record.h"

namespace jvx {
namespace {

constexpr uint32_t kTag = 0xFEE54CDE;

}  // namespace

CGeographicPTIm::CGeographicPTIm(Editable editable)
    : CBasePrjTransform(MethodCode::kGeographic), editable_(editable) {
  SetPrimeMeridian(0);
}

CGeographicPTIm::CGeographicPTIm(const SWktRecord& record, Editable editable)
    : CGeographicPTIm(editable) {
  if (!record.Has(SWktRecord::kPrimeMeridian)) ThrowIMException(ErrorCode::kBadValue);
  unit_ = &record.GetTableUnit(UnitKind::kAngular);
  SetPrimeMeridian(record.prime_meridian);
}

CGeographicPTIm::CGeographicPTIm(const CPrjTransformI& other, Editable editable)
    : CGeographicPTIm(editable) {
  const auto meridian = FindPrjParamValue(other, ParamCode::kPrimeMeridian);
  if (other.IsProjected() || !meridian) ThrowIMException(ErrorCode::kBadValue);
  SetPrimeMeridian(*meridian);
}

// Delegating builds a new parameter that calls back to this object rather than to `other`. That
// path leaves the unit at degrees, so it is copied afterwards.
CGeographicPTIm::CGeographicPTIm(const CGeographicPTIm& other)
    : CGeographicPTIm(other, other.editable_) {
  unit_ = other.unit_;
}

Counted<CPrjParamI> CGeographicPTIm::GetParam(uint16_t index) const {
  return index == 0 ? parameter_ : nullptr;
}

bool CGeographicPTIm::SetUnitCode(UnitCode code) {
  const SUnitDef* unit = UnitByCode(code, UnitKind::kAngular);
  if (unit) unit_ = unit;
  return unit != nullptr;
}

void CGeographicPTIm::ForwardRect(RectF64& rect) const {
  if (rect.IsEmpty()) return;
  if (prime_meridian_ != 0) rect = NormalizeGeoExtent(ShiftGeoExtent(rect, -prime_meridian_));
  ConvertExtentUnits(degree_, *unit_, rect);
}

void CGeographicPTIm::ForwardPoints(std::span<PointF64> points) const {
  if (prime_meridian_ != 0) {
    for (PointF64& point : points) point.x = WrapLongitudeOnce(point.x - prime_meridian_);
  }
  ConvertPointUnits(degree_, *unit_, points);
}

bool CGeographicPTIm::InverseRect(RectF64& rect) const {
  if (rect.IsEmpty()) return true;
  ConvertExtentUnits(*unit_, degree_, rect);
  // On failure the rectangle stays converted to degrees but unshifted.
  if (!IsGeoExtentValid(rect)) return false;
  rect = NormalizeGeoExtent(ShiftGeoExtent(rect, prime_meridian_));
  return true;
}

bool CGeographicPTIm::InversePoints(std::span<PointF64> points) const {
  ConvertPointUnits(*unit_, degree_, points);
  for (PointF64& point : points) {
    // Checking before the shift keeps the sum within 360 degrees either way, so one wrap is
    // enough: 170 + 20 = 190 becomes -170. A failure leaves earlier points finished and later ones
    // merely in degrees.
    if (!kWholeGlobe.Contains(point)) return false;
    point.x = WrapLongitudeOnce(point.x + prime_meridian_);
  }
  return true;
}

std::optional<DatumCode> CGeographicPTIm::Load(IM::CCoreLoadArcI& archive) {
  // Tag, meridian and unit are read in the order Save writes them, and no member changes until the
  // unit code has been accepted.
  ExpectArchiveTag(archive, kTag);
  const auto meridian = ReadArchiveField<double>(archive);
  const SUnitDef* unit = UnitByCode(ReadArchiveField<UnitCode>(archive), UnitKind::kAngular);
  ThrowArchiveBadIndexIfFalse(unit != nullptr);
  SetPrimeMeridian(meridian);
  unit_ = unit;
  return std::nullopt;
}

void CGeographicPTIm::Save(IM::CCoreSaveArcI& archive) const {
  WriteArchiveField(archive, kTag);
  WriteArchiveField(archive, prime_meridian_);
  WriteArchiveField(archive, unit_->code);
}

bool CGeographicPTIm::CanChangeParam(ParamCode, double value) const { return IsLongitude(value); }

void CGeographicPTIm::SetPrimeMeridian(double degrees) {
  ThrowNotSupportedIfFalse(IsLongitude(degrees));
  parameter_ = CreateFloat64Param(ParamCode::kPrimeMeridian, editable_, degrees, this);
  prime_meridian_ = degrees;
}

}  // namespace jvx
