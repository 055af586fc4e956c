#include "plugin/dataset/cursor_helper.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "base/ole_date.h"
#include "host/api/errors.h"
#include "host/core/services.h"
#include "platform/com/error_info.h"
#include "platform/com/safe_array.h"
#include "plugin/dataset/dataset_helper.h"
#include "query/browse/id_list_browser.h"
#include "query/where/query_processor.h"
#include "values/geometry/shape.h"
#include "values/record.h"

namespace jvx {

std::optional<double> ToOleDate(const TimeValue& time) {
  const std::optional<double> date = OleDateFromParts(DatePartsOf(time));
  if (!date) return std::nullopt;
  // Before the epoch the time of day counts away from zero too.
  const double fraction =
      (time.milliseconds % TimeValue::kMillisecondsPerSecond) * kOleDaysPerMillisecond;
  return *date < 0 ? *date - fraction : *date + fraction;
}

namespace {

// Empties a slot. Numbers own nothing, so only a slot that holds something else is cleared by the
// platform.
inline void SetEmpty(VARIANT& slot) {
  if (slot.vt == VT_EMPTY || slot.vt == VT_I4 || slot.vt == VT_R8 || slot.vt == VT_DATE) {
    slot = VARIANT{};
  } else {
    VariantClear(&slot);
  }
}

inline void SetInteger(VARIANT& slot, int32_t number) {
  if (slot.vt == VT_I4) {
    slot.lVal = number;
    return;
  }
  SetEmpty(slot);
  slot.vt = VT_I4;
  slot.lVal = number;
}

inline void SetReal(VARIANT& slot, double number) {
  if (slot.vt != VT_R8) {
    SetEmpty(slot);
    slot.vt = VT_R8;
  }
  slot.dblVal = number;
}

void SetNumber(VARIANT& slot, VARTYPE type, double number) {
  if (slot.vt == type && type != VT_I4) {
    (type == VT_R8 ? slot.dblVal : slot.date) = number;
    return;
  }
  SetEmpty(slot);
  slot.vt = type;
  if (type == VT_I4) {
    slot.lVal = static_cast<int32_t>(number);
  } else if (type == VT_R8) {
    slot.dblVal = number;
  } else {
    slot.date = number;
  }
}

void SetNewText(VARIANT& slot, std::u16string_view text) {
  SetEmpty(slot);
  slot.bstrVal = SysAllocString(text);
  if (!slot.bstrVal) throw std::bad_alloc();
  slot.vt = VT_BSTR;
}

// A slot that holds a text keeps its string, which takes the new text within its memory where it
// fits.
inline void SetText(VARIANT& slot, std::u16string_view text) {
  if (slot.vt != VT_BSTR || !slot.bstrVal) return SetNewText(slot, text);
  if (!SysReAllocString(&slot.bstrVal, text)) throw std::bad_alloc();
}

// A null value, or one of another kind, leaves the slot empty.
void FillSlot(VARIANT& slot, HostFieldType type, const CRDataType* value) {
  switch (type) {
    case HostFieldType::kInteger:
    case HostFieldType::kObjectId:
      if (const auto* integer = value ? value->AsIf<CRINT32Type>() : nullptr;
          integer && !integer->IsNull()) {
        return SetInteger(slot, integer->GetValue());
      }
      return SetEmpty(slot);
    case HostFieldType::kDouble:
      if (value && !value->IsNull()) {
        if (const auto* real = value->AsIf<CRFLOAT64Type>()) {
          return SetNumber(slot, VT_R8, real->GetValue());
        }
        if (const auto* fixed = value->AsIf<CRFixedPtType>()) {
          return SetNumber(slot, VT_R8, fixed->GetValue().ToDouble());
        }
      }
      return SetEmpty(slot);
    case HostFieldType::kString:
      if (const auto* text = value ? value->AsIf<CRStringType>() : nullptr) {
        return SetText(slot, text->text());
      }
      return SetEmpty(slot);
    case HostFieldType::kDate: {
      std::optional<double> date;
      if (value && !value->IsNull()) {
        if (const auto* day = value->AsIf<CRDateType>()) {
          date = ToOleDate({.date = day->GetValue()});
        } else if (const auto* time = value->AsIf<CRTimeType>()) {
          date = ToOleDate(time->GetValue());
        }
      }
      return date ? SetNumber(slot, VT_DATE, *date) : SetEmpty(slot);
    }
    default:
      return;
  }
}

// As FillSlot, for a value read without its holder. False for kOther, which FillSlot must take.
inline bool FillSlotPlain(VARIANT& slot, HostFieldType type,
                          const IM::CSTRecordI::PlainValue& value) {
  using Kind = IM::CSTRecordI::PlainValue::Kind;
  if (value.kind == Kind::kOther) return false;
  switch (type) {
    case HostFieldType::kInteger:
    case HostFieldType::kObjectId:
      value.kind == Kind::kInt32 ? SetInteger(slot, value.int32) : SetEmpty(slot);
      return true;
    case HostFieldType::kDouble:
      value.kind == Kind::kReal ? SetNumber(slot, VT_R8, value.real) : SetEmpty(slot);
      return true;
    case HostFieldType::kString:
      value.kind == Kind::kText ? SetText(slot, value.text) : SetEmpty(slot);
      return true;
    case HostFieldType::kDate: {
      const std::optional<double> date =
          value.kind == Kind::kDate ? ToOleDate({.date = value.date}) : std::nullopt;
      date ? SetNumber(slot, VT_DATE, *date) : SetEmpty(slot);
      return true;
    }
    default:
      return true;
  }
}

bool Inside(const Extent32& inner, const Extent32& outer) {
  return outer.x_min <= inner.x_min && outer.x_end >= inner.x_end && outer.y_min <= inner.y_min &&
         outer.y_end >= inner.y_end;
}

bool Disjoint(const EnvelopeBounds& a, const EnvelopeBounds& b) {
  return a.xmax < b.xmin || a.xmin > b.xmax || a.ymax < b.ymin || a.ymin > b.ymax;
}

}  // namespace

JVXCursorHelper::JVXCursorHelper(JVXDatasetHelper& dataset, const DatasetSchema& schema,
                                 const ShapeClass* shape_class)
    : Implements(kIdentity),
      dataset_(&dataset),
      table_(schema.table),
      block_set_(schema.block_set),
      id_cracker_(schema.id_cracker),
      direct_access_(schema.direct_access),
      dataset_extent_(schema.extent) {
  if (shape_class) shape_class_ = *shape_class;
}

CursorColumns::CursorColumns(std::span<const uint32_t> field_map,
                             std::span<const HostFieldType> types, int32_t shape_field_index,
                             std::span<const int32_t> slots) {
  if (slots.size() < field_map.size()) ThrowComError(E_INVALIDARG);
  positions.reserve(field_map.size());
  value_columns.reserve(field_map.size());
  for (size_t field = 0; field < field_map.size(); ++field) {
    const int32_t slot = slots[field];
    if (slot < kFieldNotWanted) ThrowComError(E_INVALIDARG);
    const bool is_shape = static_cast<int32_t>(field) == shape_field_index;
    if (slot == kFieldNotWanted && !is_shape) continue;
    if (is_shape) {
      // Always read, for the shape query and the record test.
      shape_missing = field_map[field] == kNoRecordPosition;
      if (shape_missing) continue;
      shape_column = static_cast<uint32_t>(positions.size());
    }
    if (types[field] != HostFieldType::kGeometry && slot >= 0) {
      value_columns.push_back({static_cast<uint32_t>(positions.size()), slot, types[field]});
    }
    positions.push_back(field_map[field]);
  }
  // The values are read in the order of the columns, so that a damaged record fails as it would
  // column by column; they are filled integers first, then texts, doubles, the rest, so that a row
  // fills each run without asking each column what it is. Where the host puts two columns in one
  // slot, the later column's value is the one it gets, so they are then filled in their order.
  std::vector<int32_t> slots_used;
  slots_used.reserve(value_columns.size());
  value_indices.reserve(value_columns.size());
  for (ValueColumn& value : value_columns) {
    value.value = static_cast<uint32_t>(value_indices.size());
    value_indices.push_back(value.column);
    slots_used.push_back(value.slot);
  }
  std::ranges::sort(slots_used);
  if (std::ranges::adjacent_find(slots_used) == slots_used.end()) {
    const auto is_integer = [](const ValueColumn& value) {
      return value.type == HostFieldType::kInteger || value.type == HostFieldType::kObjectId;
    };
    const auto texts =
        std::stable_partition(value_columns.begin(), value_columns.end(), is_integer);
    const auto reals = std::stable_partition(
        texts, value_columns.end(),
        [](const ValueColumn& value) { return value.type == HostFieldType::kString; });
    const auto rest = std::stable_partition(
        reals, value_columns.end(),
        [](const ValueColumn& value) { return value.type == HostFieldType::kDouble; });
    integer_columns = static_cast<size_t>(texts - value_columns.begin());
    text_columns = static_cast<size_t>(reals - texts);
    real_columns = static_cast<size_t>(rest - reals);
  }
}

void JVXCursorHelper::SetUpColumns(std::span<const uint32_t> field_map,
                                   std::span<const HostFieldType> types, int32_t shape_field_index,
                                   const VARIANT& selection) {
  const SafeArrayLock lock(selection);
  SetUpColumns(
      std::make_shared<const CursorColumns>(field_map, types, shape_field_index, lock.elements()));
}

void JVXCursorHelper::SetUpColumns(std::shared_ptr<const CursorColumns> columns) {
  const size_t count = columns->value_columns.size();
  if (count <= kInlineValues) {
    plain_values_ = std::span(inline_values_).first(count);
  } else {
    more_values_.resize(count);
    plain_values_ = more_values_;
  }
  columns_ = std::move(columns);
}

Counted<CSMBlockIDBrowserI> JVXCursorHelper::BrowseObjectId(uint32_t object_id) {
  if (!id_cracker_ || !direct_access_) ThrowComError(E_FAIL);
  // An id that names no record selects nothing, as the query on the id field would.
  if (const std::optional<RecordPosition> record = id_cracker_->Split(object_id)) {
    const auto [block, position] = *record;
    if (direct_access_->IsBlockPresent(block) &&
        position < direct_access_->GetBlockRecordCount(block).value_or(0)) {
      return BrowseRecord(*record);
    }
  }
  return BrowseRecordIds({}, *id_cracker_);
}

void JVXCursorHelper::SetUpQuery(const CursorQuery& query) {
  if (!columns_) ThrowComError(E_FAIL);
  if (query.envelope) {
    // Only the part inside the dataset can hold records.
    const EnvelopeBounds clipped = {std::max(query.envelope->xmin, dataset_extent_.xmin),
                                    std::max(query.envelope->ymin, dataset_extent_.ymin),
                                    std::min(query.envelope->xmax, dataset_extent_.xmax),
                                    std::min(query.envelope->ymax, dataset_extent_.ymax)};
    const Counted<CSMShapeInfoI> info = table_->GetShapeInfo(shape_class_.position);
    if (!info) ThrowComError(E_INVALIDARG);
    spatial_index_ = info->GetSpatialIndex();
    if (!spatial_index_) ThrowComError(E_FAIL);
    const std::optional<Extent32> rectangle = shape_class_.coordinates.CellsToSearch(
        {.left = clipped.xmin, .top = clipped.ymax, .right = clipped.xmax, .bottom = clipped.ymin});
    if (rectangle) {
      blocks_ = spatial_index_->FindInRect(*rectangle).browser;
      spatial_filter_ = true;
      extents_.resize(kExtentsAhead);
      strict_ = query.strict;
      query_rectangle_ = *rectangle;
      query_envelope_ = clipped;
    } else {
      // Nothing can be found, but a where clause is still read, so that a bad one fails wherever
      // the envelope lies.
      blocks_ = BrowseBlockIds({});
    }
  }
  if (query.object_id) {
    blocks_ = BrowseObjectId(*query.object_id);
  } else if (!query.where.empty()) {
    const Counted<CSMQueryProcessorI> processor = table_->GetQueryProcessor();
    if (!processor) ThrowComError(E_FAIL);
    try {
      blocks_ = blocks_ ? processor->QueryWithin(query.where, Scanning::kAllowed, blocks_).browser
                        : processor->Query(query.where, Scanning::kAllowed).browser;
    } catch (const CNotSupportedException&) {
      // The parser says only that it failed; the text tells the reader more.
      ThrowComError(HolCoreUtil::ChainError(
          kErrorBadWhereClause, kCursorIid,
          u"The where clause is not valid: " + std::u16string(query.where)));
    }
  } else if (!blocks_) {
    blocks_ = table_->CreateBlockIdBrowser();
  }
  if (!blocks_) ThrowComError(E_FAIL);
  blocks_->Reset();
  Advance();
}

inline std::optional<bool> JVXCursorHelper::KnownToMeet() const {
  if (!columns_->shape_column) return true;
  if (position_ < extents_first_ || position_ - extents_first_ >= extents_count_) {
    return std::nullopt;
  }
  const std::optional<Extent32>& extent = extents_[position_ - extents_first_];
  return !extent || Meets(*extent);
}

inline bool JVXCursorHelper::Meets(const Extent32& extent) const {
  // Touching the rectangle, and its ends, counts.
  return extent.x_min <= query_rectangle_.x_end &&
         EndReaches(extent.x_end, query_rectangle_.x_min) &&
         extent.y_min <= query_rectangle_.y_end && EndReaches(extent.y_end, query_rectangle_.y_min);
}

bool JVXCursorHelper::Advance() {
  record_ = nullptr;
  shape_value_read_ = false;
  if (finished_) return false;
  if (std::exchange(broken_, false)) {
    finished_ = true;
    return false;
  }
  try {
    for (;;) {
      const std::optional<uint32_t> position = NextPosition();
      if (!position) {
        record_ = nullptr;
        finished_ = true;
        return false;
      }
      position_ = *position;
      // Every record is tested, also those of a block that the spatial index puts inside.
      const std::optional<bool> known = spatial_filter_ ? KnownToMeet() : std::optional(true);
      if (known == false) {
        if (block_inside_) ThrowArchiveException();
        continue;
      }
      record_ = &record_set_->BorrowRecord(position_);
      shape_value_read_ = false;
      if (known || PassesRecordTest()) return true;
      if (block_inside_) ThrowArchiveException();
    }
  } catch (...) {
    record_ = nullptr;
    broken_ = true;
    throw;
  }
}

std::optional<uint32_t> JVXCursorHelper::NextPosition() {
  if (block_) {
    if (full_block_) {
      if (position_ + 1 < block_record_count_) return position_ + 1;
    } else if (const std::optional<uint32_t> next = positions_in_block_->Next()) {
      return next;
    }
  }
  if (!NextBlock()) return std::nullopt;
  return position_;
}

bool JVXCursorHelper::NextBlock() {
  block_.Reset();
  record_set_.Reset();
  extents_count_ = 0;
  while (!blocks_->IsEnd()) {
    positions_in_block_.Reset();
    browsed_ = blocks_->Next();
    if (!browsed_) break;
    full_block_ = browsed_->IsFullBlock();
    Counted<CSMBlockI> block = browsed_->GetDataBlock();
    if (!block || block->GetBlockId() != browsed_->GetBlockID()) {
      block = block_set_->GetBlock(browsed_->GetBlockID());
    }
    Counted<CSMRecSetI> records = block->OpenRecordSet(columns_->positions);
    block_record_count_ = records->GetRecordCount();

    std::optional<uint32_t> first;
    if (full_block_) {
      if (block_record_count_ > 0) first = 0;
    } else {
      positions_in_block_ = browsed_->GetObjBrowser();
      if (positions_in_block_) {
        positions_in_block_->Reset();
        first = positions_in_block_->Next();
      }
    }
    if (!first) continue;

    block_ = std::move(block);
    record_set_ = std::move(records);
    position_ = *first;
    if (spatial_filter_) {
      const std::optional<BlockExtent> extent =
          spatial_index_->GetBlockExtent(browsed_->GetBlockID());
      block_inside_ =
          extent && extent->state == ExtentState::kKnown && Inside(extent->box, query_rectangle_);
    }
    return true;
  }
  return false;
}

const CRDataType* JVXCursorHelper::ShapeValue() {
  if (!shape_value_read_) {
    shape_value_ = record_->BorrowValue(*columns_->shape_column);
    shape_value_read_ = true;
  }
  return shape_value_;
}

bool JVXCursorHelper::PassesRecordTest() {
  if (!columns_->shape_column) return true;
  // The extents of the records after this one are mostly known once its own is, and most records
  // tested miss the rectangle: those are then passed by without being looked at.
  if (const size_t read = record_->ReadShapeExtents(*columns_->shape_column, extents_); read > 0) {
    extents_first_ = position_;
    extents_count_ = read;
    return *KnownToMeet();
  }
  const CRDataType* value = ShapeValue();
  const auto* shape_value = value ? value->AsIf<CRShape32IType>() : nullptr;
  const CShape32I* shape = shape_value ? shape_value->shape() : nullptr;
  const std::optional<Extent32> extent = shape ? shape->GetExtent() : std::nullopt;
  return !extent || Meets(*extent);
}

HRESULT JVXCursorHelper::NextRecord() {
  return Guard([&] { return Advance() ? S_OK : E_FAIL; });
}

HRESULT JVXCursorHelper::IsFinished(VARIANT_BOOL* out) { return HandOut(out, finished_); }

HRESULT JVXCursorHelper::QueryShape(IGeometry* geometry) {
  if (!geometry) return E_POINTER;
  if (!record_) return E_FAIL;
  return Guard([&] {
    ThrowIfFailed(geometry->SetEmpty());
    if (!columns_->shape_column || columns_->shape_missing) return kErrorEmptyShape;
    // The host passes the same geometry for each record.
    if (geometry != import_geometry_) {
      import_ = ComPtr(geometry).TryAs<IShapeRecordImport>();
      import_geometry_ = import_ ? geometry : nullptr;
    }
    if (!import_) return E_NOINTERFACE;

    const CRDataType* value = ShapeValue();
    if (!value) return kErrorNoShapeValue;
    const auto* shape_value = value->AsIf<CRShape32IType>();
    const CShape32I* shape = shape_value ? shape_value->shape() : nullptr;
    if (!shape) return kErrorEmptyShape;
    const auto record =
        shape_writer_.Write(*shape, shape_class_.record_type, shape_class_.coordinates);
    if (!record) return kErrorEmptyShape;

    if (strict_ && !query_envelope_.empty() && Disjoint(query_envelope_, shape_writer_.bounds())) {
      // Not an error: the host leaves the record out.
      SetErrorInfo(nullptr);
      return E_FAIL;
    }
    return import_->ImportShapeRecord(kImportShapeAsStored, static_cast<int32_t>(record->size()),
                                      record->data());
  });
}

HRESULT JVXCursorHelper::FastQueryValues(ValueSlot* slots) {
  if (!columns_) return E_UNEXPECTED;
  if (!slots) return E_POINTER;
  if (!record_) return E_FAIL;
  return Guard([this, row = slots] {
    using Kind = IM::CSTRecordI::PlainValue::Kind;
    // In locals, which the writes into the slots cannot touch.
    ValueSlot* const slots = row;
    IM::CSTRecordI& record = *record_;
    const CursorColumns& columns = *columns_;
    record.ReadPlainValues(columns.value_indices, plain_values_);
    using Plain = IM::CSTRecordI::PlainValue;
    const Plain* const values = plain_values_.data();
    const ValueColumn* column = columns.value_columns.data();
    // Each run tests only for the kind that its field type expects; anything else is filled as
    // the rest are.
    const auto fill_run = [&](size_t count, Kind kind, auto set) {
      for (const ValueColumn* const end = column + count; column != end; ++column) {
        VARIANT& slot = slots[column->slot].value;
        const Plain& plain = values[column->value];
        if (plain.kind == kind) {
          set(slot, plain);
        } else {
          FillAnySlot(slot, *column, plain, record);
        }
      }
    };
    fill_run(columns.integer_columns, Kind::kInt32,
             [](VARIANT& slot, const Plain& plain) { SetInteger(slot, plain.int32); });
    fill_run(columns.text_columns, Kind::kText,
             [](VARIANT& slot, const Plain& plain) { SetText(slot, plain.text); });
    fill_run(columns.real_columns, Kind::kReal,
             [](VARIANT& slot, const Plain& plain) { SetReal(slot, plain.real); });
    for (const ValueColumn* end = columns.value_columns.data() + columns.value_columns.size();
         column != end; ++column) {
      FillAnySlot(slots[column->slot].value, *column, values[column->value], record);
    }
    return S_OK;
  });
}

void JVXCursorHelper::FillAnySlot(VARIANT& slot, const ValueColumn& column,
                                  const IM::CSTRecordI::PlainValue& plain, IM::CSTRecordI& record) {
  if (!FillSlotPlain(slot, column.type, plain)) {
    FillSlot(slot, column.type, record.BorrowValue(column.column));
  }
}

}  // namespace jvx
