#pragma once

#include <cstdint>

#include "platform/com/bstr.h"
#include "platform/com/unknown.h"
#include "platform/com/variant.h"

inline constexpr GUID kArrayClass = MakeGuid("8F2B6061-AB00-11D2-87F4-0000F8751720");

// An index outside the array gives E_INVALIDARG.
struct IArray : IUnknown {
  static constexpr GUID kIid = MakeGuid("AAFB54D9-AAF8-11D2-87F3-0000F8751720");

  virtual HRESULT GetCount(int32_t* count) = 0;
  virtual HRESULT GetElement(int32_t index, IUnknown** element) = 0;
  virtual HRESULT Add(IUnknown* element) = 0;
  // The index -1 appends.
  virtual HRESULT Insert(int32_t index, IUnknown* element) = 0;
  virtual HRESULT Remove(int32_t index) = 0;
  virtual HRESULT RemoveAll() = 0;
};

inline constexpr GUID kPropertySetClass = MakeGuid("588E5A11-D09B-11D1-AA7C-00C04FA33A15");

// Values by name, without regard to case.
struct IPropertySet : IUnknown {
  static constexpr GUID kIid = MakeGuid("F0BA6ABC-8E9F-11D0-B4AB-0000F8037368");

  virtual HRESULT GetCount(int32_t* count) = 0;
  // S_FALSE and an empty value when there is no such property.
  virtual HRESULT GetProperty(LPCOLESTR name, VARIANT* value) = 0;
  virtual HRESULT GetPropertyName(int32_t index, BSTR* name) = 0;
  // Both hold one snapshot of the whole set, as an IPropertySet.
  virtual HRESULT GetAllProperties(VARIANT* names, VARIANT* values) = 0;
  virtual HRESULT SetProperty(LPCOLESTR name, const VARIANT& value) = 0;
  // Sets every property of what GetAllProperties gave.
  virtual HRESULT SetProperties(VARIANT names, VARIANT values) = 0;
  virtual HRESULT IsEqual(IPropertySet* other, VARIANT_BOOL* equal) = 0;
  virtual HRESULT RemoveProperty(LPCOLESTR name) = 0;
};

// The shape of the host's enumerators.
template <typename Element>
struct Enumeration : IUnknown {
  // S_FALSE and null at the end.
  virtual HRESULT Next(Element* element) = 0;
  virtual HRESULT Reset() = 0;
};

struct IEnumBSTR : Enumeration<BSTR> {
  static constexpr GUID kIid = MakeGuid("18A45BA8-1266-11D1-86AD-0000F8751720");
};

// The entries of a folder that no data source has claimed yet.
struct IFileNameList : IUnknown {
  static constexpr GUID kIid = MakeGuid("7C0A51E4-63B2-4D8F-9A41-2E5D18C7B302");

  virtual HRESULT Reset() = 0;
  // Anything but S_OK is the end.
  virtual HRESULT Next(BSTR* name) = 0;
  // These two concern the name that Next gave last.
  virtual HRESULT IsDirectory(VARIANT_BOOL* directory) = 0;
  virtual HRESULT Remove() = 0;
};
