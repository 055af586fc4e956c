// A coordinate system says how a dataset's coordinates relate to the earth. Several threads may
// measure and convert with one, as long as none changes it or takes a reference.

#pragma once

#include <optional>
#include <span>
#include <string_view>

#include "base/counted.h"
#include "projection/attribute/datum.h"
#include "projection/transform/transform.h"

namespace jvx {

// Converts as the system's transform does, and measures.
class CProjectionI {
 public:
  virtual ~CProjectionI() = default;

  virtual void ForwardRect(RectF64& rect) const = 0;
  virtual void ForwardPoints(std::span<PointF64> points) const = 0;
  void ForwardPoint(PointF64& point) const { ForwardPoints({&point, 1}); }

  virtual bool InverseRect(RectF64& rect) const = 0;
  virtual bool InversePoints(std::span<PointF64> points) const = 0;
  bool InversePoint(PointF64& point) const { return InversePoints({&point, 1}); }

  // Between two points of the system, in its unit.
  virtual double GetDistance(PointF64 from, PointF64 to) const = 0;
};

// An unknown system has no geographic system, datum, spheroid or unit: it answers empty or false.
class CProjectionIEx : public CProjectionI, public CPrjAttrI {
 public:
  virtual std::u16string_view GetClassName() const = 0;

  // Reads what is stored after `class_name`, the current or the older name of this class; any
  // other is ErrorCode::kBadValue. A failure is thrown, and leaves the system as it was.
  virtual void Load(std::u16string_view class_name, IM::CCoreLoadArcI& archive) = 0;
  // The current layout, without the class name.
  virtual void LoadBody(IM::CCoreLoadArcI& archive) = 0;
  virtual void Save(IM::CCoreSaveArcI& archive) const = 0;

  virtual Counted<CPrjTransformI> GetTransform() const = 0;
  // The system that this one is projected from; a geographic system gives itself.
  virtual Counted<CProjectionIEx> GetGeographicCS() = 0;
  virtual Counted<const CProjectionIEx> GetGeographicCS() const = 0;

  virtual Counted<CDatumI> GetDatum() const = 0;
  virtual bool SetDatum(const CDatumI& datum) = 0;
  virtual Counted<CSpheroidI> GetSpheroid() const = 0;
  // A datum keeps its spheroid, so this is false for any other.
  virtual bool SetSpheroid(const CSpheroidI& spheroid) = 0;

  virtual std::optional<UnitCode> GetUnitCode() const = 0;
  // False for a unit of the wrong kind.
  virtual bool SetUnitCode(UnitCode code) = 0;
  double GetScaleFactor() const { return GetProjectionScaleFactor(*GetTransform()); }

  virtual bool IsEqual(const CProjectionIEx& other) const = 0;
  // The copy shares nothing with the original.
  virtual Counted<CProjectionIEx> Clone() const = 0;
};

inline bool IsGeographicCS(const CProjectionIEx& system) {
  return !system.GetTransform()->IsProjected();
}
inline bool IsUnknownCS(const CProjectionIEx& system) {
  return system.GetTransform()->GetMethodCode() == MethodCode::kUnknown;
}

// UnitKind::kNone for an unknown system.
inline SUnitInfo GetCSUnitFactor(const CProjectionIEx& system) {
  const auto code = system.GetUnitCode();
  const SUnitDef* unit = code ? UnitByCode(*code) : nullptr;
  return unit ? SUnitInfo{unit->kind(), unit->factor} : SUnitInfo{};
}

}  // namespace jvx
