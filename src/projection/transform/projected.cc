/*
 * Wraps the formulas of a map projection in the steps they share: reading and checking parameters,
 * applying the central meridian and the false origin, converting units and storing. Going forward,
 * a longitude is first counted from the central meridian, then projected to miles, moved by the
 * false origin and last converted to the chosen unit; the inverse runs backwards. values_ holds
 * degrees and metres whatever that unit is. The constants of the formulas derive from values_ and
 * spheroid_, so a change to either after construction must end in Recompute.
 */
#include "projection/transform/projected.h"

#include <utility>

#include "projection/archive_fields.h"
#include "projection/geo_range.h"
#include "projection/text/wkt_record.h"
#include "values/units.h"

namespace jvx {
namespace {

// The false origin is optional and defaults to 0, while a value that the reader itself needs is
// not. A null reader, as in a form without an EPSG row, counts as missing values.
std::optional<ProjectionValues> ReadValues(ValueReader reader, const ParamSource& source) {
  auto values = reader ? reader(source) : std::nullopt;
  if (values) {
    values->false_easting = source(ParamCode::kFalseEasting).value_or(0);
    values->false_northing = source(ParamCode::kFalseNorthing).value_or(0);
  }
  return values;
}

// A complete set of parameters in the EPSG style comes first, whichever row the text names.
ProjectionValues ValuesOfText(const ProjectionForm& form, const SWktRecord& record) {
  const auto named_by = [&record](std::u16string_view SPrjParamDef::*name) {
    return [&record, name](ParamCode code) { return record.GetParameter(ParamByCode(code).*name); };
  };
  auto values = ReadValues(form.read_epsg_values, named_by(&SPrjParamDef::name));
  if (!values) values = ReadValues(form.read_values, named_by(&SPrjParamDef::wkt_name));
  const auto method = record.GetMethod();
  if (!values || !method || !form.AcceptsRow(*method)) ThrowIMException(ErrorCode::kBadValue);

  // A text states its false origin in its own linear unit, but values are kept in metres: with a
  // factor of 0.3048, an easting of 500000 becomes 152400.
  const double meters_per_unit = record.GetTableUnit(UnitKind::kLinear).factor;
  values->false_easting *= meters_per_unit;
  values->false_northing *= meters_per_unit;
  return *values;
}

ProjectionValues ValuesOfTransform(const ProjectionForm& form, const CPrjTransformI& other) {
  const MethodCode method = other.GetMethodCode();
  // A method foreign to the form also takes the EPSG branch; AcceptsRow rejects it below.
  const auto values =
      ReadValues(method == form.method ? form.read_values : form.read_epsg_values,
                 [&other](ParamCode code) { return FindPrjParamValue(other, code); });
  if (!values || !form.AcceptsRow(method)) ThrowIMException(ErrorCode::kBadValue);
  return *values;
}

bool IsPoint(const RectF64& rect) { return rect.left == rect.right && rect.top == rect.bottom; }
RectF64 RectOfPoint(PointF64 point) { return {point.x, point.y, point.x, point.y}; }

RectF64 Moved(const RectF64& rect, double dx, double dy) {
  return {rect.left + dx, rect.top + dy, rect.right + dx, rect.bottom + dy};
}

}  // namespace

CBaseProjectedPTIm::CBaseProjectedPTIm(const ProjectionForm& form, const ProjectionValues& values,
                                       Editable editable)
    : CBasePrjTransform(form.method),
      form_(form),
      editable_(editable),
      spheroid_(SpheroidByCode(form.spheroid).shape) {
  if (!form.AcceptsValues(values)) ThrowIMException(ErrorCode::kBadValue);
  InstallParams(values);
}

CBaseProjectedPTIm::CBaseProjectedPTIm(const ProjectionForm& form, const SWktRecord& record,
                                       Editable editable)
    : CBaseProjectedPTIm(form, ValuesOfText(form, record), editable) {
  unit_ = &record.GetTableUnit(UnitKind::kLinear);
}

CBaseProjectedPTIm::CBaseProjectedPTIm(const ProjectionForm& form, const CPrjTransformI& other,
                                       Editable editable)
    : CBaseProjectedPTIm(form, ValuesOfTransform(form, other), editable) {}

// The parameters are built anew so that their callbacks reach this object. The constants of the
// formulas need no Recompute, since the derived class's implicit copy constructor copies them.
CBaseProjectedPTIm::CBaseProjectedPTIm(const CBaseProjectedPTIm& other)
    : CBaseProjectedPTIm(other.form_, other.values_, other.editable_) {
  unit_ = other.unit_;
  spheroid_ = other.spheroid_;
}

void CBaseProjectedPTIm::InstallParams(const ProjectionValues& values) {
  std::vector<Counted<CPrjParamI>> params;
  for (const ParamRule& rule : form_.params) {
    const Editable editable = rule.range == ParamRange::kZero ? Editable::kNo : editable_;
    params.push_back(CreateFloat64Param(rule.code, editable, values[rule.code], this));
  }
  // Assigned once the whole list exists, so an exception while building it leaves the old
  // parameters and values in step.
  params_ = std::move(params);
  values_ = values;
}

Counted<CPrjParamI> CBaseProjectedPTIm::GetParam(uint16_t index) const {
  return index < params_.size() ? params_[index] : nullptr;
}

bool CBaseProjectedPTIm::CanChangeParam(ParamCode code, double value) const {
  ProjectionValues changed = values_;
  changed[code] = value;
  return form_.AcceptsValues(changed);
}

void CBaseProjectedPTIm::ParamChanged(ParamCode code, double value) {
  values_[code] = value;
  Recompute();
}

bool CBaseProjectedPTIm::SetUnitCode(UnitCode code) {
  const SUnitDef* unit = UnitByCode(code, UnitKind::kLinear);
  if (unit) unit_ = unit;
  return unit != nullptr;
}

void CBaseProjectedPTIm::SetSpheroid(SpheroidShape shape) {
  spheroid_ = shape;
  Recompute();
}

PointF64 CBaseProjectedPTIm::FalseOriginInMiles() const {
  return {values_.false_easting / kMetersPerMile, values_.false_northing / kMetersPerMile};
}

PointF64 CBaseProjectedPTIm::ProjectFromGreenwich(PointF64 point) const {
  // 170 degrees seen from a central meridian of -100 is 270, which wraps to -90.
  return Project({WrapLongitudeOnce(point.x - values_.central_meridian), point.y});
}

void CBaseProjectedPTIm::ForwardPoints(std::span<PointF64> points) const {
  const PointF64 origin = FalseOriginInMiles();
  for (PointF64& point : points) {
    const PointF64 miles = ProjectFromGreenwich(point);
    point = {miles.x + origin.x, miles.y + origin.y};
  }
  ConvertPointUnits(mile_, *unit_, points);
}

bool CBaseProjectedPTIm::InversePoints(std::span<PointF64> points) const {
  ConvertPointUnits(*unit_, mile_, points);
  const PointF64 origin = FalseOriginInMiles();
  for (PointF64& point : points) point = {point.x - origin.x, point.y - origin.y};
  // Stops at the first point that has no position on the globe. Those before it are then in
  // degrees, while it and the rest are in miles without the false origin.
  for (PointF64& point : points) {
    const auto degrees = Unproject(point);
    if (!degrees) return false;
    point = *degrees;
  }
  return true;
}

void CBaseProjectedPTIm::ForwardRect(RectF64& rect) const {
  if (rect.IsEmpty()) return;
  // A point takes the same way as in ForwardPoints, because ProjectRect expects a real extent.
  rect = IsPoint(rect)
             ? RectOfPoint(ProjectFromGreenwich({rect.left, rect.top}))
             : ProjectRect(NormalizeGeoExtent(ShiftGeoExtent(rect, -values_.central_meridian)));
  const PointF64 origin = FalseOriginInMiles();
  rect = Moved(rect, origin.x, origin.y);
  ConvertExtentUnits(mile_, *unit_, rect);
}

bool CBaseProjectedPTIm::InverseRect(RectF64& rect) const {
  if (rect.IsEmpty()) return true;
  ConvertExtentUnits(*unit_, mile_, rect);
  const PointF64 origin = FalseOriginInMiles();
  rect = Moved(rect, -origin.x, -origin.y);
  if (!IsPoint(rect)) return UnprojectRect(rect);

  const auto degrees = Unproject({rect.left, rect.top});
  if (degrees) rect = RectOfPoint(*degrees);
  return degrees.has_value();
}

std::optional<DatumCode> CBaseProjectedPTIm::Load(IM::CCoreLoadArcI& archive) {
  const StoredForm& stored = form_.stored;
  std::span<const ParamCode> fields = stored.fields.first(stored.older_field_count);
  ProjectionValues values;
  std::optional<DatumCode> datum;

  const auto first = ReadArchiveField<double>(archive);
  if (first == stored.marker) {
    fields = stored.fields;
  } else if (first == stored.legacy_marker) {
    const auto index = ReadArchiveField<uint32_t>(archive);
    ThrowArchiveBadIndexIfFalse(index < stored.legacy_datums.size());
    datum = stored.legacy_datums[index];
  } else if (!fields.empty()) {
    // In the oldest layout the double just read is no marker but the first field itself. For the
    // equidistant form, a body of -90 and 40 thus gives meridian -90 here and parallel 40 in the
    // loop below.
    values[fields.front()] = first;
    fields = fields.subspan(1);
  }
  for (const ParamCode field : fields) values[field] = ReadArchiveField<double>(archive);
  const SUnitDef* unit = first == stored.marker
                             ? UnitByCode(ReadArchiveField<UnitCode>(archive), UnitKind::kLinear)
                             : &mile_;
  // The last check before members change, so a body rejected up to here leaves the transform as it
  // was.
  ThrowArchiveBadIndexIfFalse(unit && form_.AcceptsValues(values));

  InstallParams(values);
  unit_ = unit;
  // Comes after InstallParams because it runs Recompute, which reads the new values. A legacy body
  // takes the spheroid of its datum, the others that of the form.
  SetSpheroid(SpheroidByCode(datum ? DatumByCode(*datum).spheroid : form_.spheroid).shape);
  return datum;
}

// Writes the current layout whichever one was loaded. The spheroid is not stored, so Load falls
// back to that of the form.
void CBaseProjectedPTIm::Save(IM::CCoreSaveArcI& archive) const {
  WriteArchiveField(archive, form_.stored.marker);
  for (const ParamCode field : form_.stored.fields) WriteArchiveField(archive, values_[field]);
  WriteArchiveField(archive, unit_->code);
}

}  // namespace jvx
