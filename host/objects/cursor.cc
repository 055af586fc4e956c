/*
 * Runs a query through the table's plug-in helper and walks the rows that come back. The
 * constructor chooses the fields and opens the rows; each Next then advances, reads the shape if
 * it is needed, and fills the slots. The slots and the shape are reused from row to row, so what
 * the accessors return changes with the next call.
 */
#include "host/objects/cursor.h"

#include "host/api/errors.h"
#include "platform/com/error_info.h"

namespace host {

Cursor::Cursor(Table& table, const Query& query)
    : table_(&table),
      slots_(table.fields().size()),
      strict_box_(query.box && query.strict),
      reads_shape_(strict_box_) {
  // ReadShape takes a missing message as a sign, so words left on the thread by earlier work must
  // go first.
  SetErrorInfo(nullptr);
  Fetch(query, SelectFields(query));
  values_ = rows_.TryAs<IPlugInFastQueryValues>();
}

Cursor::~Cursor() {
  // The slots still own what the last row put into them, such as its texts.
  for (ValueSlot& slot : slots_) VariantClear(&slot.value);
}

Variant Cursor::SelectFields(const Query& query) {
  if (query.fields.empty()) fields_.assign(table_->fields().begin(), table_->fields().end());
  for (const std::u16string& name : query.fields) fields_.push_back(table_->FindField(name));
  for (const FieldInfo& field : table_->fields()) {
    if (field.type == HostFieldType::kObjectId) id_slot_ = field.index;
  }

  std::vector<int32_t> selection(slots_.size(), kFieldNotWanted);
  // The id is fetched even when nobody asked for it, because object_id() reads its slot. With
  // OBJECTID, SHAPE and LANES as fields 0 to 2, a query for LANES selects 0, kFieldNotWanted, 2.
  selection.at(id_slot_) = static_cast<int32_t>(id_slot_);
  for (const FieldInfo& field : fields_) {
    selection[field.index] = static_cast<int32_t>(field.index);
    if (field.type == HostFieldType::kGeometry) reads_shape_ = true;
  }
  return Variant(std::span<const int32_t>(selection));
}

void Cursor::Fetch(const Query& query, const Variant& selection) {
  using Helper = IPlugInDatasetHelper;
  const ComPtr<Helper>& helper = table_->helper();
  const int32_t index = table_->class_index();
  const LPCOLESTR where = query.where.c_str();

  if (query.object_id) {
    if (query.box || !query.where.empty()) {
      throw ComError(E_INVALIDARG, u"An object id cannot be combined with another filter.");
    }
    rows_ = Ask(helper, &Helper::FetchByID, index, *query.object_id, selection);
  } else if (query.box) {
    rows_ = Ask(helper, &Helper::FetchByEnvelope, index, MakeEnvelope(*query.box).get(),
                ToVariantBool(query.strict), where, selection);
  } else {
    rows_ = Ask(helper, &Helper::FetchAll, index, where, selection);
  }
}

bool Cursor::Next() {
  while (Advance()) {
    if (reads_shape_ && !ReadShape()) continue;
    // The interface may be missing as long as there are no rows; with a row at hand its absence is
    // an error.
    ThrowIfFailed(values_ ? values_->FastQueryValues(slots_.data()) : E_NOINTERFACE);
    return true;
  }
  return false;
}

bool Cursor::Advance() {
  // The rows open on the first record, so the first call only asks whether there is one;
  // NextRecord would skip it.
  if (!std::exchange(started_, true)) return !Ask(rows_, &IPlugInCursorHelper::IsFinished);
  const HRESULT result = rows_->NextRecord();
  if (SUCCEEDED(result)) return true;
  // NextRecord fails at the end as well as on an error, and IsFinished tells the two apart.
  if (!Ask(rows_, &IPlugInCursorHelper::IsFinished)) ThrowComError(result);
  return false;
}

bool Cursor::ReadShape() {
  const HRESULT result = rows_->QueryShape(shape_.get());
  // A row without a shape, or with an empty one, is still a row, even in a strict search.
  if (SUCCEEDED(result) || result == kErrorNoShapeValue || result == kErrorEmptyShape) return true;

  // A shape that misses the box fails without a message; one that cannot be read has one.
  std::u16string description = TakeErrorDescription();
  if (strict_box_ && result == E_FAIL && description.empty()) return false;
  throw ComError(result, std::move(description));
}

}  // namespace host
