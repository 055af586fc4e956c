// Makes the rows of a name table from an interface's own operations:
//
//   constexpr DispatchMember kMembers[] = {DispatchOperation<IEdge, &IEdge::GetEID>(u"EID")};
//
// A last parameter that points to a number, text, VARIANT or interface pointer is the result.

#pragma once

#include <array>
#include <tuple>
#include <type_traits>
#include <utility>

#include "platform/com/calls.h"
#include "platform/com/dispatch.h"

namespace dispatch_detail {

template <typename T>
concept InterfacePointer =
    std::is_pointer_v<T> && std::is_base_of_v<IUnknown, std::remove_pointer_t<T>>;

// Types without a branch of their own, such as enums, uint32_t and pointers to results, come out
// as VT_I4. The result test in Signature relies on this: `int32_t*` and `IUnknown**` give VT_I4,
// while `IUnknown*` gives VT_UNKNOWN and stays an argument.
template <typename T>
constexpr VARTYPE TypeOf() {
  if (std::is_same_v<T, VARIANT>) return VT_EMPTY;
  if (std::is_same_v<T, LPCOLESTR>) return VT_BSTR;
  // VARIANT_BOOL is int16_t, so a parameter of that type counts as a boolean.
  if (std::is_same_v<T, VARIANT_BOOL>) return VT_BOOL;
  if (std::is_floating_point_v<T>) return VT_R8;
  return InterfacePointer<T> ? VT_UNKNOWN : VT_I4;
}

// Holds an argument in the form that its parameter takes.
template <typename T>
struct Argument {
  const Variant& value;

  T get() const {
    if constexpr (std::is_same_v<T, VARIANT>) {
      return value;
    } else if constexpr (std::is_same_v<T, LPCOLESTR>) {
      return value.bstrVal;
    } else {
      // Serves floating-point types and VARIANT_BOOL: a true value becomes -1.0 and then
      // VARIANT_TRUE again.
      return static_cast<T>(value.ToDouble());
    }
  }
};

// Reads lVal without converting, so the value must already be VT_I4, the type that kTypes gives
// for it.
template <typename T>
requires(TypeOf<T>() == VT_I4) struct Argument<T> {
  const Variant& value;

  T get() const { return static_cast<T>(value.lVal); }
};

template <InterfacePointer T>
struct Argument<T> {
  // Asks the object for the parameter's own interface and holds that reference. A null object
  // stays a null argument.
  explicit Argument(const Variant& value) {
    if (value.punkVal) object = ComPtr<IUnknown>(value.punkVal).As<std::remove_pointer_t<T>>();
  }
  T get() const { return object.get(); }

  ComPtr<std::remove_pointer_t<T>> object;
};

template <typename T>
Variant ToVariant(const T& result) {
  if constexpr (requires { result.template TryAs<IUnknown>(); }) {
    return Variant(static_cast<IUnknown*>(result.get()));
  } else if constexpr (std::is_enum_v<T> || std::is_same_v<T, uint32_t>) {
    // Keeps the bits of an unsigned value: 0xFFFFFFFF becomes -1.
    return Variant(static_cast<int32_t>(result));
  } else {
    return Variant(result);
  }
}

template <typename Operation>
struct Signature;

template <typename Interface, typename... Parameters>
struct Signature<HRESULT (Interface::*)(Parameters...)> {
  template <size_t kIndex>
  using Parameter = std::remove_cvref_t<std::tuple_element_t<kIndex, std::tuple<Parameters...>>>;
  using Last = std::tuple_element_t<sizeof...(Parameters), std::tuple<int, Parameters...>>;

  // The int in front of the tuple in `Last` gives an operation without parameters a type that is
  // no pointer, hence no result.
  static constexpr bool kHasResult = std::is_pointer_v<Last> && TypeOf<Last>() == VT_I4;
  // Leaves the result out: (LPCOLESTR, int32_t*) yields the single index 0 and kTypes {VT_BSTR}.
  static constexpr auto kArguments = std::make_index_sequence<sizeof...(Parameters) - kHasResult>();
  static constexpr auto kTypes = []<size_t... kIndex>(std::index_sequence<kIndex...>) {
    return std::array<VARTYPE, sizeof...(kIndex)>{TypeOf<Parameter<kIndex>>()...};
  }
  (kArguments);

  // `given` must hold one value for each entry of kTypes, in that order. The Argument temporaries
  // last until the full expression ends, so borrowed texts and interface pointers stay valid
  // during the call.
  template <size_t... kIndex>
  static Variant Call(Interface* callee, HRESULT (Interface::*operation)(Parameters...),
                      [[maybe_unused]] std::span<const Variant> given,
                      std::index_sequence<kIndex...>) {
    if constexpr (kHasResult) {
      return ToVariant(Ask(callee, operation, Argument<Parameter<kIndex>>{given[kIndex]}.get()...));
    } else {
      ThrowIfFailed((callee->*operation)(Argument<Parameter<kIndex>>{given[kIndex]}.get()...));
      return {};
    }
  }
};

}  // namespace dispatch_detail

template <typename Interface, auto kOperation>
constexpr DispatchMember DispatchOperation(std::u16string_view name) {
  using Signature = dispatch_detail::Signature<decltype(kOperation)>;
  // `instance` must have been made from an Interface pointer, because a cast from void* adjusts no
  // address.
  return {name, Signature::kTypes, [](void* instance, std::span<const Variant> arguments) {
            return Signature::Call(static_cast<Interface*>(instance), kOperation, arguments,
                                   Signature::kArguments);
          }};
}
