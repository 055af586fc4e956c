// The engine's reference counts. They are not COM: there is no query by interface id, and a new
// object starts at count 0. Code outside this file handles them through Counted<T>.

#pragma once

#include <atomic>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>

namespace jvx {

// The counted part of an engine object.
class CMyUnknownI {
 public:
  virtual void AddRef() = 0;
  virtual void Release() = 0;
  virtual uint32_t GetRefCount() const = 0;

 protected:
  ~CMyUnknownI() = default;
};

// The link by which a child keeps its owner alive: the child holds one reference on its owner for
// as long as its own count is above 0.
//
// The owner is released before the child is destroyed, so a child's destructor must not touch it.
class CUnkParentI {
 public:
  virtual void ParentAddRef() = 0;
  virtual void ParentRelease() = 0;

 protected:
  ~CUnkParentI() = default;
};

// A parent link to any counted part. The link itself holds no reference.
class CUnkPIm2 final : public CUnkParentI {
 public:
  explicit CUnkPIm2(CMyUnknownI* owner = nullptr) : owner_(owner) {}

  void ParentAddRef() override {
    if (owner_) owner_->AddRef();
  }
  void ParentRelease() override {
    if (owner_) owner_->Release();
  }

 private:
  CMyUnknownI* owner_;
};

// Where a counted object lives, which decides what happens when its count returns to 0.
enum class Residence : uint8_t {
  kHeap,      // it is destroyed
  kEmbedded,  // it stays: another object contains it, and may use it again
};

// How many counted objects live on the heap, over all threads. For leak checks.
size_t LiveEngineObjects();

namespace internal {

extern std::atomic<size_t> live_engine_objects;

// `Count` is uint32_t, or an atomic for objects that several threads reach.
template <typename Count>
class PlainCount : public CMyUnknownI {
 public:
  PlainCount() = default;
  PlainCount(const PlainCount&) = delete;
  PlainCount& operator=(const PlainCount&) = delete;

  void AddRef() override { ++count_; }
  void Release() override { --count_; }
  uint32_t GetRefCount() const final { return count_; }

 protected:
  Count count_ = 0;
};

template <typename Count>
class ChildCount : public PlainCount<Count> {
 public:
  explicit ChildCount(CUnkParentI* parent = nullptr) : parent_(parent) {}

  // Only while nobody holds the object.
  void SetParent(CUnkParentI* parent) {
    assert(this->count_ == 0);
    parent_ = parent;
  }

  void AddRef() final {
    if (++this->count_ == 1 && parent_) parent_->ParentAddRef();
  }
  void Release() override { ReleaseIsLast(); }

 protected:
  // When this answers true, an embedded object may have ended together with its parent.
  bool ReleaseIsLast() {
    assert(this->count_ > 0);
    if (--this->count_ != 0) return false;
    if (parent_) parent_->ParentRelease();
    return true;
  }

 private:
  CUnkParentI* parent_;
};

template <typename T, typename Count>
class MemberCount final : public ChildCount<Count> {
 public:
  explicit MemberCount(T* object, CUnkParentI* parent = nullptr,
                       Residence residence = Residence::kHeap)
      : ChildCount<Count>(parent), object_(object), residence_(residence) {
    if (residence_ == Residence::kHeap) live_engine_objects.fetch_add(1, std::memory_order_relaxed);
  }
  ~MemberCount() {
    if (residence_ == Residence::kHeap) live_engine_objects.fetch_sub(1, std::memory_order_relaxed);
  }

  void Release() override {
    const bool on_heap = residence_ == Residence::kHeap;
    // The pointer is cleared first, so that a destructor which counts its own object again finds
    // nothing left to destroy.
    if (this->ReleaseIsLast() && on_heap) delete std::exchange(object_, nullptr);
  }

 private:
  T* object_;
  Residence residence_;
};

template <typename T, typename Count>
class Wrap final : public T {
 public:
  template <typename... Args>
  explicit Wrap(CUnkParentI* parent, Args&&... args)
      : T(std::forward<Args>(args)...), member_(this, parent) {}

  CMyUnknownI* GetUnknown() { return &member_; }

 private:
  MemberCount<Wrap, Count> member_;
};

}  // namespace internal

// A count and nothing more.
using CMyUnknownSmpl = internal::PlainCount<uint32_t>;
// A count that holds its parent while it is above 0.
using CMyUnknownImpl = internal::ChildCount<uint32_t>;
// A member of a T that also destroys that T when the count returns to 0, unless it is embedded.
template <typename T>
using CMyUnkMember = internal::MemberCount<T, uint32_t>;
// A T with a count added.
template <typename T>
using CMyUnkWrap = internal::Wrap<T, uint32_t>;

// The same for objects that several threads hold at once.
using CMyMtUnknownSmpl = internal::PlainCount<std::atomic<uint32_t>>;
using CMyMtUnknownImpl = internal::ChildCount<std::atomic<uint32_t>>;
template <typename T>
using CMyMtUnkMember = internal::MemberCount<T, std::atomic<uint32_t>>;
template <typename T>
using CMyMtUnkWrap = internal::Wrap<T, std::atomic<uint32_t>>;

// Counts and owns an object that was made without a count. Both end when the count returns to 0.
template <typename T>
class CMyUnkProxy final {
 public:
  explicit CMyUnkProxy(std::unique_ptr<T> object) : object_(std::move(object)), member_(this) {}

  T* object() const { return object_.get(); }
  CMyUnknownI* GetUnknown() { return &member_; }

 private:
  std::unique_ptr<T> object_;
  CMyUnkMember<CMyUnkProxy> member_;
};

}  // namespace jvx
