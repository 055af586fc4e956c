// A parameter whose name and values are those of one road group in the engine's speed tables.
// Nothing in the library gives one its tables, so a speed group that the host makes answers as
// unbound: E_UNEXPECTED for its name and values.

#pragma once

#include <cstdint>

#include "com/unknown.h"
#include "host/api/network_attributes.h"
#include "netdataset/speed_table_links.h"
#include "platform/com/stream.h"

namespace jvx {

class JVXNetworkSpeedGroup final
    : public Implements<Unknown, INetworkAttributeParameter, IClone, IPersistStream> {
 public:
  static constexpr ClassIdentity kIdentity = {
      .name = u"JVXNetworkSpeedGroup",
      .clsid = MakeGuid("F744C422-0987-4B98-9F5C-24EBF3ACE00C"),
      .error_source = u"\"wexoJVXNetwork.JVXNetworkSpeedGroup\""};

  JVXNetworkSpeedGroup() : Implements(kIdentity) {}
  JVXNetworkSpeedGroup(SpeedTableLinks links, int32_t group);

  HRESULT GetName(BSTR* out) override;
  HRESULT PutName(LPCOLESTR name) override;
  HRESULT GetDefaultValue(VARIANT* out) override;
  HRESULT PutDefaultValue(const VARIANT& value) override;
  HRESULT GetValue(VARIANT* out) override;
  // An empty or null value restores the stored speed.
  HRESULT PutValue(const VARIANT& value) override;
  HRESULT GetVarType(VARTYPE* out) override { return HandOut(out, VT_R4); }
  HRESULT PutVarType(VARTYPE type) override;

  HRESULT Clone(IClone** out) override;
  HRESULT Assign(IClone*) override { return E_NOTIMPL; }
  HRESULT IsEqual(IClone*, VARIANT_BOOL*) override { return E_NOTIMPL; }
  HRESULT IsIdentical(IClone* other, VARIANT_BOOL* out) override;

  HRESULT GetClassID(GUID* out) override { return Unknown::GetClassID(out); }
  HRESULT IsDirty() override { return changed_ ? S_OK : S_FALSE; }
  // Only a version word: the tables are the network's.
  HRESULT Load(IStream* stream) override;
  HRESULT Save(IStream* stream, int32_t clear_dirty) override;
  HRESULT GetSizeMax(uint64_t*) override { return E_NOTIMPL; }

 private:
  bool changed_ = false;
  SpeedTableLinks links_;
  int32_t group_ = -1;
};

}  // namespace jvx
