// The library's own interfaces on its datasets.

#pragma once

#include "host/api/names.h"

namespace jvx {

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

}  // namespace jvx
