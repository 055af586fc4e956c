/*
 * Represents a system without datum, spheroid or unit code. Geographic questions get null, an
 * empty value or false, so callers must test the answer before using it, while the coordinates
 * still pass through a transform like those of other systems.
 */
#pragma once

#include "projection/system/base_system.h"
#include "projection/transform/unknown.h"

namespace jvx {

// For a dataset whose system is not known or not supported: its coordinates are plain numbers in
// a plane.
class CUnknownCS final : public CBaseProjection {
 public:
  using Transform = CUnknownPTIm;
  static constexpr SystemIdentity kIdentity = {u"CUnknownCS", u"CUnknownProjection", u"Unknown",
                                               0x23E5FF67};

  CUnknownCS() : CBaseProjection(kIdentity) {}
  // This constructor and the next exist for the class registry, whose template builds each system
  // from the same arguments.
  CUnknownCS(const RectF64&, DatumCode) : CUnknownCS() { ThrowNotSupportedException(); }
  explicit CUnknownCS(const SWktRecord&) : CUnknownCS() { ThrowNotSupportedException(); }

  Counted<CProjectionIEx> GetGeographicCS() override { return nullptr; }
  Counted<const CProjectionIEx> GetGeographicCS() const override { return nullptr; }
  Counted<CDatumI> GetDatum() const override { return nullptr; }
  bool SetDatum(const CDatumI&) override { return false; }
  bool SetSpheroid(const CSpheroidI&) override { return false; }
  std::optional<UnitCode> GetUnitCode() const override { return std::nullopt; }
  Counted<CProjectionIEx> Clone() const override { return MakeCounted<CUnknownCS>(); }

 private:
  CBasePrjTransform& transform() const override { return *transform_; }

  // Although the system has no fields of its own, the transform's part must be read to move the
  // archive past it.
  void LoadFields(IM::CCoreLoadArcI& archive) override { transform_->Load(archive); }
  void SaveFields(IM::CCoreSaveArcI&) const override {}
  void LoadOlderBody(IM::CCoreLoadArcI&) override {}

  // Made with the object, since transform() dereferences it without a test.
  Counted<CUnknownPTIm> transform_ = MakeCounted<CUnknownPTIm>();
};

}  // namespace jvx
