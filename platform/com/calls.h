// Both ends of a call whose last argument receives the result:
//
//   HRESULT GetName(BSTR* out) override { return HandOut(out, name_); }
//   std::u16string name = Ask(field, &IField::GetName);

#pragma once

#include <concepts>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>

#include "platform/com/bstr.h"
#include "platform/com/com_ptr.h"
#include "platform/com/variant.h"

// Each gives the caller its own copy or reference, and E_POINTER for a null `out`.
template <typename T>
requires(!std::is_pointer_v<T> && !std::is_same_v<T, VARIANT> &&
         !std::is_same_v<T, VARIANT_BOOL>) HRESULT
    HandOut(T* out, const std::type_identity_t<T>& value) {
  if (!out) return E_POINTER;
  *out = value;
  return S_OK;
}

inline HRESULT HandOut(VARIANT_BOOL* out, bool value) {
  if (!out) return E_POINTER;
  *out = ToVariantBool(value);
  return S_OK;
}

inline HRESULT HandOut(BSTR* out, std::u16string_view text) {
  if (!out) return E_POINTER;
  *out = SysAllocString(text);
  return *out ? S_OK : E_OUTOFMEMORY;
}

inline HRESULT HandOut(VARIANT* out, const VARIANT& value) {
  if (!out) return E_POINTER;
  *out = {};
  return VariantCopy(out, &value);
}

template <typename Interface, typename Object>
HRESULT HandOut(Interface** out, ComPtr<Object> object) {
  if (!out) return E_POINTER;
  *out = object.Detach();
  return S_OK;
}

// No text or no object.
template <typename T>
HRESULT HandOutNull(T** out, HRESULT result = S_OK) {
  if (!out) return E_POINTER;
  *out = nullptr;
  return result;
}

// Calls an operation of `object` (a pointer or a ComPtr) and returns its result as an owned value:
// std::u16string, ComPtr, Variant, bool or the plain value. Throws ComError when the call fails.
template <typename Object, typename Interface, typename... Parameters, typename... Arguments>
auto Ask(const Object& object, HRESULT (Interface::*operation)(Parameters...),
         Arguments&&... arguments) {
  using Result = std::remove_pointer_t<
      std::tuple_element_t<sizeof...(Parameters) - 1, std::tuple<Parameters...>>>;
  Interface& callee = *object;
  const auto call = [&](Result* out) { ThrowIfFailed((callee.*operation)(arguments..., out)); };

  if constexpr (std::is_same_v<Result, BSTR>) {
    Bstr text;
    call(text.Put());
    return std::u16string(text.view());
  } else if constexpr (std::is_pointer_v<Result>) {
    ComPtr<std::remove_pointer_t<Result>> result;
    call(result.Put());
    return result;
  } else if constexpr (std::is_same_v<Result, VARIANT_BOOL>) {
    VARIANT_BOOL flag = VARIANT_FALSE;
    call(&flag);
    return flag != VARIANT_FALSE;
  } else {
    std::conditional_t<std::is_same_v<Result, VARIANT>, Variant, Result> result = {};
    call(&result);
    return result;
  }
}
