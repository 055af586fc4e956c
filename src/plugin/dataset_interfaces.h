// The library's own interfaces on its datasets.

#pragma once

#include "base/counted.h"
#include "host/api/names.h"

namespace jvx {

class CSMBlockSetI;
class CSMLLDatabaseI;

// Of a table and of a network dataset.
struct IJVXDatasetImpl : IUnknown {
  static constexpr GUID kIid = MakeGuid("C82AF9BD-24F5-4424-9786-52D9A8D5B1ED");

  virtual HRESULT GetDatasetPath(BSTR* path) = 0;
  virtual HRESULT AttachWorkspaceObject(IUnknown* object) = 0;
};

struct IJVXDatasetNameInfo : IUnknown {
  static constexpr GUID kIid = MakeGuid("2109E87C-C0F6-4AC2-B89C-976D4A700684");

  virtual HRESULT GetDatasetName(IDatasetName** name) = 0;
};

// The engine table of an open table dataset, for the library's other layers. Both open the dataset
// if it is not open yet, and fail as its schema questions do.
struct ILowLevelJVX : IUnknown {
  static constexpr GUID kIid = MakeGuid("6C5D58CB-235A-485B-B852-5261BBE9FF12");

  // The dataset's own holder, without a new reference: valid until the dataset closes its table.
  virtual HRESULT GetTableHolder(const Counted<CSMLLDatabaseI>** table) = 0;
};

struct ILowLevelJVXAccess : IUnknown {
  static constexpr GUID kIid = MakeGuid("C5079313-ED2D-4E0A-AAE7-3F71AD800B10");

  // Copies of the table and of its block set, which keep them open. `block_set` may be null.
  virtual HRESULT GetEngineObjects(Counted<CSMLLDatabaseI>* table,
                                   Counted<CSMBlockSetI>* block_set) = 0;
};

}  // namespace jvx
