// Component categories, kept under HKEY_CLASSES_ROOT.

#pragma once

#include <array>
#include <cstdint>

#include "platform/com/unknown.h"

inline constexpr GUID CLSID_StdComponentCategoriesMgr =
    MakeGuid("0002E005-0000-0000-C000-000000000046");
inline constexpr GUID CATID_Programmable = MakeGuid("40FC6ED5-2438-11CF-A3DB-080036F12502");

struct CATEGORYINFO {
  GUID catid;
  uint32_t lcid = 0;
  std::array<char16_t, 128> szDescription = {};  // zero-terminated
};

struct ICatRegister : IUnknown {
  static constexpr GUID kIid = MakeGuid("0002E012-0000-0000-C000-000000000046");

  virtual HRESULT RegisterCategories(uint32_t count, const CATEGORYINFO* categories) = 0;
  virtual HRESULT UnRegisterCategories(uint32_t count, const GUID* categories) = 0;
  virtual HRESULT RegisterClassImplCategories(const GUID& clsid, uint32_t count,
                                              const GUID* categories) = 0;
  virtual HRESULT UnRegisterClassImplCategories(const GUID& clsid, uint32_t count,
                                                const GUID* categories) = 0;
};

// The class CLSID_StdComponentCategoriesMgr, which needs no registration.
HRESULT CreateCategoriesManager(IUnknown* outer, const GUID& iid, void** out);
