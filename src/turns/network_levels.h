// The levels of a network as the turn services need them. Each throws ErrorCode::kCheckFailed for
// what the network lacks, and kBadValue where the caller named a level out of range.

#pragma once

#include <cstdint>

#include "base/exception.h"
#include "network/network.h"
#include "turns/turns_index.h"

namespace jvx {

inline CNetworkLevelI& RequireLevel(CStreetsNetDataSourceI& network, uint32_t level) {
  CNetworkLevelI* source = network.BorrowLevel(level);
  ThrowIMExceptionIfFalse(source != nullptr);
  return *source;
}

inline CNetworkLevelI& RequireAskedLevel(CStreetsNetDataSourceI& network, uint32_t level) {
  if (level >= network.GetLevelCount()) ThrowIMException(ErrorCode::kBadValue);
  return RequireLevel(network, level);
}

inline CTurnsIndexI& RequireTurnsIndex(const CNetworkLevelI& level) {
  CTurnsIndexI* index = level.GetTurnsIndex();
  ThrowIMExceptionIfFalse(index != nullptr);
  return *index;
}

inline CTurnsIndexI& RequireTurnsIndex(CStreetsNetDataSourceI& network, uint32_t level) {
  return RequireTurnsIndex(RequireLevel(network, level));
}

}  // namespace jvx
