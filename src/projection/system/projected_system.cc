/*
 * Keeps a geographic system and a plane transform in step. Construction and both ways of loading
 * end in Install, which links the listener, stores the pair and hands the spheroid to the
 * transform; later changes arrive through OnSpheroidChanged.
 */
#include "projection/system/projected_system.h"

#include <utility>

namespace jvx {

CBaseProjectedCS::CBaseProjectedCS(const SystemIdentity& identity,
                                   Counted<CGeographicCS> geographic,
                                   Counted<CBaseProjectedPTIm> transform)
    : CBaseProjection(identity) {
  Install(std::move(geographic), std::move(transform));
}

double CBaseProjectedCS::GetDistance(PointF64 from, PointF64 to) const {
  return CBaseProjection::GetDistance(from, to) * transform_->values().scale_factor;
}

void CBaseProjectedCS::LoadFields(IM::CCoreLoadArcI& archive) {
  // Both parts are built aside, so that a throw while reading leaves the current pair in place.
  auto geographic = MakeCounted<CGeographicCS>();
  geographic->LoadBody(archive);
  auto transform = CreateDefaultTransform();
  transform->Load(archive);
  Install(std::move(geographic), std::move(transform));
}

void CBaseProjectedCS::LoadOlderBody(IM::CCoreLoadArcI& archive) {
  auto transform = CreateDefaultTransform();
  // Here the datum code comes from the transform's own data, if it reports one.
  const DatumCode datum = transform->Load(archive).value_or(kDefaultDatum);
  Install(MakeCounted<CGeographicCS>(datum), std::move(transform));
}

void CBaseProjectedCS::OnSpheroidChanged() {
  const auto spheroid = geographic_->GetSpheroid();
  transform_->SetSpheroid({spheroid->GetSemiMajorAxis(), spheroid->GetFlattening()});
}

void CBaseProjectedCS::Install(Counted<CGeographicCS> geographic,
                               Counted<CBaseProjectedPTIm> transform) {
  geographic->Connect(connection_);
  geographic_ = std::move(geographic);
  transform_ = std::move(transform);
  // Reads both members, so it must come after the two moves.
  OnSpheroidChanged();
}

}  // namespace jvx
