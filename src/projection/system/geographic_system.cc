/*
 * Combines a datum with a transform in an angular unit and measures distance as an angle on the
 * globe. A change of datum or spheroid is stored first and broadcast afterwards, so that a
 * projected system built on this one can read the new spheroid and recompute. Loading replaces
 * datum and transform without a broadcast.
 */
#include "projection/system/geographic_system.h"

#include <utility>

#include "projection/archive_fields.h"
#include "projection/geo_range.h"
#include "values/geometry/distance_calculator.h"

namespace jvx {

CGeographicCS::CGeographicCS(DatumCode datum)
    : CBaseProjection(kIdentity),
      datum_(CreateDatumFromCode(datum)),
      transform_(MakeCounted<CGeographicPTIm>()) {}

CGeographicCS::CGeographicCS(const SWktRecord& record)
    : CBaseProjection(kIdentity),
      datum_(CreateDatumFromWktRecord(record)),
      transform_(MakeCounted<CGeographicPTIm>(record, Editable::kYes)) {}

// The datum is cloned because SetSpheroid changes it in place; a shared one would carry the change
// into the other system.
CGeographicCS::CGeographicCS(const CGeographicCS& other)
    : CBaseProjection(kIdentity),
      datum_(other.datum_->Clone()),
      transform_(MakeCounted<CGeographicPTIm>(*other.transform_)) {}

double CGeographicCS::GetDistance(PointF64 from, PointF64 to) const {
  from = NormalizeGeoPoint(from);
  to = NormalizeGeoPoint(to);
  // Dividing radians by the unit's factor gives that unit: with degrees, a quarter circle of
  // 1.5708 over 0.0174533 is 90.
  return CentralAngle((to.x - from.x) * kDegreeInRadians, from.y * kDegreeInRadians,
                      to.y * kDegreeInRadians) /
         transform_->unit().factor;
}

bool CGeographicCS::SetDatum(const CDatumI& datum) {
  datum_ = datum.Clone();
  listeners_.Broadcast(&CSpheroidChangedI::OnSpheroidChanged);
  return true;
}

bool CGeographicCS::SetSpheroid(const CSpheroidI& spheroid) {
  const bool taken = datum_->SetSpheroid(spheroid);
  listeners_.Broadcast(&CSpheroidChangedI::OnSpheroidChanged);
  return taken;
}

void CGeographicCS::LoadFields(IM::CCoreLoadArcI& archive) {
  const auto datum = ReadArchiveField<DatumCode>(archive);
  // Filled as a local, so that an exception from Load leaves the system as it was.
  auto transform = MakeCounted<CGeographicPTIm>();
  transform->Load(archive);
  datum_ = CreateDatumFromCode(datum);
  transform_ = std::move(transform);
}

void CGeographicCS::SaveFields(IM::CCoreSaveArcI& archive) const {
  WriteArchiveField(archive, datum_->GetCode());
}

void CGeographicCS::LoadOlderBody(IM::CCoreLoadArcI&) {
  datum_ = CreateDatumFromCode(kDefaultDatum);
  transform_ = MakeCounted<CGeographicPTIm>();
}

}  // namespace jvx
