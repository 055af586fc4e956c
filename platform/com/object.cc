/*
 * Gives an object its identity and lifetime: the inner unknown answers for IUnknown itself, passes
 * other identifiers to its owner's QueryOwnInterface, and deletes the owner when the count reaches
 * zero.
 */
#include "platform/com/object.h"

HRESULT ComObject::QueryOwnInterface(const GUID&, void**) { return E_NOINTERFACE; }

HRESULT ComObject::InnerUnknown::QueryInterface(const GUID& iid, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (iid != IUnknown::kIid) {
    return CatchComErrors([&] { return owner_->QueryOwnInterface(iid, out); });
  }
  AddRef();
  *out = static_cast<IUnknown*>(this);
  return S_OK;
}

uint32_t ComObject::InnerUnknown::AddRef() {
  return owner_->count_.fetch_add(1, std::memory_order_relaxed) + 1;
}

uint32_t ComObject::InnerUnknown::Release() {
  // The acquire-release order lets the deleting thread see what other threads wrote before their
  // last Release.
  const uint32_t count = owner_->count_.fetch_sub(1, std::memory_order_acq_rel) - 1;
  if (count == 0) {
    // A destructor that takes and drops a reference must not start a second destruction.
    owner_->count_ = 1;
    delete owner_;
  }
  return count;
}
