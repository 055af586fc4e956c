#pragma once

#include <concepts>
#include <cstddef>
#include <memory>
#include <type_traits>
#include <utility>

#include "base/unknown.h"

namespace jvx {

// The counted pair, in which engine objects travel between layers: one reference on a counted
// part, and the interface through which the object is used. The two need not be the same object;
// a value inside a record is counted by the record.
//
// An interface therefore needs nothing but a virtual destructor to be handed out. Code that only
// uses an object during a call takes a plain reference.
template <typename T>
class Counted {
 public:
  Counted() = default;
  Counted(std::nullptr_t) {}

  // Adds a reference. Empty when `unknown` is null.
  Counted(CMyUnknownI* unknown, T* object)
      : unknown_(unknown), object_(unknown ? object : nullptr) {
    if (unknown_) unknown_->AddRef();
  }
  // Hands out `part`, which lives as long as `owner` does.
  template <typename Owner>
  Counted(const Counted<Owner>& owner, T* part) : Counted(owner.GetUnknown(), part) {}

  Counted(const Counted& other) : Counted(other.unknown_, other.object_) {}
  Counted(Counted&& other) noexcept { swap(other); }

  template <typename U, typename = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Counted(Counted<U> other) noexcept
      : unknown_(std::exchange(other.unknown_, nullptr)),
        object_(std::exchange(other.object_, nullptr)) {}

  // The old object is released last, for it may own `other`.
  Counted& operator=(Counted other) noexcept {
    swap(other);
    return *this;
  }

  ~Counted() {
    if (unknown_) unknown_->Release();
  }

  void Reset() { Counted().swap(*this); }
  void swap(Counted& other) noexcept {
    std::swap(unknown_, other.unknown_);
    std::swap(object_, other.object_);
  }

  T* get() const { return object_; }
  T* operator->() const { return object_; }
  auto& operator*() const { return *object_; }
  explicit operator bool() const { return unknown_ != nullptr; }
  CMyUnknownI* GetUnknown() const { return unknown_; }

  friend bool operator==(const Counted& a, const Counted& b) { return a.object_ == b.object_; }

 private:
  template <typename U>
  friend class Counted;

  CMyUnknownI* unknown_ = nullptr;
  T* object_ = nullptr;
};

// Base of a class that hands out itself or its members, has children, or is embedded in its owner.
// Other classes need no base: MakeCounted adds their count.
//
// A constructor must not count the new object, not even through a child, because the first
// release would destroy it. For the same reason an owner keeps its children by value or in a
// std::unique_ptr (as embedded objects), never in a Counted: they would hold each other for ever.
class CountedObject : public CUnkParentI {
 public:
  CountedObject(const CountedObject&) = delete;
  CountedObject& operator=(const CountedObject&) = delete;
  virtual ~CountedObject() = default;

  CMyUnknownI* GetUnknown() const { return &member_; }
  uint32_t GetRefCount() const { return member_.GetRefCount(); }

  // A reference on this object, to be used through `part`: the object itself or a member of it.
  template <typename T>
  Counted<T> Share(T* part) const {
    return {&member_, part};
  }

  void ParentAddRef() override { member_.AddRef(); }
  void ParentRelease() override { member_.Release(); }

 protected:
  explicit CountedObject(CUnkParentI* parent = nullptr, Residence residence = Residence::kHeap)
      : member_(this, parent, residence) {}

 private:
  mutable CMyUnkMember<CountedObject> member_;
};

// Makes a T on the heap that keeps `parent` alive. (A CountedObject takes its parent in its
// constructor instead.)
template <typename T, typename... Args>
Counted<T> MakeChild(CUnkParentI* parent, Args&&... args) {
  static_assert(!std::derived_from<T, CountedObject>);
  auto* object = new CMyUnkWrap<T>(parent, std::forward<Args>(args)...);
  return {object->GetUnknown(), object};
}

// Makes a T on the heap, with count 1. A T that is no CountedObject must not be final.
template <typename T, typename... Args>
Counted<T> MakeCounted(Args&&... args) {
  if constexpr (std::derived_from<T, CountedObject>) {
    auto* object = new T(std::forward<Args>(args)...);
    return {object->CountedObject::GetUnknown(), object};
  } else {
    return MakeChild<T>(nullptr, std::forward<Args>(args)...);
  }
}

// The same, for an object that several threads will hold at once.
template <typename T, typename... Args>
Counted<T> MakeThreadSafeCounted(Args&&... args) {
  static_assert(!std::derived_from<T, CountedObject>);
  auto* object = new CMyMtUnkWrap<T>(nullptr, std::forward<Args>(args)...);
  return {object->GetUnknown(), object};
}

// Gives a count to an object that already exists.
template <typename T>
Counted<T> AdoptCounted(std::unique_ptr<T> object) {
  if (!object) return nullptr;
  auto* proxy = new CMyUnkProxy<T>(std::move(object));
  return {proxy->GetUnknown(), proxy->object()};
}

}  // namespace jvx
