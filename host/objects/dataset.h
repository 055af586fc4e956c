/*
 * Gives COM datasets a base that holds a name and an optional display name, and answers the other
 * shared calls with an empty list, null or a refusal. The name, child and property calls are
 * final, while a derived class can override the copy, delete and rename calls, each beside the
 * query that tells callers whether it is possible.
 */
#pragma once

#include <string>
#include <string_view>

#include "host/api/datasets.h"
#include "host/core/enumerator.h"
#include "host/objects/host_object.h"

namespace host {

// What a workspace and a table have in common: a dataset without children or properties, which
// cannot be copied, deleted or renamed.
class Dataset : public Implements<ComObject, IDataset> {
 public:
  explicit Dataset(std::u16string_view name) : name_(name) {}

  const std::u16string& name() const { return name_; }

  HRESULT GetName(BSTR* out) final { return HandOut(out, name_); }
  HRESULT GetDisplayName(BSTR* out) final {
    // An empty display name counts as none: a dataset named roads shows roads until SetDisplayName
    // stores some text, and again once empty text is stored.
    return HandOut(out, display_name_.empty() ? name_ : display_name_);
  }
  HRESULT SetDisplayName(LPCOLESTR name) final { return Store(display_name_, TextOf(name)); }
  HRESULT GetChildDatasets(IEnumDataset** out) final {
    using Enumerator = ListEnumerator<ComObject, IEnumDataset, IDataset*>;
    return Answer(out, [] { return MakeCom<Enumerator>(std::vector<ComPtr<IDataset>>()); });
  }
  HRESULT GetPropertyObject(IPropertySet** out) final { return HandOutNull(out); }

  HRESULT CanCopy(VARIANT_BOOL* out) override { return HandOut(out, false); }
  HRESULT Copy(LPCOLESTR, IWorkspace*, IDataset** out) override {
    return HandOutNull(out, E_NOTIMPL);
  }
  HRESULT CanDelete(VARIANT_BOOL* out) override { return HandOut(out, false); }
  HRESULT Delete() override { return E_NOTIMPL; }
  HRESULT CanRename(VARIANT_BOOL* out) override { return HandOut(out, false); }
  HRESULT Rename(LPCOLESTR) override { return E_NOTIMPL; }

 protected:
  std::u16string name_;

 private:
  std::u16string display_name_;
};

}  // namespace host
