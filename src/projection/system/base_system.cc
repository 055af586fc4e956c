/*
 * Does the work that coordinate systems share: plane distance, storage, access to the transform,
 * and comparison. Load picks the layout by class name, and LoadBody checks the tag before the
 * derived class reads its fields. Derived classes supply the transform and the field readers and
 * writers.
 */
#include "projection/system/base_system.h"

#include <cmath>

#include "projection/archive_fields.h"

namespace jvx {

double CBaseProjection::GetDistance(PointF64 from, PointF64 to) const {
  return std::hypot(to.x - from.x, to.y - from.y);
}

void CBaseProjection::Load(std::u16string_view class_name, IM::CCoreLoadArcI& archive) {
  if (class_name == identity_.class_name) {
    LoadBody(archive);
  } else if (class_name == identity_.older_class_name) {
    LoadOlderBody(archive);
  } else {
    ThrowIMException(ErrorCode::kBadValue);
  }
}

void CBaseProjection::LoadBody(IM::CCoreLoadArcI& archive) {
  ExpectArchiveTag(archive, identity_.tag);
  LoadFields(archive);
}

void CBaseProjection::Save(IM::CCoreSaveArcI& archive) const {
  WriteArchiveField(archive, identity_.tag);
  SaveFields(archive);
  // LoadFields has to read the transform too, after the fields, since LoadBody itself reads only
  // the tag.
  transform().Save(archive);
}

Counted<CPrjTransformI> CBaseProjection::GetTransform() const {
  return transform().Share<CPrjTransformI>(&transform());
}

Counted<CSpheroidI> CBaseProjection::GetSpheroid() const {
  const auto datum = GetDatum();
  return datum ? datum->GetSpheroid() : nullptr;
}

bool CBaseProjection::IsEqual(const CProjectionIEx& other) const {
  if (!HasSameNames(other) || !transform().IsEqual(*other.GetTransform())) return false;
  // An unknown system has no datum or geographic system, so the comparison must end before either
  // is dereferenced.
  if (IsUnknownCS(*this)) return true;
  const bool same_earth = IsGeographicCS(*this)
                              ? GetDatum()->IsEqual(*other.GetDatum())
                              : GetGeographicCS()->IsEqual(*other.GetGeographicCS());
  return same_earth && GetUnitCode() == other.GetUnitCode();
}

}  // namespace jvx
