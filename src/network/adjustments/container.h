// Where a forward star keeps its adjustments: T is CElementAdjustment for junctions and turns, and
// CEdgeAdjustments for edges. A container owns all that it hands out, and belongs to one thread at
// a time.

#pragma once

#include <cstdint>
#include <span>
#include <unordered_map>
#include <vector>

#include "base/exception.h"
#include "network/adjustments/adjustments.h"

namespace jvx {

struct AdjustmentSource {
  uint32_t id = 0;
  // Every element id is below this: the directed edge count of a level, or the largest EID of the
  // junctions or turns plus 1. It costs no memory.
  uint32_t element_limit = 0;
};

// The adjustments of one source. An entry stays where it is until they are cleared.
template <typename T>
class CSourceAdjustmentsT {
 public:
  CSourceAdjustmentsT(AdjustmentSource source, uint32_t attribute_limit)
      : source_(source), attribute_limit_(attribute_limit) {}

  uint32_t id() const { return source_.id; }
  bool empty() const { return entries_.empty(); }

  // Null unless that attribute of the element has been adjusted.
  const T* FindAdjustmentEntry(uint32_t attribute, uint32_t element) const {
    if (entries_.empty()) return nullptr;
    const auto found = entries_.find(KeyOf(attribute, element));
    return found == entries_.end() || found->second.empty() ? nullptr : &found->second;
  }

  // The entry, made if need be. Throws kBadValue for an id beyond its limit, and
  // CNotSupportedException for a source without elements.
  T& AddAdjustmentEntry(uint32_t attribute, uint32_t element) {
    ThrowNotSupportedIfFalse(source_.element_limit != 0);
    if (attribute >= attribute_limit_ || element >= source_.element_limit) {
      ThrowIMException(ErrorCode::kBadValue);
    }
    return entries_[KeyOf(attribute, element)];
  }

  void Clear() { entries_ = {}; }

 private:
  static uint64_t KeyOf(uint32_t attribute, uint32_t element) {
    return uint64_t{attribute} << 32 | element;
  }

  AdjustmentSource source_;
  uint32_t attribute_limit_;
  std::unordered_map<uint64_t, T> entries_;
};

template <typename T>
class CAdjustmentsContainerT {
 public:
  // `attribute_limit` is the largest attribute id plus 1.
  CAdjustmentsContainerT(uint32_t attribute_limit, std::span<const AdjustmentSource> sources) {
    for (const AdjustmentSource& source : sources) sources_.emplace_back(source, attribute_limit);
  }
  CAdjustmentsContainerT(uint32_t attribute_limit, AdjustmentSource source)
      : CAdjustmentsContainerT(attribute_limit, std::span(&source, 1)) {}

  // Null for an id that was not listed.
  CSourceAdjustmentsT<T>* FindSource(uint32_t id) { return FindIn(sources_, id); }
  const CSourceAdjustmentsT<T>* FindSource(uint32_t id) const { return FindIn(sources_, id); }

  // The sources stay.
  void Clear() {
    for (CSourceAdjustmentsT<T>& source : sources_) source.Clear();
  }

 private:
  static auto FindIn(auto& sources, uint32_t id) -> decltype(sources.data()) {
    for (auto& source : sources) {
      if (source.id() == id) return &source;
    }
    return nullptr;
  }

  std::vector<CSourceAdjustmentsT<T>> sources_;
};

using ElementAdjustmentsContainer = CAdjustmentsContainerT<CElementAdjustment>;
using EdgeAdjustmentsContainer = CAdjustmentsContainerT<CEdgeAdjustments>;

}  // namespace jvx
