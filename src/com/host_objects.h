// Making the host's objects. All of these throw ComError with the host's code.

#pragma once

#include "host/api/objects.h"
#include "platform/com/com_ptr.h"

namespace jvx {

// Creates and runs the object. With an `outer`, the result is its inner unknown.
ComPtr<IUnknown> CreateHostObject(const GUID& clsid, IUnknown* outer = nullptr);

template <typename Interface>
ComPtr<Interface> CreateHostInstance(const GUID& clsid) {
  return CreateHostObject(clsid).As<Interface>();
}

ComPtr<IIdentifier> CreateIdentifier(const GUID& guid);

// For a call whose failure the caller can do without: memory running out still fails. Returns
// `result`.
inline HRESULT ThrowIfOutOfMemory(HRESULT result) {
  if (result == E_OUTOFMEMORY) ThrowComError(result);
  return result;
}

// Chains `result` to the host's error information, and throws what the host answers.
[[noreturn]] void ThrowChainedError(HRESULT result, const GUID& iid);

}  // namespace jvx
