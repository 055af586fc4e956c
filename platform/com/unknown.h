// The root of all COM interfaces. Each interface carries its identifier as `kIid`.

#pragma once

#include <cstdint>

#include "platform/guid.h"
#include "platform/hresult.h"

struct IUnknown {
  static constexpr GUID kIid = MakeGuid("00000000-0000-0000-C000-000000000046");
  using Extended = void;

  virtual HRESULT QueryInterface(const GUID& iid, void** out) = 0;
  virtual uint32_t AddRef() = 0;
  virtual uint32_t Release() = 0;

 protected:
  ~IUnknown() = default;
};

// `struct IFoo2 : Extends<IFoo>` makes an object that lists IFoo2 answer for IFoo as well.
template <typename Interface>
struct Extends : Interface {
  using Extended = Interface;
};

inline constexpr HRESULT CLASS_E_NOAGGREGATION = MakeHResult(0x80040110);
inline constexpr HRESULT CLASS_E_CLASSNOTAVAILABLE = MakeHResult(0x80040111);

struct IClassFactory : IUnknown {
  static constexpr GUID kIid = MakeGuid("00000001-0000-0000-C000-000000000046");

  virtual HRESULT CreateInstance(IUnknown* outer, const GUID& iid, void** out) = 0;
  virtual HRESULT LockServer(int32_t lock) = 0;
};
