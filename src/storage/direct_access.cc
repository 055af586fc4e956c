#include "storage/direct_access.h"

#include <cassert>

namespace jvx {
namespace {

bool TranslateEach(std::span<const uint32_t> from, std::span<uint32_t> to, auto translate) {
  assert(to.size() >= from.size());
  for (size_t i = 0; i < from.size(); ++i) {
    const std::optional<uint32_t> value = translate(from[i]);
    if (!value) return false;
    to[i] = *value;
  }
  return true;
}

}  // namespace

bool CSMDirectAccessI::GetBlockRecordCounts(std::span<const uint32_t> blocks,
                                            std::span<uint32_t> counts) {
  return !blocks.empty() &&
         TranslateEach(blocks, counts, [&](uint32_t block) { return GetBlockRecordCount(block); });
}

bool CSMDirectAccessI::RecordNumbersToIds(std::span<const uint32_t> numbers,
                                          std::span<uint32_t> ids) {
  return !numbers.empty() &&
         TranslateEach(numbers, ids, [&](uint32_t number) { return RecordNumberToId(number); });
}

bool CSMDirectAccessI::IdsToRecordNumbers(std::span<const uint32_t> ids,
                                          std::span<uint32_t> numbers) {
  return !ids.empty() &&
         TranslateEach(ids, numbers, [&](uint32_t id) { return IdToRecordNumber(id); });
}

bool CSMDirectAccessI::BlockNumbersToIds(std::span<const uint32_t> numbers,
                                         std::span<uint32_t> ids) {
  return TranslateEach(numbers, ids, [count = GetBlockCount()](uint32_t block) {
    return block < count ? std::optional(block) : std::nullopt;
  });
}

bool CSMDirectAccessI::BlockIdsToNumbers(std::span<const uint32_t> ids,
                                         std::span<uint32_t> numbers) {
  return BlockNumbersToIds(ids, numbers);
}

bool CSMDirectAccessI::RecordNumbersToIds2(std::span<const uint32_t> numbers,
                                           std::span<uint32_t> ids) {
  return RecordNumbersToIds(numbers, ids);
}

bool CSMDirectAccessI::IdsToRecordNumbers2(std::span<const uint32_t> ids,
                                           std::span<uint32_t> numbers) {
  return IdsToRecordNumbers(ids, numbers);
}

}  // namespace jvx
