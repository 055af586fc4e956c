// How much room a block keeps for the arrays that it decodes into, decided here alone. A cached
// block holds the room that its own data takes: room that it was lent by the block before it, or
// that grew by doubling as it was filled, would otherwise lie idle for as long as it is cached.

#pragma once

#include <cstdint>
#include <vector>

#include "storage/codec/limits.h"

namespace jvx {

// The room beyond its need that an array may keep, as a share of that need. The blocks of a table
// are of much the same size and each lends its room to the next that decodes the same array, so
// room a little larger than the need serves again rather than be let go and taken anew; a cached
// block then keeps at most a sixteenth more than its data takes.
inline constexpr uint64_t kRoomSlackDivisor = 16;

// Whether room for `capacity` items is more than an array that needs `needed` of them keeps.
constexpr bool ExceedsNeed(uint64_t capacity, uint64_t needed) {
  return capacity > needed + needed / kRoomSlackDivisor;
}

template <typename T>
void Refit(std::vector<T>& items, size_t capacity) {
  std::vector<T> fitted;
  fitted.reserve(capacity);
  fitted.assign(items.begin(), items.end());
  items.swap(fitted);
}

template <typename T>
void Refit(DecodedArray<T>& items, size_t capacity) {
  items.Refit(capacity);
}

// Gives `items` room for exactly `needed` of them, at least as many as it holds, where its room
// exceeds that need; the items stay.
template <typename Array>
void FitTo(Array& items, uint64_t needed) {
  if (ExceedsNeed(items.capacity(), needed)) Refit(items, static_cast<size_t>(needed));
}

}  // namespace jvx
