// Lookup in the lists by which the evaluator factories know their attributes.

#pragma once

#include <string_view>

#include "base/text/compare.h"
#include "network/time/evaluator.h"

namespace jvx {

// The first entry for the attribute `name`, in any case, of elements of `kind`; null for none.
template <typename Entries>
const typename Entries::value_type* FindAttributeEntry(const Entries& entries,
                                                       std::u16string_view name, ElementKind kind) {
  for (const auto& entry : entries) {
    if (entry.kind == kind && EqualsNoCase(entry.name, name)) return &entry;
  }
  return nullptr;
}

}  // namespace jvx
