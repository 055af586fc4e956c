/*
 * Translates an engine table into what the host sees: a collection of fields, and a class with
 * geometry type, coordinates and extent for each shape field. BuildSchema runs a SchemaBuilder
 * once; it puts the object id first and then walks the table's fields in order, sending shape
 * fields through AddShapeField and the others through PropertiesOf and MakeField. Append keeps the
 * host's fields, their record positions and their types in parallel. The spatial reference belongs
 * to the caller and is made for the first shape field that finds it unset, then shared by the
 * later ones.
 */
#include "plugin/dataset/schema.h"

#include <algorithm>

#include "base/exception.h"
#include "base/text/compare.h"
#include "com/host_objects.h"
#include "host/api/geometry.h"
#include "host/api/spatial_reference.h"
#include "host/core/file_system_path.h"
#include "platform/com/calls.h"
#include "platform/com/error_info.h"
#include "plugin/file_names.h"
#include "query/spatial/shape_info.h"
#include "values/named_field.h"

namespace jvx {
namespace {

constexpr std::u16string_view kShapeFieldName = u"Shape";
// About a millimetre, in degrees.
constexpr double kGeographicTolerance = 8.98315284119522e-9;
// Coordinates within this many units of zero can be longitudes and latitudes.
constexpr double kGeographicBound = 400;

struct FieldProperties {
  std::u16string_view name;
  HostFieldType type;
  bool nullable = true;
  int32_t length = 0;
  int32_t precision = 0;
  int32_t scale = 0;
};

ComPtr<IFieldEdit> MakeField(const FieldProperties& properties) {
  const auto field = CreateHostInstance<IFieldEdit>(kFieldClass);
  ThrowIfFailed(field->SetName(Bstr(properties.name).get()));
  ThrowIfFailed(field->SetType(properties.type));
  ThrowIfFailed(field->SetNullable(ToVariantBool(properties.nullable)));
  ThrowIfFailed(field->SetLength(properties.length));
  ThrowIfFailed(field->SetPrecision(properties.precision));
  ThrowIfFailed(field->SetScale(properties.scale));
  return field;
}

// Empty for a kind that the host is not shown.
std::optional<FieldProperties> PropertiesOf(std::u16string_view name, const CDFieldType& type) {
  // Dates and times return these starting values unchanged, so both reach the host as kDate with
  // length, precision and scale 0.
  FieldProperties properties = {.name = name, .type = HostFieldType::kDate};
  switch (type.GetKind()) {
    case FieldKind::kString:
      properties.type = HostFieldType::kString;
      properties.length = static_cast<int32_t>(type.As<CStringField>().GetWidth().value_or(0));
      return properties;
    case FieldKind::kInt32:
      properties.type = HostFieldType::kInteger;
      properties.precision = static_cast<int32_t>(type.As<CINT32Field>().GetWidth().value_or(0));
      properties.length = 4;
      return properties;
    case FieldKind::kFixedPt: {
      const auto& fixed = type.As<CFixedPtField>();
      // Without a width there is no precision to report, so the field is hidden. A width of 10
      // with 2 decimals gives precision 10, scale 2 and the 8 bytes of a double.
      if (!fixed.GetWidth()) return std::nullopt;
      properties.type = HostFieldType::kDouble;
      properties.precision = static_cast<int32_t>(*fixed.GetWidth());
      properties.scale = static_cast<int32_t>(fixed.GetDecimals());
      properties.length = 8;
      return properties;
    }
    case FieldKind::kDate:
    case FieldKind::kTime:
      return properties;
    default:
      return std::nullopt;
  }
}

std::pair<GeometryType, ShapeRecordType> GeometryOf(ShapeType shape_type) {
  switch (shape_type) {
    case ShapeType::kPoint:
      return {GeometryType::kPoint, ShapeRecordType::kPoint};
    case ShapeType::kLine:
      return {GeometryType::kPolyline, ShapeRecordType::kPolyline};
    case ShapeType::kPolygon:
      return {GeometryType::kPolygon, ShapeRecordType::kPolygon};
    default:
      // Shape types other than the three above are shown as multipoints, and the record type
      // follows the geometry type in each case.
      return {GeometryType::kMultipoint, ShapeRecordType::kMultipoint};
  }
}

// The stored extent, whose ends lie one past the shapes, in host coordinates.
EnvelopeBounds HostExtent(const Extent32& box, const CoordinateScale& coordinates) {
  // Ordering the ends before the conversion copes with a box stored in reverse: with x_min 10 and
  // x_end 4, `low` takes 4 and `high` takes 10.
  const PointF64 low =
      coordinates.ToReal(std::min(box.x_min, box.x_end), std::min(box.y_min, box.y_end));
  const PointF64 high =
      coordinates.ToReal(std::max(box.x_min, box.x_end), std::max(box.y_min, box.y_end));
  return {low.x, low.y, high.x, high.y};
}

EnvelopeBounds Union(const EnvelopeBounds& a, const EnvelopeBounds& b) {
  if (a.empty()) return b;
  return {std::min(a.xmin, b.xmin), std::min(a.ymin, b.ymin), std::max(a.xmax, b.xmax),
          std::max(a.ymax, b.ymax)};
}

ComPtr<ISpatialReference> ReadSpatialReference(const SpatialReferenceSource& source) {
  // Each route that fails leads to the next, but memory running out fails the schema rather than
  // leave its shapes without their coordinate system.
  ComPtr<IUnknown> environment;
  // Failures other than lack of memory are swallowed here and leave `environment` unset; the
  // unknown coordinate system at the end then serves.
  ThrowIfOutOfMemory(CatchComErrors([&] {
    environment = CreateHostObject(kSpatialReferenceEnvironmentClass);
    return S_OK;
  }));
  if (const auto reader = environment.TryAs<ISpatialReferenceReader>()) {
    // Named after the whole table file first, as roads.jvx.prj, then as roads.prj.
    const std::u16string beside_file =
        std::u16string(source.dataset_path) + std::u16string(kProjectionExtension);
    const std::u16string beside_name =
        FileSystemPath(source.dataset_path).SetExtension(kProjectionExtension).text();
    for (const std::u16string& file : {beside_file, beside_name}) {
      ComPtr<ISpatialReference> reference;
      // Success alone is not enough: a call may succeed and still hand out no object, and then the
      // next file is tried.
      if (SUCCEEDED(ThrowIfOutOfMemory(reader->CreateFromFile(file.c_str(), reference.Put()))) &&
          reference) {
        return reference;
      }
    }
  }
  if (const auto catalog = environment.TryAs<ISpatialReferenceCatalog>();
      catalog && source.default_code >= 0) {
    ComPtr<ISpatialReference> reference;
    if (SUCCEEDED(
            ThrowIfOutOfMemory(catalog->CreateFromCode(source.default_code, reference.Put()))) &&
        reference) {
      return reference;
    }
  }
  SetErrorInfo(nullptr);  // about the routes not taken
  return CreateHostInstance<ISpatialReference>(kUnknownCoordinateSystemClass);
}

// `domain` is the extent of the shape field for which the reference is made.
ComPtr<ISpatialReference> MakeSpatialReference(const SpatialReferenceSource& source,
                                               const EnvelopeBounds& domain) {
  // Without a path, the names looked for beside the table would consist of the bare extension.
  if (source.dataset_path.empty()) ThrowComError(E_UNEXPECTED);
  ComPtr<ISpatialReference> reference = ReadSpatialReference(source);

  // The three interfaces are optional, and a reference that lacks one is left without that
  // setting. Where one is offered, a failing call fails the schema.
  if (const auto area = reference.TryAs<ISpatialDomain>()) {
    const auto envelope = CreateHostInstance<IEnvelope>(kEnvelopeClass);
    ThrowIfFailed(envelope->SetBounds(domain));
    ThrowIfFailed(area->SetDomain(envelope.get()));
  }
  if (const auto resolution = reference.TryAs<ISpatialResolution>()) {
    ThrowIfFailed(resolution->SetDefaultResolution());
  }
  if (const auto tolerance = reference.TryAs<ISpatialTolerance>()) {
    // All four bounds must lie strictly inside the limit. An extent of -180 to 180 by -90 to 90
    // qualifies; one that reaches x = 500000 does not and gets the default tolerance, even if the
    // reference is geographic.
    const bool near_zero = -kGeographicBound < domain.xmin && domain.xmax < kGeographicBound &&
                           -kGeographicBound < domain.ymin && domain.ymax < kGeographicBound;
    ThrowIfFailed(reference.TryAs<IGeographicReference>() && near_zero
                      ? tolerance->SetTolerance(kGeographicTolerance)
                      : tolerance->SetDefaultTolerance());
  }
  return reference;
}

// Serves for one Build, which moves the schema out. It keeps references to the caller's source and
// spatial reference, so it must not outlive them; BuildSchema uses it as a temporary within one
// expression.
class SchemaBuilder {
 public:
  SchemaBuilder(Counted<CSMLLDatabaseI> table, const SpatialReferenceSource& source,
                ComPtr<ISpatialReference>& reference)
      : source_(source), reference_(reference) {
    schema_.table = std::move(table);
  }

