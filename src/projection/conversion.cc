/*
 * Builds converters out of steps that change coordinates in place. Between two systems the way
 * leads through degrees from Greenwich: the source's step turns its coordinates into degrees, and
 * the target's step projects them. A side that is in plain degrees already needs no step, and
 * systems that differ in nothing but the unit are only scaled. Inverting runs the same steps in
 * reverse order, each in the opposite direction.
 */
#include "projection/conversion.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "base/exception.h"
#include "projection/geo_range.h"

namespace jvx {
namespace {

using Direction = CPrjConversionI::Direction;
using Steps = std::vector<Counted<CPrjConversionI>>;

class COne2OneConv : public CPrjConversionI {
 public:
  bool RunRect(Direction, RectF64&) const override { return true; }
  bool RunPoints(Direction, Checked, std::span<PointF64>) const override { return true; }
};

class CUnitConv : public CPrjConversionI {
 public:
  CUnitConv(const SUnitDef& source, const SUnitDef& target) : source_(source), target_(target) {}

  bool RunRect(Direction direction, RectF64& rect) const override {
    return direction == Direction::kConvert ? ConvertExtentUnits(source_, target_, rect)
                                            : ConvertExtentUnits(target_, source_, rect);
  }
  bool RunPoints(Direction direction, Checked, std::span<PointF64> points) const override {
    return direction == Direction::kConvert ? ConvertPointUnits(source_, target_, points)
                                            : ConvertPointUnits(target_, source_, points);
  }

 private:
  const SUnitDef& source_;
  const SUnitDef& target_;
};

// Between degrees from Greenwich and a system, which `kIntoSystem` leads to.
template <Direction kIntoSystem>
class SystemStep : public CPrjConversionI {
 public:
  explicit SystemStep(const CProjectionIEx& system) : system_(system.Clone()) {}

  bool RunRect(Direction direction, RectF64& rect) const override {
    // Taken when the run leads out of the system. CPrjConvRev has kInvert as its way in, so
    // converting with it arrives here and gives degrees; CPrjConvFwd arrives here when it inverts.
    if (direction != kIntoSystem) return system_->InverseRect(rect);
    system_->ForwardRect(rect);
    return true;
  }

  bool RunPoints(Direction direction, Checked checked, std::span<PointF64> points) const override {
    if (direction != kIntoSystem) {
      // The window is measured in degrees, so it can be tested only after the points have left the
      // system.
      return system_->InversePoints(points) &&
             (checked == Checked::kNo || IsSmallGeoWindow(points));
    }
    const auto on_globe = [](PointF64 point) { return kWholeGlobe.Contains(point); };
    // Here the points are still degrees, so the globe test must come before the projection; one
    // point off the globe refuses the whole span before any is projected.
    if (checked == Checked::kYes && !std::all_of(points.begin(), points.end(), on_globe)) {
      return false;
    }
    system_->ForwardPoints(points);
    return true;
  }

 private:
  Counted<CProjectionI> system_;
};

using CPrjConvFwd = SystemStep<Direction::kConvert>;
using CPrjConvRev = SystemStep<Direction::kInvert>;

class CPrjConvComb : public CPrjConversionI {
 public:
  explicit CPrjConvComb(Steps steps) : steps_(std::move(steps)) {}

  bool RunRect(Direction direction, RectF64& rect) const override {
    return RunSteps(direction, [&](const auto& step) { return step->RunRect(direction, rect); });
  }
  bool RunPoints(Direction direction, Checked checked, std::span<PointF64> points) const override {
    return RunSteps(direction,
                    [&](const auto& step) { return step->RunPoints(direction, checked, points); });
  }

 private:
  template <typename Run>
  bool RunSteps(Direction direction, Run run) const {
    // all_of stops at the first step that fails, and later steps do not run. With a source and a
    // target step, converting runs source then target; inverting must start with the target's,
    // because the coordinates are then in the target system.
    return direction == Direction::kConvert ? std::all_of(steps_.begin(), steps_.end(), run)
                                            : std::all_of(steps_.rbegin(), steps_.rend(), run);
  }

  Steps steps_;
};

// A geographic system in another angular unit, or with a prime meridian of, say, 10 degrees, is
// not plain and still needs a step to reach degrees from Greenwich.
bool IsPlainDegrees(const CProjectionIEx& system) {
  return IsGeographicCS(system) && system.GetUnitCode() == UnitCode::kDegree &&
         FindPrjParamValue(*system.GetTransform(), ParamCode::kPrimeMeridian) == 0.0;
}

DatumGroup DatumGroupOf(const CProjectionIEx& system) {
  return DatumByCode(system.GetDatum()->GetCode()).group;
}

}  // namespace

Counted<CPrjConversionI> CreatePrjConversion(const CProjectionIEx& source,
                                             const CProjectionIEx& target) {
  ThrowNotSupportedIfFalse(!IsUnknownCS(source) && !IsUnknownCS(target));
  ThrowNotSupportedIfFalse(DatumGroupOf(source) == DatumGroupOf(target));

  Steps steps;
  // Datums of one group may still differ here. No step shifts between them, so the degrees pass
  // from one to the other unchanged.
  if (!source.GetDatum()->IsEqual(*target.GetDatum()) ||
      !source.GetTransform()->IsEqual(*target.GetTransform())) {
    if (!IsPlainDegrees(source)) steps.push_back(MakeCounted<CPrjConvRev>(source));
    if (!IsPlainDegrees(target)) steps.push_back(MakeCounted<CPrjConvFwd>(target));
  } else if (source.GetUnitCode() != target.GetUnitCode()) {
    // Same datum and transform: scaling directly spares the way through degrees.
    steps.push_back(CreateUnitConversion(*source.GetUnitCode(), *target.GetUnitCode()));
  }

  if (steps.empty()) return MakeCounted<COne2OneConv>();
  // A single step already answers both directions, so it needs no wrapper.
  if (steps.size() == 1) return steps.front();
  return MakeCounted<CPrjConvComb>(std::move(steps));
}

Counted<CPrjConversionI> CreateUnitConversion(UnitCode source, UnitCode target) {
  const SUnitDef* from = UnitByCode(source);
  // The target is looked up among units of the source's kind, so an unknown source, an unknown
  // target and a mismatch such as metres to degrees all end as null in the test below.
  const SUnitDef* to = from ? UnitByCode(target, from->kind()) : nullptr;
  if (!to) ThrowIMException(ErrorCode::kBadValue);
  return MakeCounted<CUnitConv>(*from, *to);
}

}  // namespace jvx
