// One attribute of a network as the host sees it: its name, id, types, units, default use and
// parameters. An attribute that the network builds may be linked to the engine's road-group speed
// tables; PushParameterValues then writes its parameters' values into them. Apartment-bound.

#pragma once

#include <cstdint>
#include <string>

#include "com/unknown.h"
#include "host/api/network_attributes.h"
#include "host/api/persistence.h"
#include "netdataset/speed_table_links.h"
#include "platform/com/stream.h"

namespace jvx {

struct NetworkAttributeFields {
  int32_t id = -1;
  std::u16string name{};
  NetworkAttributeDataType data_type = NetworkAttributeDataType::kBoolean;
  NetworkAttributeUsageType usage_type = NetworkAttributeUsageType::kDescriptor;
  int32_t units = 0;
  bool use_by_default = false;
  uint32_t element_mask = 0;  // ElementMaskBit
};

class JVXNetworkAttribute final
    : public Implements<Unknown, INetworkAttribute3, IClone, IPersistStream,
                        IDocumentVersionSupport, IGPDescribe> {
 public:
  static constexpr ClassIdentity kIdentity = {
      .name = u"JVXNetworkAttribute",
      .clsid = MakeGuid("A2AB1FBA-AA5F-485E-97FE-79D0F5FF9984"),
      .error_source = u"\"wexoJVXNetwork.JVXNetworkAttribute\""};

  JVXNetworkAttribute() : Implements(kIdentity) {}
  // Keeps a clone of `parameters`; none when it cannot be cloned.
  JVXNetworkAttribute(NetworkAttributeFields fields, IArray* parameters, SpeedTableLinks links);

  // The puts store what they are given, unchecked.
  HRESULT GetName(BSTR* out) override;
  HRESULT PutName(LPCOLESTR name) override;
  HRESULT GetID(int32_t* out) override;
  HRESULT GetDataType(NetworkAttributeDataType* out) override;
  HRESULT PutDataType(NetworkAttributeDataType type) override;
  HRESULT GetUsageType(NetworkAttributeUsageType* out) override;
  HRESULT PutUsageType(NetworkAttributeUsageType type) override;
  HRESULT GetUnits(int32_t* out) override;
  HRESULT PutUnits(int32_t units) override;
  HRESULT GetParameters(IArray** out) override;
  // Refused with 0x80040203.
  HRESULT PutParameters(IArray* parameters) override;
  // 0x80042263 when the parameters are not one for each road group; E_NOINTERFACE for an element
  // that is no parameter. An empty or null value stands for the stored speed.
  HRESULT PushParameterValues() override;
  HRESULT GetUseByDefault(VARIANT_BOOL* out) override;
  HRESULT PutUseByDefault(VARIANT_BOOL used) override;
  HRESULT UseByDefaultForElementType(NetworkElementType type, VARIANT_BOOL* out) override;

  // Units, the element mask and the links are neither assigned nor compared.
  HRESULT Clone(IClone** out) override;
  HRESULT Assign(IClone* source) override;
  HRESULT IsEqual(IClone* other, VARIANT_BOOL* out) override;
  HRESULT IsIdentical(IClone* other, VARIANT_BOOL* out) override;

  HRESULT GetClassID(GUID* out) override { return Unknown::GetClassID(out); }
  HRESULT IsDirty() override { return changed_ ? S_OK : S_FALSE; }
  // The links are not saved: a loaded attribute keeps those it had.
  HRESULT Load(IStream* stream) override;
  HRESULT Save(IStream* stream, int32_t clear_dirty) override;
  HRESULT GetSizeMax(uint64_t*) override { return E_NOTIMPL; }

  HRESULT IsSupportedAtVersion(wexoKelvatVersion version, VARIANT_BOOL* out) override;
  HRESULT ConvertToSupportedObject(wexoKelvatVersion, IUnknown** out) override {
    return HandOutNull(out);
  }

  HRESULT GetValue(LPCOLESTR name, VARIANT* out) override;

 private:
  bool changed_ = false;
  NetworkAttributeFields fields_;
  ComPtr<IArray> parameters_;
  SpeedTableLinks links_;
};

}  // namespace jvx
