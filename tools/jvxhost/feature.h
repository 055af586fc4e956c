// Rows as GeoJSON features, one to a line:
//
//   {"type":"Feature","id":7,"properties":{"NAME":"Row 3","OPENED":"2003-05-01T00:00:00"},
//    "geometry":{"type":"MultiLineString","coordinates":[[[-500.0,-400.0],[-300.0,-398.5]]]}}

#pragma once

#include <string>

#include "host/objects/cursor.h"
#include "host/objects/geometry.h"

namespace jvxhost {

// A Point, MultiPoint, MultiLineString or MultiPolygon with every part and point as stored, or null
// for an empty shape. Of the rings of a polygon, each that winds as the first does begins a new
// polygon, and the others are its holes; each is written as RFC 7946 winds it (an exterior
// counter-clockwise, a hole clockwise), from its first point on, so a ring stored the other way
// comes reversed.
std::string GeometryJson(const host::Geometry& shape);

// The cursor's current row. The object id is the feature's id, and the other fields that were asked
// for are its properties. Its geometry is null unless the shape field was asked for.
std::string FeatureLine(const host::Cursor& cursor);

}  // namespace jvxhost
