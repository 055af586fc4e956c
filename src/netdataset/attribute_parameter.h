// A named, typed value with a default that an attribute is computed with: the speed of a road
// group, the factor of a restriction. The host may create, clone, compare, persist and describe
// one; apartment-bound.

#pragma once

#include <string>

#include "com/unknown.h"
#include "host/api/network_attributes.h"
#include "host/api/persistence.h"
#include "platform/com/stream.h"

namespace jvx {

class JVXNetworkAttributeParameter final
    : public Implements<Unknown, INetworkAttributeParameter2, IClone, IPersistStream,
                        IDocumentVersionSupport, IGPDescribe> {
 public:
  static constexpr ClassIdentity kIdentity = {
      .name = u"JVXNetworkAttributeParameter",
      .clsid = MakeGuid("86A33BB7-BC66-4DCD-84DE-CC4731307002"),
      .error_source = u"\"wexoJVXNetwork.JVXNetworkAttributeParameter\""};

  JVXNetworkAttributeParameter() : Implements(kIdentity) {}
  JVXNetworkAttributeParameter(std::u16string_view name, VARTYPE type, const VARIANT& value,
                               const VARIANT& default_value, NetworkParameterUsageType usage);

  // The name, the default and the type are fixed: putting them gives 0x80040203.
  HRESULT GetName(BSTR* out) override;
  HRESULT PutName(LPCOLESTR name) override;
  HRESULT GetDefaultValue(VARIANT* out) override;
  HRESULT PutDefaultValue(const VARIANT& value) override;
  HRESULT GetValue(VARIANT* out) override;
  // An empty or null value is kept as it is; any other is converted to the parameter's type.
  HRESULT PutValue(const VARIANT& value) override;
  HRESULT GetVarType(VARTYPE* out) override;
  HRESULT PutVarType(VARTYPE type) override;
  HRESULT GetParameterUsageType(NetworkParameterUsageType* out) override;
  HRESULT PutParameterUsageType(NetworkParameterUsageType type) override;

  HRESULT Clone(IClone** out) override;
  // The usage type is not assigned, nor compared.
  HRESULT Assign(IClone* source) override;
  HRESULT IsEqual(IClone* other, VARIANT_BOOL* out) override;
  HRESULT IsIdentical(IClone* other, VARIANT_BOOL* out) override;

  HRESULT GetClassID(GUID* out) override { return Unknown::GetClassID(out); }
  HRESULT IsDirty() override { return changed_ ? S_OK : S_FALSE; }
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
  std::u16string name_;
  VARTYPE type_ = VT_EMPTY;
  Variant value_;
  Variant default_value_;
  NetworkParameterUsageType usage_ = NetworkParameterUsageType::kGeneral;
};

}  // namespace jvx
