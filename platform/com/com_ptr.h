#pragma once

#include <concepts>
#include <cstddef>
#include <utility>

#include "platform/com/com_error.h"
#include "platform/com/unknown.h"

// One counted reference to a COM interface or object, or nothing.
template <typename T>
class ComPtr {
 public:
  ComPtr() = default;
  ComPtr(std::nullptr_t) {}
  // Adds a reference.
  explicit ComPtr(T* object) : object_(object) {
    if (object_) object_->AddRef();
  }
  ComPtr(const ComPtr& other) : ComPtr(other.object_) {}
  ComPtr(ComPtr&& other) noexcept : object_(other.Detach()) {}
  template <typename U>
  requires std::convertible_to<U*, T*> ComPtr(ComPtr<U> other) : object_(other.Detach()) {}
  ~ComPtr() {
    if (object_) object_->Release();
  }

  ComPtr& operator=(ComPtr other) noexcept {
    std::swap(object_, other.object_);
    return *this;
  }

  // Takes over a reference that the caller holds.
  static ComPtr Adopt(T* object) {
    ComPtr adopted;
    adopted.object_ = object;
    return adopted;
  }
  // Gives the reference to the caller.
  [[nodiscard]] T* Detach() { return std::exchange(object_, nullptr); }

  // Releases what is held, and serves as a call's out argument.
  T** Put() {
    *this = nullptr;
    return &object_;
  }
  void** PutVoid() { return reinterpret_cast<void**>(Put()); }

  T* get() const { return object_; }
  T* operator->() const { return object_; }
  T& operator*() const { return *object_; }
  explicit operator bool() const { return object_ != nullptr; }
  bool operator==(const ComPtr&) const = default;

  // Empty when there is no object, or it lacks the interface. `object` is borrowed.
  template <typename U>
  static ComPtr QueryFrom(U* object) {
    void* found = nullptr;
    if (!object || FAILED(object->QueryInterface(T::kIid, &found))) return nullptr;
    return Adopt(static_cast<T*>(found));
  }
  template <typename Interface>
  ComPtr<Interface> TryAs() const {
    return ComPtr<Interface>::QueryFrom(object_);
  }

  // Throws ComError with E_NOINTERFACE instead.
  template <typename Interface>
  ComPtr<Interface> As() const {
    ComPtr<Interface> found = TryAs<Interface>();
    if (!found) ThrowComError(E_NOINTERFACE);
    return found;
  }

 private:
  T* object_ = nullptr;
};

// Whether two interfaces belong to one object.
inline bool IsSameObject(IUnknown* a, IUnknown* b) {
  return ComPtr(a).TryAs<IUnknown>() == ComPtr(b).TryAs<IUnknown>();
}