  DatasetSchema Build() {
    CSMLLDatabaseI& table = *schema_.table;
    // A table with a stored field of that name has no id field.
    const std::optional<uint32_t> oid = table.GetOidField();
    if (!oid) ThrowComError(E_UNEXPECTED);

    fields_ = CreateHostInstance<IFieldsEdit>(kFieldsClass);
    // Appended before the loop, so the object id has index 0 in the host's fields whatever its
    // position in the record.
    Append(MakeField(
               {.name = kObjectIdFieldName, .type = HostFieldType::kObjectId, .nullable = false}),
           *oid);
    for (uint32_t entry = 0; entry < table.GetAllFieldCount(); ++entry) {
      const Counted<CAttFieldI> field = table.GetAllField(entry);
      const std::optional<uint32_t> position = table.MapFieldIndex(entry);
      // `oid` holds a value here, so a field without a record position does not equal it and goes
      // on to the tests below.
      if (!field || position == oid) continue;
      const Counted<CDFieldType> type = field->GetFieldType();
      if (!type) continue;
      // A shape field is taken even without a record position, which kNoRecordPosition then marks.
      // Another field needs a position, since its value could not be found in a record otherwise.
      if (const auto* shape = type->AsIf<CShape32ITypedField>()) {
        AddShapeField(field->GetName(), *shape, position.value_or(kNoRecordPosition));
      } else if (const auto properties = PropertiesOf(field->GetName(), *type);
                 properties && position) {
        Append(MakeField(*properties), *position);
      }
    }
    schema_.fields = fields_;
    return std::move(schema_);
  }

