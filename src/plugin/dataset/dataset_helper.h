#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/api/plugin_dataset.h"
#include "host/core/file_system_path.h"
#include "plugin/dataset/schema.h"
#include "plugin/dataset_interfaces.h"
#include "plugin/workspace/factory.h"
#include "storage/factory.h"

namespace jvx {

struct CursorColumns;

// One table file, as the host sees it: a plain table, or a feature dataset with one class for each
// shape field. It opens its file at the first question that needs it, and keeps it open until it
// is destroyed, deleted or renamed. Used by the thread that opened its workspace.
class JVXDatasetHelper final
    : public Implements<Unknown, IPlugInDatasetInfo, IPlugInDatasetHelper, IPlugInRowCount,
                        IPlugInFileSystemDataset, IPlugInIndexInfo, IJVXDatasetImpl,
                        IPlugInFileOperations, ILowLevelJVX, ILowLevelJVXAccess,
                        IJVXDatasetNameInfo> {
 public:
  static constexpr ClassIdentity kIdentity = {u"JVXDatasetHelper",
                                              MakeGuid("1DC18F69-CC20-40DC-9D9E-C8411CCB7BD5"),
                                              u"\"wexoDataSourcesFile.JVXWorkspace\"", u"\"\""};

  // Touches no file.
  JVXDatasetHelper(JVXWorkspaceFactory& factory, std::u16string_view folder,
                   std::u16string_view name, int32_t default_spatial_reference);

  // These throw ComError. OpenDatasetFile reads the head of the file, which tells the dataset's
  // type; EnsureDatasetOpen also opens the table and builds its schema.
  void OpenDatasetFile();
  const DatasetSchema& EnsureDatasetOpen();

  const FileSystemPath& path() const { return path_; }

  // IPlugInDatasetInfo
  HRESULT GetLocalName(BSTR* out) override;
  HRESULT GetDatasetType(DatasetType* out) override;
  HRESULT GetGeometryType(GeometryType* out) override;
  HRESULT GetShapeFieldName(BSTR* out) override;

  // IPlugInDatasetHelper
  // 0 for a dataset that cannot be opened, but E_OUTOFMEMORY where memory runs out.
  HRESULT GetClassCount(int32_t* out) override;
  HRESULT GetClassName(int32_t class_index, BSTR* out) override;
  HRESULT GetClassIndex(LPCOLESTR name, int32_t* out) override;
  HRESULT GetBounds(IEnvelope** out) override;
  HRESULT GetFields(int32_t class_index, IFields** out) override;
  HRESULT GetShapeType(int32_t class_index, int32_t* out) override;
  HRESULT GetShapeFieldIndex(int32_t class_index, int32_t* out) override;
  HRESULT FetchByID(int32_t class_index, uint32_t object_id, const VARIANT& selection,
                    IPlugInCursorHelper** out) override;
  HRESULT FetchAll(int32_t class_index, LPCOLESTR where, const VARIANT& selection,
                   IPlugInCursorHelper** out) override;
  HRESULT FetchByEnvelope(int32_t class_index, IEnvelope* envelope, VARIANT_BOOL strict,
                          LPCOLESTR where, const VARIANT& selection,
                          IPlugInCursorHelper** out) override;

  // IPlugInRowCount
  HRESULT GetRowCount(int32_t class_index, uint32_t* out) override;

  // IPlugInIndexInfo
  HRESULT GetIndexes(int32_t class_index, IIndexes** out) override;

  // IPlugInFileSystemDataset
  HRESULT GetFilePath(BSTR* out) override;
  HRESULT GetFileSize(uint32_t* out) override;

  // IPlugInFileOperations. Each concerns the dataset's own files only, and a failure half-way
  // leaves them as they were.
  HRESULT CanCopy(VARIANT_BOOL* out) override;
  HRESULT Copy(LPCOLESTR new_name, IWorkspace* target) override;
  HRESULT CanDelete(VARIANT_BOOL* out) override;
  HRESULT Delete() override;
  HRESULT CanRename(VARIANT_BOOL* out) override;
  HRESULT Rename(LPCOLESTR new_name, BSTR* out) override;

  // IJVXDatasetImpl
  HRESULT GetDatasetPath(BSTR* out) override;
  HRESULT AttachWorkspaceObject(IUnknown* object) override;

  // ILowLevelJVX and ILowLevelJVXAccess
  HRESULT GetTableHolder(const Counted<CSMLLDatabaseI>** out) override;
  HRESULT GetEngineObjects(Counted<CSMLLDatabaseI>* table,
                           Counted<CSMBlockSetI>* block_set) override;

  // IJVXDatasetNameInfo
  HRESULT GetDatasetName(IDatasetName** out) override;

 private:
  struct Fetch {
    int32_t class_index = 0;
    std::u16string_view where = {};
    std::optional<uint32_t> object_id = std::nullopt;
    const EnvelopeBounds* envelope = nullptr;
    bool strict = false;
  };

  // EnsureDatasetOpen, whose failure is E_UNEXPECTED here, with its description.
  const DatasetSchema& OpenSchema();
  // A new cursor for the request, which is empty when the class cannot be read.
  ComPtr<IPlugInCursorHelper> MakeCursor(const Fetch& fetch, const VARIANT& selection);
  ComPtr<IIndexes> BuildIndexes(const DatasetSchema& schema, int32_t class_index);
  DatasetType Type() const;
  std::u16string ClassName(int32_t class_index) const;

  // Lets go of the table and everything made from it.
  void CloseDatasetEngine();
  // Copy, Delete and Rename refuse the time-dependent data files.
  void CheckFileOperation();

  ComPtr<JVXWorkspaceFactory> factory_;
  std::u16string folder_;
  std::u16string name_;
  FileSystemPath path_;
  int32_t default_spatial_reference_;
  ComPtr<IUnknown> workspace_object_;

  Counted<CSMDatabaseAccessI> database_;  // once opened
  bool has_shape_ = false;
  std::optional<DatasetSchema> schema_;  // once open
  bool deleted_ = false;
  ComPtr<ISpatialReference> spatial_reference_;
  ComPtr<IIndexes> indexes_;  // its shape indexes are re-pointed for each class
  // The columns of the last fetch, which a host asks for again and again with the same selection.
  std::shared_ptr<const CursorColumns> columns_;
  int32_t columns_class_ = 0;
  std::vector<int32_t> columns_selection_;
};

// The maker of a workspace's table datasets: opened only for a listing, else with their schema.
ComPtr<IPlugInDatasetHelper> OpenTableDataset(const TableDatasetRequest& request);

// The words for the table of the file at `path` that `exception` kept from opening: the file, and
// why.
std::u16string DescribeTableOpenFailure(std::u16string_view path, const std::exception& exception);

}  // namespace jvx
