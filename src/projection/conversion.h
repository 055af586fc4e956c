// Converters between the coordinates of two systems.

#pragma once

#include <span>

#include "base/counted.h"
#include "projection/system/coordinate_system.h"

namespace jvx {

// "Convert" leads from the source to the target, and "invert" back. Both work in place; after
// false the coordinates may be half converted. Immutable, and independent of the two systems.
//
// The checked forms also refuse what is implausible: degrees that are not on the globe, and
// points of a system that lie 100 degrees of longitude or 90 of latitude apart.
class CPrjConversionI {
 public:
  enum class Direction : bool { kConvert, kInvert };
  enum class Checked : bool { kNo, kYes };

  virtual ~CPrjConversionI() = default;

  bool ConvertRect(RectF64& rect) const { return RunRect(Direction::kConvert, rect); }
  bool ConvertPoint(PointF64& point) const { return ConvertPoints({&point, 1}); }
  bool ConvertPoints(std::span<PointF64> points) const {
    return RunPoints(Direction::kConvert, Checked::kNo, points);
  }
  bool ConvertPointsChecked(std::span<PointF64> points) const {
    return RunPoints(Direction::kConvert, Checked::kYes, points);
  }

  bool InvertRect(RectF64& rect) const { return RunRect(Direction::kInvert, rect); }
  bool InvertPoint(PointF64& point) const { return InvertPoints({&point, 1}); }
  bool InvertPoints(std::span<PointF64> points) const {
    return RunPoints(Direction::kInvert, Checked::kNo, points);
  }
  bool InvertPointsChecked(std::span<PointF64> points) const {
    return RunPoints(Direction::kInvert, Checked::kYes, points);
  }

  virtual bool RunRect(Direction direction, RectF64& rect) const = 0;
  virtual bool RunPoints(Direction direction, Checked checked,
                         std::span<PointF64> points) const = 0;
};

// Throws CNotSupportedException for an unknown system, and for datums of different groups.
Counted<CPrjConversionI> CreatePrjConversion(const CProjectionIEx& source,
                                             const CProjectionIEx& target);

// Throws ErrorCode::kBadValue unless both are units, and of one kind.
Counted<CPrjConversionI> CreateUnitConversion(UnitCode source, UnitCode target);

}  // namespace jvx
