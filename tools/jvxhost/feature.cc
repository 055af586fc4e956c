#include "tools/jvxhost/feature.h"

#include <algorithm>

#include "host/objects/text.h"

namespace jvxhost {
namespace {

Json PointJson(const host::Point& point) { return Json::array({point.x, point.y}); }

Json PointsJson(std::span<const host::Point> points) {
  Json coordinates = Json::array();
  for (const host::Point& point : points) coordinates.push_back(PointJson(point));
  return coordinates;
}

// -1, 0 or 1: the sign of the ring's area, positive when it winds counter-clockwise. Measured from
// the first point, so that a small ring far from the origin keeps its sign.
int Winding(std::span<const host::Point> ring) {
  double twice_area = 0;
  for (size_t i = 1; i + 1 < ring.size(); ++i) {
    const double ax = ring[i].x - ring[0].x, ay = ring[i].y - ring[0].y;
    const double bx = ring[i + 1].x - ring[0].x, by = ring[i + 1].y - ring[0].y;
    twice_area += ax * by - bx * ay;
  }
  return (twice_area > 0) - (twice_area < 0);
}

// A ring as the right-hand rule of GeoJSON winds it: an exterior counter-clockwise, a hole
// clockwise. A ring without an area stays as stored.
Json RingJson(std::span<const host::Point> ring, int winding, bool exterior) {
  Json coordinates = PointsJson(ring);
  if (winding == (exterior ? -1 : 1)) {
    std::reverse(coordinates.begin(), coordinates.end());
  }
  return coordinates;
}

Json PolygonsJson(const host::Geometry& shape) {
  Json polygons = Json::array();
  const int outer = Winding(shape.part(0));
  for (size_t i = 0; i < shape.part_count(); ++i) {
    const int winding = Winding(shape.part(i));
    const bool exterior = i == 0 || winding == outer;
    if (exterior) polygons.push_back(Json::array());
    polygons.back().push_back(RingJson(shape.part(i), winding, exterior));
  }
  return polygons;
}

Json GeometryObject(const char* type, Json coordinates) {
  return {{"type", type}, {"coordinates", std::move(coordinates)}};
}

}  // namespace

Json GeometryJson(const host::Geometry& shape) {
  switch (shape.type()) {
    case GeometryType::kNone:
      return nullptr;
    case GeometryType::kPoint:
      return GeometryObject("Point", PointJson(shape.points()[0]));
    case GeometryType::kMultipoint:
      return GeometryObject("MultiPoint", PointsJson(shape.points()));
    case GeometryType::kPolyline: {
      Json lines = Json::array();
      for (size_t i = 0; i < shape.part_count(); ++i) lines.push_back(PointsJson(shape.part(i)));
      return GeometryObject("MultiLineString", std::move(lines));
    }
    case GeometryType::kPolygon:
      return GeometryObject("MultiPolygon", PolygonsJson(shape));
  }
  return nullptr;
}

std::string FeatureLine(const host::Cursor& cursor) {
  Json properties = Json::object();
  bool has_shape = false;
  for (const host::FieldInfo& field : cursor.fields()) {
    if (field.type == HostFieldType::kGeometry) {
      has_shape = true;
    } else if (field.type != HostFieldType::kObjectId) {
      properties[host::ToUtf8(field.name)] = ValueJson(cursor.value(field));
    }
  }
  const Json feature = {{"type", "Feature"},
                        {"id", cursor.object_id()},
                        {"properties", std::move(properties)},
                        {"geometry", has_shape ? GeometryJson(cursor.shape()) : nullptr}};
  return feature.dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace jvxhost
