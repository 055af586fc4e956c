/*
 * Works out weights from the records of one block. GetValue sends the two times to GetTime, which
 * divides a length field by the speed of the road group, and the rest to GetShapeValue, which
 * decodes a shape once and keeps the results in shape_values_. The constructor turns field names
 * into numbers, so that later reads need no search.
 */
#include "network/weights/managers/record_reader.h"

#include <cmath>
#include <limits>
#include <numbers>
#include <utility>

#include "base/exception.h"
#include "base/text/compare.h"
#include "network/road_groups/road_groups.h"
#include "network/weights/wrappers.h"
#include "values/geometry/shape.h"

namespace jvx {
namespace {

// NaN equals nothing, itself included, so it must be tested with isnan.
constexpr float kUnread = std::numeric_limits<float>::quiet_NaN();
// Lies outside the range of bearings and is exact in single precision, so it can be compared with
// == after the cast.
constexpr float kNoAzimuth = -1;
// The time for a road group without speed.
constexpr float kEndlessTime = 1.0e10f;
constexpr double kMinutesPerHour = 60;

// `index` counts from the first point, or back from the last.
PointF64 PointOf(const CShapeF64I& shape, bool from_last, uint32_t index) {
  const uint32_t count = shape.GetPointCount();
  PointF64 point;
  // The range test comes first, so the subtraction cannot wrap. Of 5 points, index 1 from the last
  // is point 3.
  ThrowIMExceptionIfFalse(index < count &&
                          shape.ReadExactly(from_last ? count - 1 - index : index, {&point, 1}));
  return point;
}

double AzimuthAt(const CShapeF64I& shape, bool last) {
  constexpr double kFullTurn = 2 * std::numbers::pi;
  const PointF64 end = PointOf(shape, last, 0);
  const PointF64 next = PointOf(shape, last, 1);
  // Without this, atan2 of two zeros would pass for a bearing due north.
  if (end.x == next.x && end.y == next.y) return kNoAzimuth;
  // With x as the first argument the angle runs clockwise from north: a step of (1, 0) gives 90,
  // and (-1, 0) gives -90, which becomes 270.
  const double angle = std::atan2(next.x - end.x, next.y - end.y);
  return (angle < 0 ? angle + kFullTurn : angle) * 360 / kFullTurn;
}

double ShapeValue(const CShapeF64I& shape, BuiltInWeight weight) {
  using enum BuiltInWeight;
  const bool last = weight == kToX || weight == kToY || weight == kToAzimuth;
  // Relies on the azimuths following the coordinates in the enum. The times come later still and
  // must not be passed in.
  if (weight >= kFromAzimuth) return AzimuthAt(shape, last);
  const PointF64 end = PointOf(shape, last, 0);
  return weight == kFromX || weight == kToX ? end.x : end.y;
}

}  // namespace

CSMReader::CSMReader(CSMBlockData data, std::span<const std::u16string> configured)
    : data_(std::move(data)) {
  for (const std::u16string& name : configured) {
    const std::optional<uint32_t> field = data_.fields().Find(name);
    ThrowExceptionIfFalse(field.has_value());
    configured_fields_.push_back(*field);
    // The fields for the times are looked for only among the configured names. When one is not
    // listed its number stays empty, and a time that needs it throws.
    if (EqualsNoCase(name, u"Length")) length_field_ = field;
    if (EqualsNoCase(name, u"Length2")) length2_field_ = field;
    if (EqualsNoCase(name, u"RoadGroup")) road_group_field_ = field;
  }
}

std::optional<float> CSMReader::GetValue(uint32_t record, BuiltInWeight weight,
                                         const CRoadGroupsInfoI* speeds) {
  if (weight == BuiltInWeight::kTime) return GetTime(record, length_field_, speeds);
  if (weight == BuiltInWeight::kTime2) return GetTime(record, length2_field_, speeds);
  return GetShapeValue(record, weight);
}

std::optional<float> CSMReader::GetShapeValue(uint32_t record, BuiltInWeight weight) {
  // This reference stays good while the other vectors grow, because the outer container is a fixed
  // array.
  std::vector<float>& values = shape_values_[static_cast<size_t>(weight)];
  // A vector reaches only as far as the highest record stored so far, so a record past its end
  // counts as unread too.
  if (record >= values.size() || std::isnan(values[record])) {
    const CShapeF64I* shape = data_.GetShape(record);
    ThrowIMExceptionIfFalse(shape != nullptr);
    if (record >= values.size()) values.resize(size_t{record} + 1, kUnread);
    // The record's other shape values that are read at all come with the one decode. One that the
    // shape cannot give stays unread, and throws when it is asked for.
    for (uint32_t other = 0; other < kShapeWeightCount; ++other) {
      std::vector<float>& others = shape_values_[other];
      // An empty vector means that nobody has asked this block for that weight yet.
      if (other == static_cast<uint32_t>(weight) || others.empty()) continue;
      if (record >= others.size()) others.resize(size_t{record} + 1, kUnread);
      try {
        others[record] = static_cast<float>(ShapeValue(*shape, static_cast<BuiltInWeight>(other)));
      } catch (const CException&) {
      }
    }
    // Stands outside the try, so a failure for the requested weight reaches the caller and the
    // entry stays NaN.
    values[record] = static_cast<float>(ShapeValue(*shape, weight));
  }
  // Only azimuths are tested, because -1 is a valid coordinate.
  if (weight >= BuiltInWeight::kFromAzimuth && values[record] == kNoAzimuth) return std::nullopt;
  return values[record];
}

float CSMReader::GetTime(uint32_t record, std::optional<uint32_t> length_field,
                         const CRoadGroupsInfoI* speeds) {
  const auto group = WeightToInteger<uint32_t>(ReadField(record, road_group_field_));
  const std::optional<float> speed = speeds ? speeds->GetValue(group) : std::nullopt;
  ThrowIMExceptionIfFalse(speed.has_value());
  // Written as a negation so that a NaN speed also ends here, along with zero and negative ones,
  // before the division.
  if (!(*speed > 0)) return kEndlessTime;
  const float hours = ReadField(record, length_field) / *speed;
  // A length of 30 at speed 60 is 0.5 hours, which gives 30 minutes.
  return static_cast<float>(hours * kMinutesPerHour);
}

float CSMReader::ReadField(uint32_t record, std::optional<uint32_t> field) {
  const std::optional<float> value = field ? data_.GetFloat(record, *field) : std::nullopt;
  ThrowIMExceptionIfFalse(value.has_value());
  return *value;
}

}  // namespace jvx
