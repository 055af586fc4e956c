#pragma once

#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "host/api/collections.h"
#include "platform/com/calls.h"
#include "platform/com/object.h"

// Implements one of the host's enumerators over a list of its own. `Element` is what Next hands
// out: an interface pointer or BSTR.
template <typename Base, typename Interface, typename Element>
class ListEnumerator;

template <typename Base, typename Interface, typename Object>
class ListEnumerator<Base, Interface, Object*> : public Implements<Base, Interface> {
 public:
  using Item = std::conditional_t<std::is_same_v<Object*, BSTR>, std::u16string, ComPtr<Object>>;

  explicit ListEnumerator(std::vector<Item> items, const auto&... base_arguments)
      : Implements<Base, Interface>(base_arguments...), items_(std::move(items)) {}

  HRESULT Next(Object** out) override {
    if (!out || position_ == items_.size()) return HandOutNull(out, S_FALSE);
    return HandOut(out, items_[position_++]);
  }

  HRESULT Reset() override {
    position_ = 0;
    return S_OK;
  }

 private:
  std::vector<Item> items_;
  size_t position_ = 0;
};

// What is left in an enumerator of objects. Throws ComError.
template <typename Object>
std::vector<ComPtr<Object>> Drain(Enumeration<Object*>& enumerator) {
  std::vector<ComPtr<Object>> objects;
  for (ComPtr<Object> next; ThrowIfFailed(enumerator.Next(next.Put())) == S_OK;) {
    objects.push_back(next);
  }
  return objects;
}
