// The class objects. They do not themselves keep the library loaded.

#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>

#include "com/module_state.h"
#include "com/unknown.h"
#include "host/api/objects.h"
#include "platform/thread.h"

namespace jvx {

class ClassFactoryBase : public Implements<ComObject, IClassFactory> {
 public:
  HRESULT LockServer(int32_t lock) final {
    lock ? LockModule() : UnlockModule();
    return S_OK;
  }
};

// Makes a T with its default constructor, aggregated if asked.
template <typename T>
class ClassFactory final : public ClassFactoryBase {
 public:
  HRESULT CreateInstance(IUnknown* outer, const GUID& iid, void** out) override {
    return CreateComObject<T>(outer, iid, out);
  }
};

// Gives each thread one T, and keeps it until that thread drops it.
template <typename T>
class SingletonClassFactory final : public Implements<ClassFactoryBase, ISingleton> {
 public:
  explicit SingletonClassFactory(std::function<ComPtr<T>()> make) : make_(std::move(make)) {}

  HRESULT CreateInstance(IUnknown* outer, const GUID& iid, void** out) override {
    if (!out || outer) return HandOutNull(out, CLASS_E_NOAGGREGATION);
    *out = nullptr;
    try {
      if (const ComPtr<T> kept = ThreadInstance()) return kept->QueryInterface(iid, out);

      // Made outside the lock, since T makes host objects; no other thread has this key.
      const ComPtr<T> made = make_();
      ComPtr<IUnknown> asked;
      const HRESULT result = ThrowIfFailed(made->QueryInterface(iid, asked.PutVoid()));
      const std::lock_guard lock(mutex_);
      instances_.emplace(GetCurrentThreadId(), made);
      *out = asked.Detach();
      return result;
    } catch (...) {
      return ReportCurrentException(T::kIdentity);
    }
  }

  // An instance that anybody else holds stays.
  HRESULT DropThreadInstance() override {
    typename Instances::node_type dropped;  // outlives the lock
    const std::lock_guard lock(mutex_);
    const auto found = instances_.find(GetCurrentThreadId());
    if (found != instances_.end() && found->second->reference_count() == 1) {
      dropped = instances_.extract(found);
    }
    return S_OK;
  }

 private:
  using Instances = std::map<uint32_t, ComPtr<T>>;

  ComPtr<T> ThreadInstance() {
    const std::lock_guard lock(mutex_);
    const auto found = instances_.find(GetCurrentThreadId());
    return found == instances_.end() ? nullptr : found->second;
  }

  std::function<ComPtr<T>()> make_;
  std::mutex mutex_;
  Instances instances_;
};

}  // namespace jvx
