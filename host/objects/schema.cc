/*
 * Builds table schemas from small COM objects, each of which keeps its whole state in one value
 * that its getters read and its setters write. The values nest: a geometry definition sits in a
 * field, fields in a list, a field list in an index, and indexes in a list of their own. A caller
 * fills the inner object and then hands it to the outer one. Lists are addressed by zero-based
 * position, which follows the order of adding.
 */
#include <algorithm>
#include <string>

#include "host/api/fields.h"
#include "host/objects/classes.h"
#include "host/objects/host_object.h"
#include "host/objects/text.h"

namespace host {
namespace {

struct GeometryDefValue {
  GeometryType type = GeometryType::kNone;
  ComPtr<ISpatialReference> reference;
  int32_t grid_count = 1;

  // Compares member by member, so a member added to the struct joins the comparison without
  // further code.
  bool operator==(const GeometryDefValue&) const = default;
};

class GeometryDef final : public ValueObject<GeometryDef, GeometryDefValue, IGeometryDefEdit> {
 public:
  HRESULT GetGeometryType(GeometryType* out) override { return HandOut(out, value_.type); }
  HRESULT GetSpatialReference(ISpatialReference** out) override {
    return HandOut(out, value_.reference);
  }
  HRESULT GetGridCount(int32_t* out) override { return HandOut(out, value_.grid_count); }

  HRESULT SetGeometryType(GeometryType type) override { return Store(value_.type, type); }
  HRESULT SetSpatialReference(ISpatialReference* reference) override {
    return Store(value_.reference, reference);
  }
  HRESULT SetGridCount(int32_t count) override { return Store(value_.grid_count, count); }
};

// A new field is nullable text of length 0 with no name. Length, precision and scale are
// independent of the type, and changing the type does not reset them.
struct FieldValue {
  std::u16string name;
  HostFieldType type = HostFieldType::kString;
  int32_t length = 0;
  int32_t precision = 0;
  int32_t scale = 0;
  bool nullable = true;
  Part<IGeometryDef> geometry;

  bool operator==(const FieldValue&) const = default;
};

class Field final : public ValueObject<Field, FieldValue, IFieldEdit> {
 public:
  HRESULT GetName(BSTR* out) override { return HandOut(out, value_.name); }
  HRESULT GetType(HostFieldType* out) override { return HandOut(out, value_.type); }
  HRESULT GetLength(int32_t* out) override { return HandOut(out, value_.length); }
  HRESULT GetPrecision(int32_t* out) override { return HandOut(out, value_.precision); }
  HRESULT GetScale(int32_t* out) override { return HandOut(out, value_.scale); }
  HRESULT IsNullable(VARIANT_BOOL* out) override { return HandOut(out, value_.nullable); }
  // The value holds a Part around the definition; callers get the interface inside it.
  HRESULT GetGeometryDef(IGeometryDef** out) override {
    return HandOut(out, value_.geometry.object());
  }

  HRESULT SetName(LPCOLESTR name) override { return Store(value_.name, TextOf(name)); }
  HRESULT SetType(HostFieldType type) override { return Store(value_.type, type); }
  HRESULT SetLength(int32_t length) override { return Store(value_.length, length); }
  HRESULT SetPrecision(int32_t digits) override { return Store(value_.precision, digits); }
  HRESULT SetScale(int32_t decimals) override { return Store(value_.scale, decimals); }
  // The interface's VARIANT_BOOL becomes a plain bool here, so VARIANT_TRUE, which is -1, is kept
  // as true.
  HRESULT SetNullable(VARIANT_BOOL nullable) override { return Store(value_.nullable, nullable); }
  HRESULT SetGeometryDef(IGeometryDef* definition) override {
    return Store(value_.geometry, definition);
  }
};

class Fields final : public ValueObject<Fields, std::vector<Part<IField>>, IFieldsEdit> {
 public:
  HRESULT GetCount(int32_t* out) override { return HandOutCount(out, value_); }
  HRESULT GetField(int32_t index, IField** out) override {
    // At refuses an index outside the list, and Answer turns that into the call's result.
    return Answer(out, [&] { return At(value_, index)->object(); });
  }
  // Walks the list from the front and answers the first match, so with duplicate names the later
  // field is never found. With fields "ID" and "Shape", "Shape" gives 1 and "Name" gives -1. A
  // missing name is thus a successful answer, and callers have to test for -1.
  HRESULT FindField(LPCOLESTR name, int32_t* out) override {
    return Answer(out, [&] {
      const auto found = std::ranges::find_if(value_, [&](const Part<IField>& field) {
        // The name is asked through the interface, so the search does not depend on the field
        // being this file's Field.
        return SameName(Ask(field.object(), &IField::GetName), TextOf(name));
      });
      return found == value_.end() ? -1 : static_cast<int32_t>(found - value_.begin());
    });
  }

  HRESULT AddField(IField* field) override {
    // Null is refused before the list is touched. A name already in the list is not, and the field
    // is added again at the end.
    return field ? Perform([&] { value_.emplace_back(field); }) : E_POINTER;
  }
  HRESULT SetField(int32_t index, IField* field) override {
    // Replaces in place, so other fields keep their positions. The index has to exist already; the
    // count itself is out of range and does not append.
    return field ? Perform([&] { *At(value_, index) = Part(field); }) : E_POINTER;
  }
};

// A new index is ascending and not unique. It carries a field list of its own, not positions in a
// table's list.
struct IndexValue {
  std::u16string name;
  Part<IFields> fields;
  bool unique = false;
  bool ascending = true;

  bool operator==(const IndexValue&) const = default;
};

class Index final : public ValueObject<Index, IndexValue, IIndexEdit> {
 public:
  HRESULT GetName(BSTR* out) override { return HandOut(out, value_.name); }
  HRESULT GetFields(IFields** out) override { return HandOut(out, value_.fields.object()); }
  HRESULT IsUnique(VARIANT_BOOL* out) override { return HandOut(out, value_.unique); }
  HRESULT IsAscending(VARIANT_BOOL* out) override { return HandOut(out, value_.ascending); }

  HRESULT SetName(LPCOLESTR name) override { return Store(value_.name, TextOf(name)); }
  HRESULT SetFields(IFields* fields) override { return Store(value_.fields, fields); }
  HRESULT SetUnique(VARIANT_BOOL unique) override { return Store(value_.unique, unique); }
  HRESULT SetAscending(VARIANT_BOOL ascending) override {
    return Store(value_.ascending, ascending);
  }
};

class Indexes final : public ValueObject<Indexes, std::vector<Part<IIndex>>, IIndexesEdit> {
 public:
  HRESULT GetCount(int32_t* out) override { return HandOutCount(out, value_); }
  HRESULT GetIndex(int32_t position, IIndex** out) override {
    return Answer(out, [&] { return At(value_, position)->object(); });
  }
  HRESULT AddIndex(IIndex* index) override {
    // As with fields, null is refused and duplicates are not; the new index takes the position
    // that equalled the count.
    return index ? Perform([&] { value_.emplace_back(index); }) : E_POINTER;
  }
};

}  // namespace

std::vector<HostClass> SchemaClasses() {
  return {{kGeometryDefClass, CreateComObject<GeometryDef>},
          {kFieldClass, CreateComObject<Field>},
          {kFieldsClass, CreateComObject<Fields>},
          {kIndexClass, CreateComObject<Index>},
          {kIndexesClass, CreateComObject<Indexes>}};
}

}  // namespace host
