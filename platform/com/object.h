// How a COM class is written:
//
//   class Envelope final : public Implements<ComObject, IEnvelope, IClone> { ... };
//   ComPtr<Envelope> envelope = MakeCom<Envelope>();

#pragma once

#include <atomic>
#include <cstdint>
#include <type_traits>
#include <utility>

#include "platform/com/com_ptr.h"
#include "platform/com/unknown.h"

// An object's count and identity. The count is atomic and starts at 1.
class ComObject {
 public:
  ComObject() = default;
  ComObject(const ComObject&) = delete;
  ComObject& operator=(const ComObject&) = delete;

  // The unknown that counts this object itself and never delegates.
  IUnknown* inner_unknown() { return &inner_; }
  // The unknown that every interface delegates to: the outer one of an aggregated object.
  IUnknown* controlling_unknown() const { return controlling_; }
  uint32_t reference_count() const { return count_; }

  // Makes a new object a part of `outer`, which from then on owns it through the inner unknown.
  void AggregateInto(IUnknown* outer) { controlling_ = outer; }

 protected:
  virtual ~ComObject() = default;

  // Answers the inner unknown's QueryInterface. `*out` is null on entry. May throw.
  virtual HRESULT QueryOwnInterface(const GUID& iid, void** out);

 private:
  class InnerUnknown final : public IUnknown {
   public:
    explicit InnerUnknown(ComObject* owner) : owner_(owner) {}
    HRESULT QueryInterface(const GUID& iid, void** out) override;
    uint32_t AddRef() override;
    uint32_t Release() override;

   private:
    ComObject* owner_;
  };

  InnerUnknown inner_{this};
  IUnknown* controlling_ = &inner_;
  std::atomic<uint32_t> count_ = 1;
};

// Adds interfaces to `Base`, which is ComObject or a class derived from it. The object answers for
// each of them and for those they extend, and leaves other identifiers to `Base`.
template <typename Base, typename... Interfaces>
class Implements : public Base, public Interfaces... {
 public:
  using Base::Base;

  HRESULT QueryInterface(const GUID& iid, void** out) override {
    return this->controlling_unknown()->QueryInterface(iid, out);
  }
  uint32_t AddRef() override { return this->controlling_unknown()->AddRef(); }
  uint32_t Release() override { return this->controlling_unknown()->Release(); }

 protected:
  HRESULT QueryOwnInterface(const GUID& iid, void** out) override {
    if (!(Offer<Interfaces>(this, iid, out) || ...)) return Base::QueryOwnInterface(iid, out);
    AddRef();
    return S_OK;
  }

 private:
  template <typename Interface>
  static bool Offer(Interface* part, const GUID& iid, void** out) {
    if (iid == Interface::kIid) {
      *out = part;
      return true;
    }
    if constexpr (std::is_void_v<typename Interface::Extended>) {
      return false;
    } else {
      return Offer<typename Interface::Extended>(part, iid, out);
    }
  }
};

template <typename T, typename... Arguments>
ComPtr<T> MakeCom(Arguments&&... arguments) {
  return ComPtr<T>::Adopt(new T(std::forward<Arguments>(arguments)...));
}

// IClassFactory::CreateInstance for a class with a default constructor.
template <typename T>
HRESULT CreateComObject(IUnknown* outer, const GUID& iid, void** out) noexcept {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (outer && iid != IUnknown::kIid) return CLASS_E_NOAGGREGATION;
  try {
    ComPtr<T> object = MakeCom<T>();
    if (!outer) return object->QueryInterface(iid, out);
    object->AggregateInto(outer);
    *out = object.Detach()->inner_unknown();
    return S_OK;
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  } catch (...) {
    return E_FAIL;
  }
}
