#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "com/unknown.h"
#include "host/api/plugin_dataset.h"
#include "plugin/dataset/schema.h"
#include "plugin/dataset/shape_record.h"
#include "query/spatial/shape_info.h"
#include "values/record.h"
#include "values/value.h"

namespace jvx {

class JVXDatasetHelper;

inline constexpr std::u16string_view kCursorErrorSource = u"wexoDataSourcesFile.FeatureCursor";

// The host's date of a stored date or time; empty for one that the calendar does not have.
std::optional<double> ToOleDate(const TimeValue& time);

// What a cursor reads: all records, those with one object id, or those that a where clause or a
// rectangle selects, or both.
struct CursorQuery {
  std::u16string_view where = {};
  std::optional<uint32_t> object_id = std::nullopt;
  const EnvelopeBounds* envelope = nullptr;  // in host coordinates
  bool strict = false;  // the shape of a record whose envelope misses it is refused
};

// Which columns of the table a cursor reads and where their values go. Made once for a class and a
// selection, and shared by the cursors that read with them.
struct CursorColumns {
  // A column whose value goes to a slot of the host's.
  struct ValueColumn {
    uint32_t column;
    int32_t slot;
    HostFieldType type;
    uint32_t value = 0;  // its place in a row's values, which are read in the order of the columns
  };

  // Throws ComError. `field_map` is the dataset's, pointed at the class's shape field; `slots`
  // holds one slot for each field, or kFieldNotWanted.
  CursorColumns(std::span<const uint32_t> field_map, std::span<const HostFieldType> types,
                int32_t shape_field_index, std::span<const int32_t> slots);

