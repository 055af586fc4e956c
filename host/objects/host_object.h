// What the host's own classes are built from.

#pragma once

#include <cstdint>
#include <type_traits>
#include <vector>

#include "host/api/objects.h"
#include "platform/com/calls.h"
#include "platform/com/object.h"

namespace host {

// Hands out what `body` returns, or the code of what it throws.
template <typename Result, typename Body>
HRESULT Answer(Result* out, Body&& body) noexcept {
  if (!out) return E_POINTER;
  if constexpr (std::is_pointer_v<Result>) *out = nullptr;
  return CatchComErrors([&] { return HandOut(out, body()); });
}

// Runs `body`, which returns nothing, and answers S_OK or the code of what it throws.
template <typename Body>
HRESULT Perform(Body&& body) noexcept {
  return CatchComErrors([&] {
    body();
    return S_OK;
  });
}

template <typename Member, typename Value>
HRESULT Store(Member& member, const Value& value) noexcept {
  return Perform([&] { member = Member(value); });
}

template <typename T>
HRESULT HandOutCount(int32_t* out, const std::vector<T>& items) {
  return HandOut(out, static_cast<int32_t>(items.size()));
}

// Throws ComError with E_INVALIDARG for an index outside the list.
template <typename T>
auto At(std::vector<T>& items, int32_t index) {
  if (index < 0 || index >= std::ssize(items)) ThrowComError(E_INVALIDARG);
  return items.begin() + index;
}

// A part of an object's value: copying it clones the part, and comparing it compares values.
template <typename Interface>
class Part {
 public:
  explicit Part(Interface* object = nullptr) : object_(object) {}
  Part(const Part& other) {
    if (!other.object_) return;
    object_ = Ask(other.object_.template As<IClone>(), &IClone::Clone).template As<Interface>();
  }
  Part(Part&&) noexcept = default;
  Part& operator=(Part other) noexcept {
    object_ = std::move(other.object_);
    return *this;
  }

  const ComPtr<Interface>& object() const { return object_; }

  bool operator==(const Part& other) const {
    if (!object_ || !other.object_) return object_ == other.object_;
    return Ask(object_.template As<IClone>(), &IClone::IsEqual,
               other.object_.template As<IClone>().get());
  }

 private:
  ComPtr<Interface> object_;
};

// An interface of `Self` may have an IsEqual of its own, which `Self` then brings into scope beside
// this one; hiding it here is intended.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Woverloaded-virtual"

// Implements IClone for the class `Self`, whose whole state is one `Value`.
template <typename Self, typename Value, typename... Interfaces>
class ValueObject : public Implements<ComObject, IClone, Interfaces...> {
 public:
  HRESULT Clone(IClone** out) final {
    return Answer(out, [&] {
      ComPtr<Self> copy = MakeCom<Self>();
      copy->value_ = value_;
      return copy;
    });
  }

  HRESULT Assign(IClone* source) final {
    const auto* same_class = dynamic_cast<const ValueObject*>(source);
    return same_class ? Store(value_, same_class->value_) : E_INVALIDARG;
  }

  HRESULT IsEqual(IClone* other, VARIANT_BOOL* out) final {
    const auto* same_class = dynamic_cast<const ValueObject*>(other);
    return CatchComErrors(
        [&] { return Verdict(other, out, same_class && value_ == same_class->value_); });
  }

  HRESULT IsIdentical(IClone* other, VARIANT_BOOL* out) final {
    return Verdict(other, out, other == this);
  }

 protected:
  Value value_;

 private:
  static HRESULT Verdict(IClone* other, VARIANT_BOOL* out, bool same) {
    if (!other || !out) return E_POINTER;
    *out = ToVariantBool(same);
    return same ? S_OK : S_FALSE;
  }
};

#pragma GCC diagnostic pop

}  // namespace host
