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
