// Finding a class by its identifier: in the process's class table, else through the registry in
// the library that serves it. Safe to call from any thread.

#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/com/com_ptr.h"
#include "platform/com/object.h"

inline constexpr uint32_t CLSCTX_INPROC_SERVER = 1;
inline constexpr uint32_t CLSCTX_ALL = 23;

inline constexpr HRESULT REGDB_E_CLASSNOTREG = MakeHResult(0x80040154);
inline constexpr HRESULT CO_E_DLLNOTFOUND = MakeHResult(0x800401F8);
inline constexpr HRESULT CO_E_ERRORINDLL = MakeHResult(0x800401F9);

// Keeps a class object in the class table. The latest registration of a class hides earlier ones,
// so a test can replace a class for a while.
class ClassRegistration {
 public:
  ClassRegistration(const GUID& clsid, ComPtr<IClassFactory> class_object);
  ClassRegistration(const ClassRegistration&) = delete;
  ClassRegistration& operator=(const ClassRegistration&) = delete;
  ~ClassRegistration();

 private:
  friend HRESULT CoGetClassObject(const GUID&, uint32_t, const GUID&, void**);

  GUID clsid_;
  ComPtr<IClassFactory> class_object_;
};

// A class object that calls a function such as CreateComObject<T>, and locks no server.
using CreateInstanceFunction = HRESULT (*)(IUnknown* outer, const GUID& iid, void** out);
ComPtr<IClassFactory> MakeClassObject(CreateInstanceFunction create);

HRESULT CoGetClassObject(const GUID& clsid, uint32_t context, const GUID& iid, void** out);
HRESULT CoCreateInstance(const GUID& clsid, IUnknown* outer, uint32_t context, const GUID& iid,
                         void** out);
// Unloads the libraries that CoGetClassObject loaded and whose DllCanUnloadNow agrees. No other
// thread may be inside such a library.
void CoFreeUnusedLibraries();

// Objects of this process run from the moment they are made.
inline HRESULT OleRun(IUnknown* object) { return object ? S_OK : E_INVALIDARG; }

// Upper case, with braces.
std::u16string FormatGuid(const GUID& guid);
// Empty when the registry has none.
std::optional<std::u16string> ProgIDFromCLSID(const GUID& clsid);
