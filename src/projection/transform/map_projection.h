#pragma once

#include "base/exception.h"
#include "projection/geo_range.h"
#include "projection/transform/projected.h"

namespace jvx {

// Makes a finished transform of `Formulas`, a class derived from CBaseProjectedPTIm that has
// kClassName, kForm, kDefaults and FitToExtent.
template <typename Formulas>
class MapProjection final : public Formulas {
 public:
  static bool AcceptsRow(MethodCode method) { return Formulas::kForm.AcceptsRow(method); }

  explicit MapProjection(Editable editable = Editable::kYes)
      : MapProjection(Formulas::kDefaults, editable) {}
  // For an area given in degrees.
  explicit MapProjection(const RectF64& extent)
      : MapProjection(Formulas::FitToExtent(extent), Editable::kYes) {
    if (!IsGeoExtentValid(extent)) ThrowIMException(ErrorCode::kBadValue);
  }
  // From ProjectionValues, an SWktRecord or another transform.
  template <typename Source>
  MapProjection(const Source& source, Editable editable)
      : Formulas(Formulas::kForm, source, editable) {
    Formulas::Recompute();
  }

  std::u16string_view GetClassName() const override { return Formulas::kClassName; }
  Counted<CPrjTransformIEx> Clone() const override { return MakeCounted<MapProjection>(*this); }
};

}  // namespace jvx
