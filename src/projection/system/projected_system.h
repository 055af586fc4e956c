/*
 * Builds the projected coordinate systems from one template over a common base. The base owns a
 * geographic system and a transform, answers datum questions from the former and projects with the
 * latter; the template adds the concrete transform type and the identity. A new datum or spheroid
 * is passed to the geographic system, comes back through the private listener interface and so
 * reaches the transform.
 */
#pragma once

#include "projection/system/geographic_system.h"
#include "projection/transform/albers.h"
#include "projection/transform/equidistant.h"
#include "projection/transform/robinson.h"

namespace jvx {

// A map projection of a geographic system. It keeps its transform on that system's spheroid.
class CBaseProjectedCS : public CBaseProjection, private CSpheroidChangedI {
 public:
  // In the plane, times the scale factor.
  double GetDistance(PointF64 from, PointF64 to) const final;

  // Hands out the owned system itself, not a copy: a datum set on it also reaches this projection,
  // through the listener.
  Counted<CProjectionIEx> GetGeographicCS() final { return geographic_; }
  Counted<const CProjectionIEx> GetGeographicCS() const final { return geographic_; }
  Counted<CDatumI> GetDatum() const final { return geographic_->GetDatum(); }
  bool SetDatum(const CDatumI& datum) final { return geographic_->SetDatum(datum); }
  bool SetSpheroid(const CSpheroidI& spheroid) final { return geographic_->SetSpheroid(spheroid); }

 protected:
  // Neither pointer may be null, since Install dereferences both at once.
  CBaseProjectedCS(const SystemIdentity& identity, Counted<CGeographicCS> geographic,
                   Counted<CBaseProjectedPTIm> transform);

  const CGeographicCS& geographic() const { return *geographic_; }
  CBaseProjectedPTIm& transform() const final { return *transform_; }

 private:
  // Serves loading, where a fresh transform is needed. The constructors are given theirs instead,
  // because a virtual call from the base constructor would not reach the derived class.
  virtual Counted<CBaseProjectedPTIm> CreateDefaultTransform() const = 0;

  void LoadFields(IM::CCoreLoadArcI& archive) final;
  void SaveFields(IM::CCoreSaveArcI& archive) const final { geographic_->Save(archive); }
  void LoadOlderBody(IM::CCoreLoadArcI& archive) final;
  void OnSpheroidChanged() final;

  void Install(Counted<CGeographicCS> geographic, Counted<CBaseProjectedPTIm> transform);

  Counted<CGeographicCS> geographic_;
  Counted<CBaseProjectedPTIm> transform_;
  // Bound to this object, so a copy needs a link of its own. Being declared after geographic_, it
  // is destroyed before that reference is released.
  ConnectLink<CSpheroidChangedI> connection_{this};
};

// The constructors throw what those of the geographic system and of the transform throw.
template <typename TransformType, const SystemIdentity& kSystemIdentity>
class ProjectedCS final : public CBaseProjectedCS {
 public:
  using Transform = TransformType;
  static constexpr const SystemIdentity& kIdentity = kSystemIdentity;

  ProjectedCS()
      : CBaseProjectedCS(kIdentity, MakeCounted<CGeographicCS>(), MakeCounted<Transform>()) {}
  // Fitted to an area given in degrees.
  ProjectedCS(const RectF64& extent, DatumCode datum)
      : CBaseProjectedCS(kIdentity, MakeCounted<CGeographicCS>(datum),
                         MakeCounted<Transform>(extent)) {}
  explicit ProjectedCS(const SWktRecord& record)
      : CBaseProjectedCS(kIdentity, MakeCounted<CGeographicCS>(record),
                         MakeCounted<Transform>(record, Editable::kYes)) {}
  // Goes through the building constructor, which connects the copy to its own geographic system.
  // The cast holds because the constructors and CreateDefaultTransform alike make a Transform.
  ProjectedCS(const ProjectedCS& other)
      : CBaseProjectedCS(kIdentity, MakeCounted<CGeographicCS>(other.geographic()),
                         MakeCounted<Transform>(static_cast<const Transform&>(other.transform()))) {
  }

  Counted<CProjectionIEx> Clone() const override { return MakeCounted<ProjectedCS>(*this); }

 private:
  Counted<CBaseProjectedPTIm> CreateDefaultTransform() const override {
    return MakeCounted<Transform>();
  }
};

// The template takes the identity by reference, so the object's address is part of the type. Being
// inline, it is one object in the whole program, and CEqDistCylCS is one type everywhere.
inline constexpr SystemIdentity kEqDistCylIdentity = {u"CEqDistCylCS", u"CEqDistCylProjection",
                                                      u"Equidistant_Cylindrical", 0x34E5ABEE};
inline constexpr SystemIdentity kAlbersIdentity = {u"CAlbersCS", u"CAlbersEACProjection",
                                                   u"Albers_Equal_Area", 0xAAEEBBEE};
inline constexpr SystemIdentity kRobinsonIdentity = {u"CRobinsonCS", u"CRobinsonProjection",
                                                     u"Robinson", 0xEEAABBAA};

using CEqDistCylCS = ProjectedCS<CEqDistCylPTIm, kEqDistCylIdentity>;
using CAlbersCS = ProjectedCS<CAlbersPTIm, kAlbersIdentity>;
using CRobinsonCS = ProjectedCS<CRobinsonPTIm, kRobinsonIdentity>;

}  // namespace jvx
