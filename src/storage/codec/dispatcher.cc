#include "storage/codec/dispatcher.h"

#include <algorithm>

namespace jvx {

DecodedGroup CDecompDispatcher::DecodeGroup(const GroupLayout& layout) {
  const uint64_t count = CheckedArrayLength<uint32_t>(layout.record_count);
  DecodedGroup group;
  group.record_length = layout.record_length;
  if (!layout.variable) {
    group.data.resize(CheckedArrayLength<uint8_t>(count * layout.record_length));
    DecodeFixed(group.data.data(), count, layout.record_length);
    return group;
  }

  group.offsets.resize(count + 1);
  variable_bytes_.Clear();
  DecodeVariable(variable_bytes_, std::span(group.offsets).subspan(1),
                 std::clamp<size_t>(layout.record_length, 1, kMaxValueBytes));
  group.data.assign(variable_bytes_.items().begin(), variable_bytes_.items().end());
  return group;
}

void CDecompDispatcher::StartGroup(DecodedGroup& group, const GroupLayout& layout) {
  const uint64_t count = CheckedArrayLength<uint32_t>(layout.record_count);
  group.record_length = layout.record_length;
  if (!layout.variable) {
    group.data.resize(CheckedArrayLength<uint8_t>(count * layout.record_length));
    return;
  }
  group.offsets.assign(count + 1, 0);
  group.data.clear();
}

void CDecompDispatcher::DecodeRecords(DecodedGroup& group, const GroupLayout& layout,
                                      uint32_t first, uint32_t end) {
  assert(first <= end && end <= layout.record_count);
  if (!layout.variable) {
    DecodeFixed(group.data.data() + size_t{first} * layout.record_length, end - first,
                layout.record_length);
    return;
  }
  variable_bytes_.Clear();
  const std::span<uint32_t> ends = std::span(group.offsets).subspan(first + 1, end - first);
  DecodeVariable(variable_bytes_, ends,
                 std::clamp<size_t>(layout.record_length, 1, kMaxValueBytes));
  const uint32_t base = group.offsets[first];
  for (uint32_t& record_end : ends) record_end += base;
  // A group decoded in steps has room for all its records from the first step on, as no value is
  // longer than the clamped length, so that its bytes never move. One decoded in one step, and
  // never before, takes no more room than it needs.
  if (first > 0 || end < layout.record_count) {
    group.data.reserve(
        CheckedArrayLength<uint8_t>(uint64_t{layout.record_count} *
                                    std::clamp<size_t>(layout.record_length, 1, kMaxValueBytes)));
  }
  group.data.insert(group.data.end(), variable_bytes_.items().begin(),
                    variable_bytes_.items().end());
}

void CDecompDispatcher::DecodeFixed(uint8_t* slots, size_t count, size_t length) {
  for (; count > 0; --count, slots += length) {
    SDecodedValue value{{slots, length}};
    Decode(value);
  }
}

void CDecompDispatcher::DecodeVariable(DecodedArray<uint8_t>& bytes, std::span<uint32_t> ends,
                                       size_t max_length) {
  for (uint32_t& end : ends) {
    SDecodedValue value{{bytes.MakeRoom(max_length), max_length}};
    Decode(value);
    bytes.Commit(value.bits / 8);
    end = static_cast<uint32_t>(bytes.size());
  }
}

}  // namespace jvx
