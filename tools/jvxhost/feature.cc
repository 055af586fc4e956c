/*
 * Writes shapes and cursor rows as GeoJSON text. Both public functions create a JsonWriter and
 * hand it by reference to the helpers, which append to it in document order, so each Begin needs
 * its End on the same path through the code. WriteGeometry picks the GeoJSON type; for polygons,
 * the sign that Winding returns decides both how rings are grouped and whether WriteRing reverses
 * them.
 */
#include "tools/jvxhost/feature.h"

#include <algorithm>
#include <vector>

#include "host/objects/text.h"
#include "tools/jvxhost/json_writer.h"

namespace jvxhost {
namespace {

void WritePoint(JsonWriter& json, const host::Point& point) {
  json.BeginArray().Double(point.x).Double(point.y).EndArray();
}

void WritePoints(JsonWriter& json, std::span<const host::Point> points) {
  json.BeginArray();
  for (const host::Point& point : points) WritePoint(json, point);
  json.EndArray();
}

// -1, 0 or 1: the sign of the ring's area, positive when it winds counter-clockwise. Measured from
// the first point, so that a small ring far from the origin keeps its sign.
int Winding(std::span<const host::Point> ring) {
  // Sums the cross products of a fan of triangles around the first point. For (0,0), (1,0), (1,1)
  // the only term is 1 * 1 - 1 * 0 = 1, so the ring is counter-clockwise. Fewer than three points
  // leave the sum at 0, and a closing point equal to the first adds nothing.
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
void WriteRing(JsonWriter& json, std::span<const host::Point> ring, int winding, bool exterior) {
  // Only a ring with the opposite sign is reversed: an exterior with -1 or a hole with 1. A
  // winding of 0 matches neither and is written in stored order.
  if (winding != (exterior ? -1 : 1)) return WritePoints(json, ring);
  json.BeginArray();
  std::for_each(ring.rbegin(), ring.rend(),
                [&](const host::Point& point) { WritePoint(json, point); });
  json.EndArray();
}

void WritePolygons(JsonWriter& json, const host::Geometry& shape) {
  json.BeginArray();
  const int outer = Winding(shape.part(0));
  for (size_t i = 0; i < shape.part_count(); ++i) {
    const int winding = Winding(shape.part(i));
    // Windings of -1, 1, -1 give two polygons: the first ring with the second as its hole, then
    // the third alone. A hole goes to the exterior most recently begun, so the stored order of
    // rings matters.
    const bool exterior = i == 0 || winding == outer;
    // A polygon's array stays open for its holes until the next exterior arrives; the last one is
    // closed after the loop.
    if (exterior && i > 0) json.EndArray();
    if (exterior) json.BeginArray();
    WriteRing(json, shape.part(i), winding, exterior);
  }
  if (shape.part_count() > 0) json.EndArray();
  json.EndArray();
}

void WriteGeometry(JsonWriter& json, const host::Geometry& shape) {
  if (shape.type() == GeometryType::kNone) {
    json.Value(nullptr);
    return;
  }
  json.BeginObject().Key("type");
  switch (shape.type()) {
    // Not reached, since an empty shape has returned above, before the object was begun.
    case GeometryType::kNone:
      break;
    case GeometryType::kPoint:
      json.Value("Point").Key("coordinates");
      WritePoint(json, shape.points()[0]);
      break;
    case GeometryType::kMultipoint:
      json.Value("MultiPoint").Key("coordinates");
      WritePoints(json, shape.points());
      break;
    case GeometryType::kPolyline:
      json.Value("MultiLineString").Key("coordinates").BeginArray();
      // Each part is a line of its own, and a single part is still wrapped as a MultiLineString.
      for (size_t i = 0; i < shape.part_count(); ++i) WritePoints(json, shape.part(i));
      json.EndArray();
      break;
    case GeometryType::kPolygon:
      json.Value("MultiPolygon").Key("coordinates");
      WritePolygons(json, shape);
      break;
  }
  json.EndObject();
}

}  // namespace

std::string GeometryJson(const host::Geometry& shape) {
  JsonWriter json;
  WriteGeometry(json, shape);
  return json.text();
}

std::string FeatureLine(const host::Cursor& cursor) {
  JsonWriter json;
  json.BeginObject().Key("type").Value("Feature").Key("id").Value(cursor.object_id());
  json.Key("properties").BeginObject();
  bool has_shape = false;
  // A field asked for twice is one property, where it was first asked for.
  std::vector<std::string> names;
  for (const host::FieldInfo& field : cursor.fields()) {
    if (field.type == HostFieldType::kGeometry) {
      has_shape = true;
      // The geometry follows the properties in the output, so the shape is only noted here and
      // written once the properties are closed.
      continue;
    }
    // Already written as the feature's id.
    if (field.type == HostFieldType::kObjectId) continue;
    std::string name = host::ToUtf8(field.name);
    // Names are compared exactly, as UTF-8. The first field of a name supplies the value; later
    // ones are dropped, which keeps the keys of the object unique.
    if (std::find(names.begin(), names.end(), name) != names.end()) continue;
    json.Key(name).Value(ValueJson(cursor.value(field)));
    names.push_back(std::move(name));
  }
  json.EndObject().Key("geometry");
  if (has_shape) {
    // The cursor is asked for its shape only when the shape field is among its fields.
    WriteGeometry(json, cursor.shape());
  } else {
    json.Value(nullptr);
  }
  return json.EndObject().text();
}

}  // namespace jvxhost
