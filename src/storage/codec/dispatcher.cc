/*
 * Decodes a group of records into one run of bytes, with a Decode call for each record in order.
 * Fixed-length records go straight into their slots in the group, while variable ones gather in a
 * member buffer and are copied out once their total size is known.
 */
#include "storage/codec/dispatcher.h"

#include <algorithm>

#include "storage/codec/room.h"

namespace jvx {

DecodedGroup CDecompDispatcher::DecodeGroup(const GroupLayout& layout) {
  DecodedGroup group;
  DecodeGroup(layout, group);
  return group;
}

void CDecompDispatcher::DecodeGroup(const GroupLayout& layout, DecodedGroup& group) {
  const uint64_t count = CheckedArrayLength<uint32_t>(layout.record_count);
  if (!layout.variable) {
    const uint64_t length = CheckedArrayLength<uint8_t>(count * layout.record_length);
    // A reused group must be emptied first, because resize zeroes only the elements it adds.
    group.offsets.clear();
    group.data.clear();
    FitTo(group.offsets, 0);
    FitTo(group.data, length);
    group.record_length = layout.record_length;
    group.data.resize(length);  // zeroed, as DecodeFixed wants its slots
    DecodeFixed(group.data.data(), count, layout.record_length);
    return;
  }

  // A variable group whose header gives its records no length takes one byte for the longest.
  group.record_length = std::max(layout.record_length, 1U);
  group.offsets.clear();
  FitTo(group.offsets, count + 1);
  // The first offset stays 0 and DecodeVariable fills the rest with ends, so records of 3, 0 and 5
  // bytes give 0, 3, 3, 8.
  group.offsets.resize(count + 1);
  variable_bytes_.Clear();
  DecodeVariable(variable_bytes_, std::span(group.offsets).subspan(1),
                 std::min<size_t>(group.record_length, kMaxValueBytes));
  group.data.clear();
  FitTo(group.data, variable_bytes_.size());
  group.data.assign(variable_bytes_.items().begin(), variable_bytes_.items().end());
}

void CDecompDispatcher::DecodeFixed(uint8_t* slots, size_t count, size_t length) {
  // The step is the full length whatever Decode reports, so a shorter value leaves the rest of its
  // slot as it was.
  for (; count > 0; --count, slots += length) {
    SDecodedValue value{{slots, length}};
    Decode(value);
  }
}

void CDecompDispatcher::DecodeVariable(DecodedArray<uint8_t>& bytes, std::span<uint32_t> ends,
                                       size_t max_length) {
  for (uint32_t& end : ends) {
    // Room is asked for anew each time, as the buffer may move when it grows.
    SDecodedValue value{{bytes.MakeRoom(max_length), max_length}};
    Decode(value);
    bytes.Commit(value.bits / 8);
    end = static_cast<uint32_t>(bytes.size());
  }
}

}  // namespace jvx
