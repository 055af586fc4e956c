// The list of an attribute's parameters as the host sees it: an array of COM objects that the host
// walks, edits, clones, compares and keeps in its documents as a stream, as XML or as JSON.
// Apartment-bound.

#pragma once

#include <vector>

#include "com/unknown.h"
#include "host/api/collections.h"
#include "host/api/persistence.h"
#include "platform/com/stream.h"

namespace jvx {

// Offered by arrays whose elements are COM objects.
struct IXMLObjectArrayImpl : IUnknown {
  static constexpr GUID kIid = MakeGuid("87EDD101-3431-4518-823D-F62D10CCABF6");

  virtual HRESULT GetCount(int32_t* count) = 0;
  virtual HRESULT GetElement(int32_t index, IUnknown** element) = 0;
};

class JVXNetworkAttributeParameterArray final
    : public Implements<Unknown, IClone, IArray, IXMLSerialize, IJSONArraySerialize, IPersistStream,
                        IDocumentVersionSupport, IXMLVersionSupport, IXMLObjectArrayImpl> {
 public:
  static constexpr ClassIdentity kIdentity = {
      .name = u"JVXNetworkAttributeParameterArray",
      .clsid = MakeGuid("4FD7EF29-4842-41E2-8B24-04467A89221A"),
      .error_source = u"\"wexoJVXNetwork.JVXNetworkAttributeParameterArray\""};

  JVXNetworkAttributeParameterArray() : Implements(kIdentity) {}

  // A null element gives E_POINTER.
  HRESULT GetCount(int32_t* out) override;
  HRESULT GetElement(int32_t index, IUnknown** out) override;
  HRESULT Add(IUnknown* element) override;
  HRESULT Insert(int32_t index, IUnknown* element) override;
  HRESULT Remove(int32_t index) override;
  HRESULT RemoveAll() override;

  // The clone is made by class identifier, as the host would make it.
  HRESULT Clone(IClone** out) override;
  // Clones every element of the source. Memory that runs out while an element clones is reported
  // as such.
  HRESULT Assign(IClone* source) override;
  // What Clone makes, for the library's own callers, which must tell memory running out from an
  // array that cannot be made. Throws ComError with the result of the step that fails.
  ComPtr<IArray> MakeClone();
  HRESULT IsEqual(IClone* other, VARIANT_BOOL* out) override;
  HRESULT IsIdentical(IClone* other, VARIANT_BOOL* out) override;

  HRESULT Serialize(IXMLSerializeData* data) override;
  HRESULT Deserialize(IXMLSerializeData* data) override;

  // An element that can be written neither as an object nor as an array is left out.
  HRESULT WriteJSONArray(IJSONWriter* writer) override;
  HRESULT ReadJSONArray(IJSONReader* reader) override;

  HRESULT GetClassID(GUID* out) override { return Unknown::GetClassID(out); }
  HRESULT IsDirty() override { return changed_ ? S_OK : S_FALSE; }
  // Keeps the elements read before a failure. Arrays nested deeper than a few levels are refused.
  HRESULT Load(IStream* stream) override;
  HRESULT Save(IStream* stream, int32_t clear_dirty) override;
  HRESULT GetSizeMax(uint64_t*) override { return E_NOTIMPL; }

  HRESULT IsSupportedAtVersion(wexoKelvatVersion version, VARIANT_BOOL* out) override;
  HRESULT ConvertToSupportedObject(wexoKelvatVersion, IUnknown** out) override {
    return HandOutNull(out);
  }
  HRESULT GetMinNamespaceSupported(BSTR* out) override;

 private:
  HRESULT Append(ComPtr<IUnknown> element);
  void Clear();

  std::vector<ComPtr<IUnknown>> elements_;
  bool changed_ = false;
};

}  // namespace jvx
