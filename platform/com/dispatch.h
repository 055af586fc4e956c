// Late binding. There are no type libraries here: type information is made from a table of names.

#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "platform/com/com_ptr.h"
#include "platform/com/variant.h"

using DISPID = int32_t;
inline constexpr DISPID DISPID_UNKNOWN = -1;

inline constexpr uint16_t DISPATCH_METHOD = 1;
inline constexpr uint16_t DISPATCH_PROPERTYGET = 2;

inline constexpr HRESULT DISP_E_MEMBERNOTFOUND = MakeHResult(0x80020003);
inline constexpr HRESULT DISP_E_UNKNOWNNAME = MakeHResult(0x80020006);
inline constexpr HRESULT DISP_E_EXCEPTION = MakeHResult(0x80020009);
inline constexpr HRESULT DISP_E_BADINDEX = MakeHResult(0x8002000B);
inline constexpr HRESULT DISP_E_BADPARAMCOUNT = MakeHResult(0x8002000E);

struct DISPPARAMS {
  VARIANT* rgvarg = nullptr;  // the last argument first
  uint32_t cArgs = 0;
};

// Why an invoked operation failed.
struct EXCEPINFO {
  HRESULT scode = S_OK;
};

struct ITypeInfo : IUnknown {
  static constexpr GUID kIid = MakeGuid("00020401-0000-0000-C000-000000000046");

  virtual HRESULT GetGuid(GUID* guid) = 0;
  // The first name is a member's, in any case; further names would be its parameters'.
  virtual HRESULT GetIDsOfNames(const LPCOLESTR* names, uint32_t count, DISPID* ids) = 0;
  // `instance` points to the interface that is described. The last three may be null.
  virtual HRESULT Invoke(void* instance, DISPID member, uint16_t flags, DISPPARAMS* parameters,
                         VARIANT* result, EXCEPINFO* exception, uint32_t* bad_argument) = 0;
};

struct IDispatch : IUnknown {
  static constexpr GUID kIid = MakeGuid("00020400-0000-0000-C000-000000000046");

  virtual HRESULT GetTypeInfoCount(uint32_t* count) = 0;
  virtual HRESULT GetTypeInfo(uint32_t index, uint32_t locale, ITypeInfo** out) = 0;
  virtual HRESULT GetIDsOfNames(const GUID& reserved, const LPCOLESTR* names, uint32_t count,
                                uint32_t locale, DISPID* ids) = 0;
  virtual HRESULT Invoke(DISPID member, const GUID& reserved, uint32_t locale, uint16_t flags,
                         DISPPARAMS* parameters, VARIANT* result, EXCEPINFO* exception,
                         uint32_t* bad_argument) = 0;
};

struct IProvideClassInfo : IUnknown {
  static constexpr GUID kIid = MakeGuid("B196B283-BAB4-101A-B69C-00AA00341D07");

  virtual HRESULT GetClassInfo(ITypeInfo** out) = 0;
};

// One row of a name table, made with DispatchOperation. Its id is its position, counted from 1.
struct DispatchMember {
  std::u16string_view name;                 // ASCII
  std::span<const VARTYPE> argument_types;  // VT_EMPTY takes any value
  // Gets the arguments in order, already converted. Throws ComError.
  Variant (*call)(void* instance, std::span<const Variant> arguments);
};

// `members` must outlive the result.
ComPtr<ITypeInfo> MakeTypeInfo(const GUID& guid, std::span<const DispatchMember> members);
