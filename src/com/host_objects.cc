/*
 * Creates host objects through COM activation and turns failing results into exceptions, so a
 * caller gets either a running object or a throw.
 */
#include "com/host_objects.h"

#include "host/core/services.h"
#include "platform/com/activation.h"

namespace jvx {

ComPtr<IUnknown> CreateHostObject(const GUID& clsid, IUnknown* outer) {
  ComPtr<IUnknown> object;
  ThrowIfFailed(QmCreateInstance(clsid, outer, CLSCTX_ALL, IUnknown::kIid, object.PutVoid()));
  // If this throws, the ComPtr releases the object just created.
  ThrowIfFailed(OleRun(object.get()));
  return object;
}

ComPtr<IIdentifier> CreateIdentifier(const GUID& guid) {
  ComPtr<IIdentifier> identifier = CreateHostInstance<IIdentifier>(kIdentifierClass);
  ThrowIfFailed(identifier.As<IIdentifierSetup>()->SetGuid(guid, 0));
  return identifier;
}

void ThrowChainedError(HRESULT result, const GUID& iid) {
  ThrowComError(HolCoreUtil::ChainError(result, iid));
}

}  // namespace jvx
