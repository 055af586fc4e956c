// A transform is the computing half of a coordinate system. "Forward" leads from degrees of
// longitude east of Greenwich and of latitude to the system's coordinates, and "inverse" back. Both
// work in place, and leave an empty rectangle as it is. For one thread at a time.

#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "base/counted.h"
#include "projection/attribute/parameter.h"
#include "projection/reference/earth.h"
#include "projection/reference/units.h"
#include "values/geometry/primitives.h"

namespace jvx {

namespace IM {
class CCoreLoadArcI;
class CCoreSaveArcI;
}  // namespace IM

// The method and its parameters.
class CPrjTransformI : public CPrjAttrI {
 public:
  virtual MethodCode GetMethodCode() const = 0;
  // True for the unknown method too.
  bool IsProjected() const { return GetMethodCode() != MethodCode::kGeographic; }

  virtual uint16_t GetParamCount() const = 0;
  // The transform's own parameter: changing it changes the transform. Empty past the last.
  virtual Counted<CPrjParamI> GetParam(uint16_t index) const = 0;

  // Compares methods and parameters, but not units.
  bool IsEqual(const CPrjTransformI& other) const;
};

class CPrjTransformIEx : public CPrjTransformI {
 public:
  virtual std::u16string_view GetClassName() const = 0;
  virtual Counted<CPrjTransformIEx> Clone() const = 0;

  virtual UnitCode GetUnitCode() const = 0;
  // False for a unit of the wrong kind.
  virtual bool SetUnitCode(UnitCode code) = 0;
  virtual void SetSpheroid(SpheroidShape shape) = 0;

  virtual void ForwardRect(RectF64& rect) const = 0;
  virtual void ForwardPoints(std::span<PointF64> points) const = 0;
  void ForwardPoint(PointF64& point) const { ForwardPoints({&point, 1}); }

  // False for what has no place on the globe. The points from that one on are then left half
  // converted.
  virtual bool InverseRect(RectF64& rect) const = 0;
  virtual bool InversePoints(std::span<PointF64> points) const = 0;
  bool InversePoint(PointF64& point) const { return InversePoints({&point, 1}); }

  // Returns the datum that the stored body names; only one older layout does. Throws
  // CArchiveException for a bad body, which leaves the transform as it was.
  virtual std::optional<DatumCode> Load(IM::CCoreLoadArcI& archive) = 0;
  virtual void Save(IM::CCoreSaveArcI& archive) const = 0;
};

std::optional<uint16_t> FindPrjParamIndexById(const CPrjTransformI& transform, ParamCode code);
std::optional<double> FindPrjParamValue(const CPrjTransformI& transform, ParamCode code);
// 1 when the transform has no scale factor of any kind.
double GetProjectionScaleFactor(const CPrjTransformI& transform);

}  // namespace jvx
