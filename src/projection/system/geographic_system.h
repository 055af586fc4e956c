#pragma once

#include "base/connect_source.h"
#include "projection/system/base_system.h"
#include "projection/transform/geographic.h"

namespace jvx {

class CSpheroidChangedI {
 public:
  // The spheroid may be another now.
  virtual void OnSpheroidChanged() = 0;

 protected:
  ~CSpheroidChangedI() = default;
};

// Longitude and latitude on a datum; also the base of every projected system. The constructors
// throw ErrorCode::kBadValue for a datum or unit that the tables lack.
class CGeographicCS final : public CBaseProjection {
 public:
  using Transform = CGeographicPTIm;
  static constexpr SystemIdentity kIdentity = {u"CGeographicCS", u"CNullProjection", u"Geographic",
                                               0xFAE5CCDD};

  // Degrees from Greenwich.
  explicit CGeographicCS(DatumCode datum = kDefaultDatum);
  CGeographicCS(const RectF64& /*extent*/, DatumCode datum) : CGeographicCS(datum) {}
  explicit CGeographicCS(const SWktRecord& record);
  // The copy has no listeners.
  CGeographicCS(const CGeographicCS& other);

  // The listener hears of SetDatum and SetSpheroid, but not of loading.
  void Connect(ConnectLink<CSpheroidChangedI>& listener) { listeners_.Connect(listener); }

  // The angle along the great circle. The points are taken as degrees whatever the unit.
  double GetDistance(PointF64 from, PointF64 to) const override;

  Counted<CProjectionIEx> GetGeographicCS() override { return Share(this); }
  Counted<const CProjectionIEx> GetGeographicCS() const override { return Share(this); }
  Counted<CDatumI> GetDatum() const override { return datum_; }
  bool SetDatum(const CDatumI& datum) override;
  bool SetSpheroid(const CSpheroidI& spheroid) override;
  Counted<CProjectionIEx> Clone() const override { return MakeCounted<CGeographicCS>(*this); }

 private:
  CBasePrjTransform& transform() const override { return *transform_; }

  void LoadFields(IM::CCoreLoadArcI& archive) override;
  void SaveFields(IM::CCoreSaveArcI& archive) const override;
  void LoadOlderBody(IM::CCoreLoadArcI& archive) override;

  Counted<CDatumI> datum_;
  Counted<CGeographicPTIm> transform_;
  CConnectSource<CSpheroidChangedI> listeners_;
};

}  // namespace jvx
