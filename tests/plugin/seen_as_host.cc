/*
 * Turns a table read through the host's objects into plain kit values that can be compared with a
 * sample table. SeeAsHost takes the fields and shape type first, then walks the cursor once,
 * passing each row's values and shape through the two Seen overloads.
 */
#include "plugin/seen_as_host.h"

#include <cstdio>

#include "base/ole_date.h"
#include "base/text/conversion.h"
#include "host/objects/cursor.h"
#include "host/objects/geometry.h"
#include "host/objects/table.h"
#include "platform/com/calls.h"

namespace jvx {
namespace {

std::optional<kit::SeenShape> Seen(const host::Geometry& shape) {
  if (shape.empty()) return std::nullopt;
  kit::SeenShape parts;
  for (size_t part = 0; part < shape.part_count(); ++part) {
    parts.emplace_back();
    for (const host::Point point : shape.part(part)) parts.back().push_back({point.x, point.y});
  }
  return parts;
}

}  // namespace

kit::SeenValue Seen(const VARIANT& value) {
  switch (value.vt) {
    // Integers and doubles both end as double, which holds every 32-bit integer exactly, so 7 and
    // 7.0 are seen alike.
    case VT_I4:
      return static_cast<double>(value.lVal);
    case VT_R8:
      return value.dblVal;
    case VT_BSTR:
      return ToUtf8(value.bstrVal);
    case VT_DATE: {
      const DateParts parts = OleDateToParts(value.date).value();
      char text[32];
      // Zero padding gives fixed-width text for four-digit years, such as 2024-03-05T07:08:09: 19
      // characters and the terminator, within the 32 bytes.
      std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d", parts.year, parts.month,
                    parts.day, parts.hour, parts.minute, parts.second);
      return std::string(text);
    }
    default:
      return {};
  }
}

kit::SeenTable SeeAsHost(host::Table& table) {
  kit::SeenTable seen;
  for (const host::FieldInfo& field : table.fields()) {
    seen.fields.push_back({ToUtf8(field.name), std::string(host::FieldTypeName(field.type))});
  }
  seen.shape_type = host::GeometryTypeName(Ask(&table, &IFeatureClass::GetGeometryType));
  for (host::Cursor cursor(table); cursor.Next();) {
    kit::SeenRow& row = seen.rows.emplace_back(kit::SeenRow{.oid = cursor.object_id()});
    for (const host::FieldInfo& field : cursor.fields()) {
      // These two go to the row's oid and shape instead, so values holds attributes only.
      if (field.type == HostFieldType::kObjectId || field.type == HostFieldType::kGeometry) {
        continue;
      }
      row.values[ToUtf8(field.name)] = Seen(cursor.value(field));
    }
    row.shape = Seen(cursor.shape());
  }
  return seen;
}

}  // namespace jvx
