// Questions to a level that its edges and its turns share.

#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "base/exception.h"
#include "network/level/level.h"

namespace jvx {

// These two throw kCheckFailed when the level has no such weight.
inline uint32_t RequireWeightIndex(const CNetworkLevelI& level, std::u16string_view name) {
  const std::optional<uint32_t> weight = level.FindWeight(name);
  ThrowIMExceptionIfFalse(weight.has_value());
  return *weight;
}
inline const CNetWeightInfoI& RequireWeight(const CNetworkLevelI& level, uint32_t weight) {
  const CNetWeightInfoI* info = level.GetWeight(weight);
  ThrowIMExceptionIfFalse(info != nullptr);
  return *info;
}

// Whether the weight changes with time for that kind of element.
inline bool QueryElementRecordFlag(const CNetworkLevelI& level, uint32_t weight, ElementKind kind) {
  return RequireWeight(level, weight).HasTimeDependentEvaluator(kind);
}

}  // namespace jvx
