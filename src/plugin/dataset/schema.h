// What a table dataset shows of its engine table: the host's field set, one class for each shape
// field, and the extent and spatial reference of the shapes.

#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "base/counted.h"
#include "host/api/fields.h"
#include "platform/com/com_ptr.h"
#include "storage/table.h"
#include "values/geometry/primitives.h"

namespace jvx {

// The field under which the host sees record ids, the engine's and its own.
inline constexpr std::u16string_view kObjectIdFieldName = u"ObjectID";

// A record position that the table does not store.
inline constexpr uint32_t kNoRecordPosition = 0xFFFFFFFF;

// One shape field of the table.
struct ShapeClass {
  uint32_t position = kNoRecordPosition;  // of the field in the table's records
  CoordinateScale coordinates;
  ShapeRecordType record_type = ShapeRecordType::kPoint;
  ComPtr<IField> field;
};

// Everything that a table dataset holds while it is open.
struct DatasetSchema {
  Counted<CSMLLDatabaseI> table;
  Counted<CSMBlockSetI> block_set;
  Counted<CSMIDCrackerI> id_cracker;
  Counted<CSMDirectAccessI> direct_access;

  ComPtr<IFields> fields;
  // Of each host field: its record position, and its type. The object id comes first.
  std::vector<uint32_t> field_map;
  std::vector<HostFieldType> field_types;
  std::vector<ShapeClass> classes;
  // Of the first shape field in `fields`; -1 without one.
  int32_t shape_field_index = -1;
  EnvelopeBounds extent;

  bool has_class(int32_t index) const { return index >= 0 && index < std::ssize(classes); }
  // The attribute fields, the object id not counted, that a fetch of the class would read.
  size_t AttributeCount(int32_t class_index) const;
};

// Where the spatial reference of a dataset comes from.
struct SpatialReferenceSource {
  std::u16string_view dataset_path;
  int32_t default_code;  // negative for none
};

// Builds the field set of `table`, whose object-id field is `oid_position`. The spatial reference
// is made for the first shape field unless `reference` holds one already, and is set on every
// geometry definition. Throws ComError with the host's code, and the engine's exceptions.
DatasetSchema BuildSchema(Counted<CSMLLDatabaseI> table, const SpatialReferenceSource& source,
                          ComPtr<ISpatialReference>& reference);

}  // namespace jvx