 private:
  // Index i of the host's fields must match index i of both vectors, so fields are added nowhere
  // else. AddField comes first: if it throws, the vectors have not grown.
  void Append(const ComPtr<IFieldEdit>& field, uint32_t position) {
    ThrowIfFailed(fields_->AddField(field.get()));
    schema_.field_map.push_back(position);
    schema_.field_types.push_back(Ask(field, &IField::GetType));
  }

  void AddShapeField(std::u16string_view name, const CShape32ITypedField& type, uint32_t position) {
    ShapeClass shape;
    shape.position = position;
    EnvelopeBounds extent = {0, 0, 0, 0};
    if (position != kNoRecordPosition) {
      const Counted<CSMShapeInfoI> info = schema_.table->GetShapeInfo(position);
      ThrowNotSupportedIfFalse(static_cast<bool>(info));
      shape.coordinates = {info->GetCoordinateScale(), info->GetCoordinateOrigin()};
      extent = HostExtent(info->GetExtent(), shape.coordinates);
    }
    // The first shape field sets the extent outright, and later ones widen it. This relies on the
    // class being pushed at the end of the method.
    schema_.extent = schema_.classes.empty() ? extent : Union(schema_.extent, extent);

    // A prefix is enough and case is ignored: "SHAPE" and "shape_1" both become "Shape", while
    // "Outline" keeps its name.
    const bool shape_named = name.size() >= kShapeFieldName.size() &&
                             EqualsNoCase(name.substr(0, kShapeFieldName.size()), kShapeFieldName);
    const auto field =
        MakeField({.name = shape_named ? kShapeFieldName : name, .type = HostFieldType::kGeometry});
    const auto [geometry_type, record_type] = GeometryOf(type.GetShapeType());
    shape.record_type = record_type;

    const auto definition = CreateHostInstance<IGeometryDefEdit>(kGeometryDefClass);
    ThrowIfFailed(definition->SetGridCount(0));
    ThrowIfFailed(definition->SetGeometryType(geometry_type));
    // A reference that the caller already holds is used as it is, with the domain it was given.
    // One made here is written to the caller's pointer at once, so it remains there even if a
    // later step throws.
    if (!reference_) reference_ = MakeSpatialReference(source_, extent);
    ThrowIfFailed(definition->SetSpatialReference(reference_.get()));
    ThrowIfFailed(field->SetGeometryDef(definition.get()));
    shape.field = field.As<IField>();

    // The classes share the attributes; only the first shape field is among them.
    if (schema_.classes.empty()) {
      // Taken before Append, when the size is the index that the field is about to get: after the
      // object id and two attributes it is 3.
      schema_.shape_field_index = static_cast<int32_t>(schema_.field_map.size());
      Append(field, position);
    }
    schema_.classes.push_back(std::move(shape));
  }

  const SpatialReferenceSource& source_;
  ComPtr<ISpatialReference>& reference_;
  DatasetSchema schema_;
  ComPtr<IFieldsEdit> fields_;
};

}  // namespace

size_t DatasetSchema::AttributeCount(int32_t class_index) const {
  // The object id is left out, and so is a shape that is not stored in the record. With the id, a
  // shape and two attributes the size is 4: the result is 3 when the shape has a position and 2
  // when it has none. Build puts the id in first, so the subtraction does not wrap for a schema it
  // made.
  size_t attributes = field_map.size() - 1;
  if (has_class(class_index) && classes[class_index].position == kNoRecordPosition) --attributes;
  return attributes;
}

DatasetSchema BuildSchema(Counted<CSMLLDatabaseI> table, const SpatialReferenceSource& source,
                          ComPtr<ISpatialReference>& reference) {
  return SchemaBuilder(std::move(table), source, reference).Build();
}

}  // namespace jvx
