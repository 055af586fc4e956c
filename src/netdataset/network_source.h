// One source of a network's elements as the host sees it: the edges of a level, the junctions or
// the turns, with a property set and a directions description. The host may create, clone,
// compare, persist and describe one. Apartment-bound.

#pragma once

#include <cstdint>
#include <string>

#include "com/unknown.h"
#include "host/api/network_attributes.h"
#include "host/api/persistence.h"
#include "platform/com/stream.h"

namespace jvx {

struct NetworkSourceFields {
  int32_t id = -1;
  NetworkElementType element_type = NetworkElementType::kEdge;
  NetworkSourceType source_type = NetworkSourceType::kNetworkSource;
  bool has_feature_class = false;
  std::u16string name;
};

class JVXNetworkSource final
    : public Implements<Unknown, INetworkSource, IClone, IPersistStream, IGPDescribe> {
 public:
  static constexpr ClassIdentity kIdentity = {
      .name = u"JVXNetworkSource",
      .clsid = MakeGuid("5BE00C09-A03F-4A69-B678-985108A500D3"),
      .error_source = u"\"wexoJVXNetwork.JVXNetworkSource\""};

  JVXNetworkSource() : Implements(kIdentity) {}
  // Shares `properties`.
  JVXNetworkSource(NetworkSourceFields fields, IPropertySet* properties);

  HRESULT GetID(int32_t* out) override;
  HRESULT GetElementType(NetworkElementType* out) override;
  HRESULT GetNetworkDataset(IUnknown** out) override;
  HRESULT GetName(BSTR* out) override;
  HRESULT PutName(LPCOLESTR name) override;
  HRESULT GetPropertySet(IPropertySet** out) override;
  HRESULT PutPropertySet(IPropertySet*) override { return E_NOTIMPL; }
  HRESULT GetHasFeatureClass(VARIANT_BOOL* out) override;
  HRESULT GetSourceType(NetworkSourceType* out) override;
  HRESULT GetNetworkSourceDirections(INetworkSourceDirections** out) override;
  HRESULT PutNetworkSourceDirections(INetworkSourceDirections* directions) override;

  // A clone shares the property set and the directions.
  HRESULT Clone(IClone** out) override;
  // Takes the other's directions and copies its properties into this source's own set.
  HRESULT Assign(IClone* source) override;
  HRESULT IsEqual(IClone* other, VARIANT_BOOL* out) override;
  HRESULT IsIdentical(IClone* other, VARIANT_BOOL* out) override;

  HRESULT GetClassID(GUID* out) override { return Unknown::GetClassID(out); }
  HRESULT IsDirty() override { return S_FALSE; }
  HRESULT Load(IStream* stream) override;
  HRESULT Save(IStream* stream, int32_t clear_dirty) override;
  HRESULT GetSizeMax(uint64_t*) override { return E_NOTIMPL; }

  HRESULT GetValue(LPCOLESTR name, VARIANT* out) override;

 private:
  NetworkSourceFields fields_;
  bool named_ = false;  // whether a name was ever given
  ComPtr<INetworkSourceDirections> directions_;
  ComPtr<IPropertySet> properties_;
};

}  // namespace jvx
