/*
 * Presents one class of a plug-in dataset as a table or feature class, by asking the plug-in's
 * helper object. The constructor checks the class index, copies the field descriptions and fetches
 * the geometry definition. Whether that definition is present then decides the dataset type, the
 * interfaces offered and the source of the name. File operations, indexes and row counts go
 * through further interfaces of the helper, which it may lack. A rename makes the table read its
 * name again.
 */
#include "host/objects/table.h"

#include <algorithm>
#include <atomic>

#include "host/api/errors.h"
#include "host/objects/text.h"
#include "host/objects/workspace.h"

namespace host {
namespace {

// Shared by all tables of the process, so ids start at 1 and belong to a Table object: opening the
// same class twice gives two ids.
std::atomic<int32_t> last_class_id = 0;

std::vector<FieldInfo> Describe(const ComPtr<IFields>& fields) {
  std::vector<FieldInfo> described;
  // A null collection counts as empty.
  for (int32_t i = 0, count = fields ? Ask(fields, &IFields::GetCount) : 0; i < count; ++i) {
    const ComPtr<IField> field = Ask(fields, &IFields::GetField, i);
    // The size before the push is the field's position, so the first field gets index 0.
    described.push_back({described.size(), Ask(field, &IField::GetName),
                         Ask(field, &IField::GetType), Ask(field, &IField::GetLength),
                         Ask(field, &IField::GetPrecision), Ask(field, &IField::GetScale),
                         Ask(field, &IField::IsNullable)});
  }
  return described;
}

// Calls an operation of one of the dataset helper's further interfaces.
template <typename Interface, typename... Parameters, typename... Arguments>
HRESULT Forward(const ComPtr<IPlugInDatasetHelper>& helper,
                HRESULT (Interface::*operation)(Parameters...), Arguments... arguments) {
  // Without the interface the caller gets E_NOTIMPL and its out parameter is not written.
  // Otherwise the helper's own result is passed on unchanged.
  const ComPtr<Interface> callee = helper.TryAs<Interface>();
  return callee ? ((*callee).*operation)(arguments...) : E_NOTIMPL;
}

}  // namespace

std::string_view FieldTypeName(HostFieldType type) {
  switch (type) {
    case HostFieldType::kObjectId:
      return "oid";
    case HostFieldType::kInteger:
      return "integer";
    case HostFieldType::kDouble:
      return "double";
    case HostFieldType::kString:
      return "string";
    case HostFieldType::kDate:
      return "date";
    case HostFieldType::kGeometry:
      return "geometry";
  }
  // Reached by a value outside the enumeration, which a plug-in could hand over as a plain number.
  return {};
}

std::string_view GeometryTypeName(GeometryType type) {
  switch (type) {
    case GeometryType::kNone:
      return {};
    case GeometryType::kPoint:
      return "point";
    case GeometryType::kMultipoint:
      return "multipoint";
    case GeometryType::kPolyline:
      return "polyline";
    case GeometryType::kPolygon:
      return "polygon";
  }
  return {};
}

// The base gets an empty name at first, because the real one depends on geometry_. ReadName must
// therefore run last.
Table::Table(Workspace& workspace, ComPtr<IPlugInDatasetHelper> helper, int32_t class_index)
    : Implements(u""),
      workspace_(&workspace),
      helper_(std::move(helper)),
      class_index_(class_index),
      class_id_(++last_class_id) {
  const int32_t class_count = Ask(helper_, &IPlugInDatasetHelper::GetClassCount);
  // A count of 0 means a plain table, for which index 0 is still valid. With 3 classes the range
  // is 0 to 2.
  if (class_index < 0 || class_index >= std::max(class_count, 1)) {
    throw ComError(kErrorIndexOutOfRange, u"The dataset has no such class.");
  }
  const ComPtr<IFields> fields = Ask(helper_, &IPlugInDatasetHelper::GetFields, class_index);
  fields_ = Describe(fields);
  if (class_count > 0) {
    const int32_t shape = Ask(helper_, &IPlugInDatasetHelper::GetShapeFieldIndex, class_index);
    geometry_ = Ask(Ask(fields, &IFields::GetField, shape), &IField::GetGeometryDef);
  }
  ReadName();
}

// Defined here because the header only declares Workspace, and releasing workspace_ needs the
// complete type.
Table::~Table() = default;

HRESULT Table::QueryOwnInterface(const GUID& iid, void** out) {
  // Returning at once also keeps the helper from being asked for these two; other interfaces that
  // the table lacks are looked up on the helper below.
  if (!has_shape() && (iid == IFeatureClass::kIid || iid == IGeoDataset::kIid)) {
    return E_NOINTERFACE;
  }
  const HRESULT result = Implements::QueryOwnInterface(iid, out);
  return result == E_NOINTERFACE ? helper_->QueryInterface(iid, out) : result;
}

std::u16string Table::DatasetFileName() const {
  return Ask(helper_.As<IPlugInDatasetInfo>(), &IPlugInDatasetInfo::GetLocalName);
}

void Table::ReadName() {
  name_ = has_shape() ? Ask(helper_, &IPlugInDatasetHelper::GetClassName, class_index_)
                      : DatasetFileName();
}

// The first match wins. The reference points into fields_, which is filled only by the
// constructor, so it holds as long as the table lives.
const FieldInfo& Table::FindField(std::u16string_view name) const {
  for (const FieldInfo& field : fields_) {
    if (SameName(field.name, name)) return field;
  }
  throw ComError(E_INVALIDARG, std::u16string(u"The table has no field ").append(name) + u'.');
}

std::vector<IndexInfo> Table::ListIndexes() {
  std::vector<IndexInfo> listed;
  const ComPtr<IIndexes> indexes = Ask(this, &ITable::GetIndexes);
  for (int32_t i = 0, count = Ask(indexes, &IIndexes::GetCount); i < count; ++i) {
    const ComPtr<IIndex> index = Ask(indexes, &IIndexes::GetIndex, i);
    listed.push_back({Ask(index, &IIndex::GetName), {}});
    // Describe numbers these fields within the index, not within the table, so only their names
    // are kept.
    for (const FieldInfo& field : Describe(Ask(index, &IIndex::GetFields))) {
      listed.back().fields.push_back(field.name);
    }
  }
  return listed;
}

HRESULT Table::GetNameObject(IName** out) {
  return Answer(out, [&] {
    // A feature class passes its dataset's file name besides its own name; for a plain table name_
    // is already that file name.
    return workspace_->MakeName(type(), name_, has_shape() ? DatasetFileName() : u"").As<IName>();
  });
}

HRESULT Table::GetKindText(BSTR* out) {
  return Answer(out, [&] { return workspace_->KindText(type()); });
}

HRESULT Table::GetWorkspace(IWorkspace** out) { return HandOut(out, workspace_); }

HRESULT Table::CanCopy(VARIANT_BOOL* out) {
  return Forward(helper_, &IPlugInFileOperations::CanCopy, out);
}

HRESULT Table::Copy(LPCOLESTR new_name, IWorkspace* target, IDataset** out) {
  return Answer(out, [&] {
    ThrowIfFailed(Forward(helper_, &IPlugInFileOperations::Copy, new_name, target));
    // The helper copies the whole dataset; what is handed out is the class of the same index,
    // opened in the target workspace.
    return Workspace::From(ComPtr(target))->OpenClass(TextOf(new_name), class_index_);
  });
}

HRESULT Table::CanDelete(VARIANT_BOOL* out) {
  return Forward(helper_, &IPlugInFileOperations::CanDelete, out);
}

HRESULT Table::Delete() { return Forward(helper_, &IPlugInFileOperations::Delete); }

HRESULT Table::CanRename(VARIANT_BOOL* out) {
  return Forward(helper_, &IPlugInFileOperations::CanRename, out);
}

HRESULT Table::Rename(LPCOLESTR new_name) {
  return Perform([&] {
    Ask(helper_.As<IPlugInFileOperations>(), &IPlugInFileOperations::Rename, new_name);
    // Read back from the helper, since a feature class goes by its class name and not by new_name.
    // If the rename fails, this is not reached and the old name stays.
    ReadName();
  });
}

HRESULT Table::GetIndexes(IIndexes** out) {
  return Forward(helper_, &IPlugInIndexInfo::GetIndexes, class_index_, out);
}

HRESULT Table::GetRowCount(uint32_t* out) {
  return Forward(helper_, &IPlugInRowCount::GetRowCount, class_index_, out);
}

HRESULT Table::GetGeometryType(GeometryType* out) {
  return geometry_ ? geometry_->GetGeometryType(out) : HandOut(out, GeometryType::kNone);
}

HRESULT Table::GetSpatialReference(ISpatialReference** out) {
  return geometry_ ? geometry_->GetSpatialReference(out) : HandOutNull(out);
}

}  // namespace host
