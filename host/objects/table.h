#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "host/api/plugin_dataset.h"
#include "host/objects/dataset.h"

namespace host {

class Workspace;

struct FieldInfo {
  size_t index;  // among the table's fields
  std::u16string name;
  HostFieldType type;
  int32_t length;
  int32_t precision;
  int32_t scale;
  bool nullable;
};

// "oid", "integer", "double", "string", "date" or "geometry"; empty for another type.
std::string_view FieldTypeName(HostFieldType type);
// "point", "multipoint", "polyline" or "polygon"; empty for none and for another type.
std::string_view GeometryTypeName(GeometryType type);

struct IndexInfo {
  std::u16string name;
  std::vector<std::u16string> fields;
};

// A plain table, or one class of a feature dataset. Only the latter offers IFeatureClass and
// IGeoDataset. Rows are read with a Cursor. What is not part of an interface throws ComError.
class Table final : public Implements<Dataset, ITable, IFeatureClass, IGeoDataset> {
 public:
  Table(Workspace& workspace, ComPtr<IPlugInDatasetHelper> helper, int32_t class_index);
  ~Table() override;

  const ComPtr<IPlugInDatasetHelper>& helper() const { return helper_; }
  int32_t class_index() const { return class_index_; }
  bool has_shape() const { return static_cast<bool>(geometry_); }

  std::span<const FieldInfo> fields() const { return fields_; }
  // Without regard to case. Throws when there is no such field.
  const FieldInfo& FindField(std::u16string_view name) const;
  std::vector<IndexInfo> ListIndexes();

  // IDataset
  HRESULT GetNameObject(IName** out) override;
  HRESULT GetDatasetType(DatasetType* out) override { return HandOut(out, type()); }
  HRESULT GetKindText(BSTR* out) override;
  HRESULT GetWorkspace(IWorkspace** out) override;
  // These concern the whole dataset, with all its classes.
  HRESULT CanCopy(VARIANT_BOOL* out) override;
  HRESULT Copy(LPCOLESTR new_name, IWorkspace* target, IDataset** out) override;
  HRESULT CanDelete(VARIANT_BOOL* out) override;
  HRESULT Delete() override;
  HRESULT CanRename(VARIANT_BOOL* out) override;
  HRESULT Rename(LPCOLESTR new_name) override;

  // ITable
  HRESULT GetFields(IFields** out) override { return helper_->GetFields(class_index_, out); }
  HRESULT GetIndexes(IIndexes** out) override;
  HRESULT GetRowCount(uint32_t* out) override;

  // IFeatureClass and IGeoDataset
  HRESULT GetObjectClassID(int32_t* out) override { return HandOut(out, class_id_); }
  HRESULT GetGeometryType(GeometryType* out) override;
  HRESULT GetSpatialReference(ISpatialReference** out) override;
  HRESULT GetExtent(IEnvelope** out) override { return helper_->GetBounds(out); }

 private:
  HRESULT QueryOwnInterface(const GUID& iid, void** out) override;

  DatasetType type() const {
    return has_shape() ? DatasetType::kFeatureClass : DatasetType::kTable;
  }
  std::u16string DatasetFileName() const;
  void ReadName();

  ComPtr<Workspace> workspace_;
  ComPtr<IPlugInDatasetHelper> helper_;
  int32_t class_index_;
  int32_t class_id_;
  std::vector<FieldInfo> fields_;
  ComPtr<IGeometryDef> geometry_;  // null for a plain table
};

}  // namespace host
