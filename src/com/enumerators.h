// The enumerators through which the library hands lists to the host.

#pragma once

#include <string>
#include <utility>
#include <vector>

#include "com/unknown.h"
#include "host/core/enumerator.h"

namespace jvx {

// `Element` is a pointer to an interface.
template <typename Interface, typename Element>
class SimpleEnumerator final : public ListEnumerator<Unknown, Interface, Element> {
 public:
  // Must be a static constant, because Unknown keeps a reference to it and not a copy. With no
  // clsid in it, GetClassID writes nothing.
  static constexpr ClassIdentity kIdentity = {.name = u"ENUM_TYPE"};

  // The base depends on the template arguments, so its name has to be qualified here; EnumBSTR is
  // no template and needs no prefix.
  explicit SimpleEnumerator(std::vector<ComPtr<std::remove_pointer_t<Element>>> objects)
      : SimpleEnumerator::ListEnumerator(std::move(objects), kIdentity) {}
};

// An enumerator whose list is always empty; `Object` only fixes the element type.
template <typename Interface, typename Object>
class EmptyEnum final : public ListEnumerator<Unknown, Interface, Object*> {
 public:
  static constexpr ClassIdentity kIdentity = {.name = u"ENUM_INTERFACE"};

  EmptyEnum() : EmptyEnum::ListEnumerator({}, kIdentity) {}
};

class EnumBSTR final : public ListEnumerator<Unknown, IEnumBSTR, BSTR> {
 public:
  static constexpr ClassIdentity kIdentity = {.name = u"EnumBSTR"};

  explicit EnumBSTR(std::vector<std::u16string> texts)
      : ListEnumerator(std::move(texts), kIdentity) {}
};

}  // namespace jvx
