// The dataset's read side beyond its schema: cursors, row counts, indexes and its name.

#include <algorithm>
#include <memory>
#include <span>
#include <vector>

#include "com/host_objects.h"
#include "host/api/errors.h"
#include "platform/com/safe_array.h"
#include "plugin/dataset/cursor_helper.h"
#include "plugin/dataset/dataset_helper.h"
#include "query/index/index.h"

namespace jvx {
namespace {

// Names the index that BuildIndexes adds for the shape field, apart from those that the engine
// lists.
constexpr std::u16string_view kSpatialIndexName = u"Shape";

// An empty name is not set here, so that BuildIndexes can still give the index the name of its
// field.
ComPtr<IIndexEdit> MakeIndex(std::u16string_view name) {
  const auto index = CreateHostInstance<IIndexEdit>(kIndexClass);
  ThrowIfFailed(index->SetUnique(VARIANT_FALSE));
  ThrowIfFailed(index->SetAscending(VARIANT_FALSE));
  if (!name.empty()) ThrowIfFailed(index->SetName(Bstr(name).get()));
  return index;
}

// Without `field` the index has an empty set, as every index has a set.
void SetIndexField(IIndexEdit& index, const ComPtr<IField>& field) {
  // The index gets a new set rather than one more field in its old set, so GetIndexes can call
  // this again to replace the field.
  const auto fields = CreateHostInstance<IFieldsEdit>(kFieldsClass);
  if (field) ThrowIfFailed(fields->AddField(field.get()));
  ThrowIfFailed(index.SetFields(fields.get()));
}

}  // namespace

ComPtr<IPlugInCursorHelper> JVXDatasetHelper::MakeCursor(const Fetch& fetch,
                                                         const VARIANT& selection) {
  // The reference, and `shape_class` taken from it below, point into `schema_` and hold until
  // CloseDatasetEngine.
  const DatasetSchema& schema = OpenSchema();
  const bool has_classes = !schema.classes.empty();
  // A class that does not exist, or has no field to read, gives a cursor without records.
  if ((has_classes && !schema.has_class(fetch.class_index)) ||
      schema.AttributeCount(fetch.class_index) == 0) {
    return MakeCom<JVXEmptyCursorHelper>();
  }
  // Null for a plain table. The next test reads through it unchecked, which holds because
  // FetchByEnvelope alone sets an envelope, and it refuses a dataset without classes first.
  const ShapeClass* shape_class = has_classes ? &schema.classes[fetch.class_index] : nullptr;
  // No record holds a shape of this class, so no rectangle can select one. Without a rectangle the
  // fetch goes on, for the other fields can still be read.
  if (fetch.envelope && shape_class->position == kNoRecordPosition) {
    return MakeCom<JVXEmptyCursorHelper>();
  }
  // The lock must outlive `slots`, which only views the host's array.
  const SafeArrayLock lock(selection);
  const std::span<const int32_t> slots = lock.elements();
  const size_t field_count = schema.field_map.size();
  // The columns are made again unless class and selection both match the last fetch. Slots past
  // the field count are ignored: with three fields, {0, 1, 2, 7} matches a kept {0, 1, 2}. The
  // size test must come before `first`, which needs that many elements.
  if (!columns_ || columns_class_ != fetch.class_index || slots.size() < field_count ||
      !std::ranges::equal(slots.first(field_count), columns_selection_)) {
    // Dropped before the new ones are made and set again last, so that a throw in between cannot
    // leave columns beside a class or selection they were not made for. Cursors that use the old
    // ones share their ownership.
    columns_.reset();
    // The classes share one set of attributes, and differ in the shape field.
    std::vector<uint32_t> field_map = schema.field_map;
    // Changes the copy only. With the shape field at index 1 and this class's shapes at position
    // 7, entry 1 becomes 7 and the rest stay.
    if (has_classes) field_map[schema.shape_field_index] = shape_class->position;
    auto columns = std::make_shared<const CursorColumns>(field_map, schema.field_types,
                                                         schema.shape_field_index, slots);
    columns_selection_.assign(slots.begin(), slots.begin() + field_count);
    columns_class_ = fetch.class_index;
    columns_ = std::move(columns);
  }

  const auto cursor = MakeCom<JVXCursorHelper>(*this, schema, shape_class);
  // The columns go in first, because SetUpQuery already reads a record.
  cursor->SetUpColumns(columns_);
  cursor->SetUpQuery({.where = fetch.where,
                      .object_id = fetch.object_id,
                      .envelope = fetch.envelope,
                      .strict = fetch.strict});
  return cursor;
}

HRESULT JVXDatasetHelper::FetchByID(int32_t class_index, uint32_t object_id,
                                    const VARIANT& selection, IPlugInCursorHelper** out) {
  return Answer(out, [&] {
    return MakeCursor({.class_index = class_index, .object_id = object_id}, selection);
  });
}

HRESULT JVXDatasetHelper::FetchAll(int32_t class_index, LPCOLESTR where, const VARIANT& selection,
                                   IPlugInCursorHelper** out) {
  return Answer(out, [&] {
    return MakeCursor({.class_index = class_index, .where = TextOf(where)}, selection);
  });
}

HRESULT JVXDatasetHelper::FetchByEnvelope(int32_t class_index, IEnvelope* envelope,
                                          VARIANT_BOOL strict, LPCOLESTR where,
                                          const VARIANT& selection, IPlugInCursorHelper** out) {
  // `out` is cleared before the envelope is looked at, so that a refused call leaves null there
  // too.
  if (!out) return E_POINTER;
  *out = nullptr;
  if (!envelope) return E_INVALIDARG;
  return Answer(out, [&] {
    // The request carries a pointer to this local, which is good only until MakeCursor returns.
    const EnvelopeBounds bounds = Ask(envelope, &IEnvelope::GetBounds);
    if (OpenSchema().classes.empty()) ThrowChainedError(kErrorNoShapeField, kCursorIid);
    // Only VARIANT_TRUE, which is -1, makes the fetch strict; a caller's 1 does not.
    return MakeCursor({.class_index = class_index,
                       .where = TextOf(where),
                       .envelope = &bounds,
                       .strict = strict == VARIANT_TRUE},
                      selection);
  });
}

// With two classes over 500 records, the answer for either is 500, whether or not a record has a
// shape of that class.
HRESULT JVXDatasetHelper::GetRowCount(int32_t class_index, uint32_t* out) {
  return Answer(out, [&]() -> uint32_t {
    const DatasetSchema& schema = OpenSchema();
    if (has_shape_ && !schema.has_class(class_index)) {
      ThrowChainedError(kErrorIndexOutOfRange, kFeatureClassContainerIid);
    }
    // Every class has all the table's records.
    if (schema.AttributeCount(class_index) == 0) return 0;
    return schema.direct_access->GetTotalRecordCount();
  });
}

ComPtr<IIndexes> JVXDatasetHelper::BuildIndexes(const DatasetSchema& schema, int32_t class_index) {
  const auto indexes = CreateHostInstance<IIndexesEdit>(kIndexesClass);
  // Without an engine list, the result holds at most the shape index added at the end.
  if (const Counted<CSMIndexesI> engine = schema.table->GetIndexes()) {
    for (uint32_t number = 0; number < engine->GetCount(); ++number) {
      const Counted<CSMFieldKeyCalcI> key = engine->GetFieldKeyCalc(number);
      // Searches the map backwards, from table column to host field. With a map of {0, 2, 3}, a
      // key on column 3 is found at offset 2, so it is host field 2. No key, or a column that the
      // map lacks, gives the end.
      const auto field =
          key ? std::ranges::find(schema.field_map, key->GetInputField()) : schema.field_map.end();
      std::u16string name(engine->GetIndexName(number).value_or(u""));
      const auto index = MakeIndex(name);
      ComPtr<IField> host_field;
      if (field != schema.field_map.end()) {
        host_field = Ask(schema.fields, &IFields::GetField,
                         static_cast<int32_t>(field - schema.field_map.begin()));
        if (name.empty()) name = Ask(host_field, &IField::GetName);
        ThrowIfFailed(index->SetName(Bstr(name).get()));
      }
      // `host_field` may still be null here: a named index on a column that the host does not see
      // stays in the list with an empty set, which GetIndexes passes over.
      SetIndexField(*index, host_field);
      // An index that has neither a name nor a field that the host sees is left out.
      if (!name.empty()) ThrowIfFailed(indexes->AddIndex(index.As<IIndex>().get()));
    }
  }
  if (schema.has_class(class_index)) {
    const auto index = MakeIndex(kSpatialIndexName);
    SetIndexField(*index, schema.classes[class_index].field);
    ThrowIfFailed(indexes->AddIndex(index.As<IIndex>().get()));
  }
  return indexes;
}

// The list is built once, for the class asked for first, and later calls only re-point its shape
// indexes. If class 0 came first, a call for class 1 finds the index over class 0's field and
// gives it class 1's. The host is handed a clone, never `indexes_` itself.
HRESULT JVXDatasetHelper::GetIndexes(int32_t class_index, IIndexes** out) {
  return Answer(out, [&] {
    const DatasetSchema& schema = OpenSchema();
    // A collection built without a class would never list the spatial index.
    if (!schema.classes.empty() && !schema.has_class(class_index)) {
      ThrowChainedError(kErrorIndexOutOfRange, kFeatureClassContainerIid);
    }
    if (!indexes_) {
      indexes_ = BuildIndexes(schema, class_index);
    } else if (!schema.classes.empty()) {
      // The shape indexes follow the class that is asked for.
      for (int32_t i = 0, count = Ask(indexes_, &IIndexes::GetCount); i < count; ++i) {
        const auto index = Ask(indexes_, &IIndexes::GetIndex, i);
        const auto fields = Ask(index, &IIndex::GetFields);
        if (!fields) ThrowComError(E_UNEXPECTED);
        // An index of a field that no class showed when the list was built has nothing to follow.
        if (Ask(fields, &IFields::GetCount) == 0) continue;
        // Looking at the first field is enough, since SetIndexField puts at most one in a set.
        const auto first = Ask(fields, &IFields::GetField, 0);
        // A geometry definition is what tells a shape field from an attribute, whose index is the
        // same for every class.
        if (Ask(first, &IField::GetGeometryDef)) {
          SetIndexField(*index.As<IIndexEdit>(), schema.classes[class_index].field);
        }
      }
    }
    return Ask(indexes_.As<IClone>(), &IClone::Clone).As<IIndexes>();
  });
}

HRESULT JVXDatasetHelper::GetDatasetName(IDatasetName** out) {
  // The name needs only the dataset's type, which the head of the file settles, so the table stays
  // unopened.
  return Answer(out, [&] {
    OpenDatasetFile();
    return factory_->MakeDatasetName(folder_, Type(), name_);
  });
}

}  // namespace jvx
