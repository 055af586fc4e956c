#pragma once

#include <cstdint>
#include <string_view>

#include "projection/system/coordinate_system.h"
#include "projection/transform/base_transform.h"

namespace jvx {

// How a class of coordinate systems is known, in files and to people.
struct SystemIdentity {
  std::u16string_view class_name;
  std::u16string_view older_class_name;
  std::u16string_view method_name;
  uint32_t tag;  // starts the stored body
};

// What all coordinate systems share: the way to their transform, comparison, and the frame of the
// stored body.
class CBaseProjection : public CountedObject, public CProjectionIEx {
 public:
  void ForwardRect(RectF64& rect) const final { transform().ForwardRect(rect); }
  void ForwardPoints(std::span<PointF64> points) const final { transform().ForwardPoints(points); }
  bool InverseRect(RectF64& rect) const final { return transform().InverseRect(rect); }
  bool InversePoints(std::span<PointF64> points) const final {
    return transform().InversePoints(points);
  }
  // In the plane.
  double GetDistance(PointF64 from, PointF64 to) const override;

  std::u16string_view GetClassName() const final { return identity_.class_name; }
  void Load(std::u16string_view class_name, IM::CCoreLoadArcI& archive) final;
  void LoadBody(IM::CCoreLoadArcI& archive) final;
  void Save(IM::CCoreSaveArcI& archive) const final;

  Counted<CPrjTransformI> GetTransform() const final;
  std::optional<UnitCode> GetUnitCode() const override { return transform().GetUnitCode(); }
  bool SetUnitCode(UnitCode code) final { return transform().SetUnitCode(code); }
  Counted<CSpheroidI> GetSpheroid() const final;

  bool IsEqual(const CProjectionIEx& other) const final;

 protected:
  explicit CBaseProjection(const SystemIdentity& identity) : identity_(identity) {}

 private:
  Names GetNames() const final { return {.name = identity_.method_name}; }

  virtual CBasePrjTransform& transform() const = 0;

  // What follows the tag.
  virtual void LoadFields(IM::CCoreLoadArcI& archive) = 0;
  // What lies between the tag and the transform.
  virtual void SaveFields(IM::CCoreSaveArcI& archive) const = 0;
  // What follows the older class name.
  virtual void LoadOlderBody(IM::CCoreLoadArcI& archive) = 0;

  const SystemIdentity& identity_;
};

}  // namespace jvx