  std::vector<uint32_t> positions;  // of the columns in the table's records
  // The integers, then the texts, the doubles and the rest, so that a row's values need no sorting
  // out; all in the columns' order where two columns share a slot.
  std::vector<ValueColumn> value_columns;
  size_t integer_columns = 0;
  size_t text_columns = 0;
  size_t real_columns = 0;
  std::vector<uint32_t> value_indices;  // the columns of `value_columns`, in the columns' order
  std::optional<uint32_t> shape_column;
  bool shape_missing = true;
};

// Walks the records of one class of a dataset, block by block, and hands their values and shapes
// to the host. Each cursor keeps its dataset and the engine table open.
class JVXCursorHelper final
    : public Implements<Unknown, IPlugInCursorHelper, IPlugInFastQueryValues> {
 public:
  static constexpr ClassIdentity kIdentity = {u"JVXCursorHelper",
                                              MakeGuid("EFE7E221-6CA5-4FEA-AC2A-DE1B01CC82F7"),
                                              kCursorErrorSource, u"\"\""};

  // `shape_class` is null for a plain table.
  JVXCursorHelper(JVXDatasetHelper& dataset, const DatasetSchema& schema,
                  const ShapeClass* shape_class);

  // Both throw ComError; the cursor is then unusable. `field_map` is the dataset's, pointed at the
  // class's shape field; `selection` holds one slot for each field, or kFieldNotWanted. The first
  // record is read at once: a failure to do so fails the query.
  void SetUpColumns(std::span<const uint32_t> field_map, std::span<const HostFieldType> types,
                    int32_t shape_field_index, const VARIANT& selection);
  // The same with columns made before, which the cursor keeps.
  void SetUpColumns(std::shared_ptr<const CursorColumns> columns);
  void SetUpQuery(const CursorQuery& query);

  HRESULT NextRecord() override;
  HRESULT IsFinished(VARIANT_BOOL* out) override;
  HRESULT QueryValues(IUnknown*, int32_t*) override { return E_NOTIMPL; }
  HRESULT QueryShape(IGeometry* geometry) override;
  HRESULT FastQueryValues(ValueSlot* slots) override;

 private:
  using ValueColumn = CursorColumns::ValueColumn;

  static void FillAnySlot(VARIANT& slot, const ValueColumn& column,
                          const IM::CSTRecordI::PlainValue& plain, IM::CSTRecordI& record);
  // False at the end. Throws when the table cannot be read; the walk then ends at the next call.
  bool Advance();
  std::optional<uint32_t> NextPosition();
  bool NextBlock();
  // Whether the current record meets the query rectangle, where the extents read before say.
  std::optional<bool> KnownToMeet() const;
  bool Meets(const Extent32& extent) const;
  bool PassesRecordTest();
  // The current record's shape value, read once for the record test and the shape query.
  const CRDataType* ShapeValue();
  Counted<CSMBlockIDBrowserI> BrowseObjectId(uint32_t object_id);

  ComPtr<JVXDatasetHelper> dataset_;
  Counted<CSMLLDatabaseI> table_;
  Counted<CSMBlockSetI> block_set_;
  Counted<CSMIDCrackerI> id_cracker_;
  Counted<CSMDirectAccessI> direct_access_;
  EnvelopeBounds dataset_extent_;
  ShapeClass shape_class_;  // none for a plain table
  ShapeRecordWriter shape_writer_;
  ComPtr<IShapeRecordImport> import_;  // of `import_geometry_`, which it keeps alive
  IGeometry* import_geometry_ = nullptr;

  std::shared_ptr<const CursorColumns> columns_;  // none until they are set up
  // A row's values, one for each value column: in the cursor itself for as many columns as most
  // tables have, so that a cursor for one record costs no more than its own allocation.
  static constexpr size_t kInlineValues = 16;
  std::array<IM::CSTRecordI::PlainValue, kInlineValues> inline_values_;
  std::vector<IM::CSTRecordI::PlainValue> more_values_;
  std::span<IM::CSTRecordI::PlainValue> plain_values_;

  Counted<CSMBlockIDBrowserI> blocks_;
  Counted<CSMBrowsedBlockI> browsed_;
  Counted<CObjInBlockBrowserI> positions_in_block_;  // of a block that not all records match
  Counted<CSMBlockI> block_;
  Counted<CSMRecSetI> record_set_;
  IM::CSTRecordI* record_ = nullptr;         // borrowed from the record set
  const CRDataType* shape_value_ = nullptr;  // borrowed from `record_`, once read
  bool shape_value_read_ = false;
  uint32_t position_ = 0;
  uint32_t block_record_count_ = 0;
  bool full_block_ = false;
  bool finished_ = false;
  bool broken_ = false;  // the walk failed, and ends at the next advance

  bool spatial_filter_ = false;
  // The spatial index puts the current block inside the rectangle, so that each of its records
  // must meet it; one that does not shows a damaged index.
  bool block_inside_ = false;
  bool strict_ = false;
  Counted<CSMSpIndexI> spatial_index_;
  Extent32 query_rectangle_;
  EnvelopeBounds query_envelope_;
  // The extents of the current block's records from `extents_first_` on, as far as they are read;
  // room for them only under a spatial filter.
  static constexpr size_t kExtentsAhead = 256;
  std::vector<std::optional<Extent32>> extents_;
  uint32_t extents_first_ = 0;
  size_t extents_count_ = 0;
};

// The cursor of a fetch that can find nothing.
class JVXEmptyCursorHelper final : public Implements<Unknown, IPlugInCursorHelper> {
 public:
  static constexpr ClassIdentity kIdentity = {.name = u"JVXEmptyCursorHelper",
                                              .error_source = kCursorErrorSource};

  JVXEmptyCursorHelper() : Implements(kIdentity) {}

  HRESULT NextRecord() override { return E_FAIL; }
  HRESULT IsFinished(VARIANT_BOOL* out) override { return HandOut(out, true); }
  HRESULT QueryValues(IUnknown*, int32_t* object_id) override {
    return object_id ? E_FAIL : E_POINTER;
  }
  HRESULT QueryShape(IGeometry* geometry) override { return geometry ? E_FAIL : E_POINTER; }
};

}  // namespace jvx
