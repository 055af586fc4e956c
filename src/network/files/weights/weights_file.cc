/*
 * Holds what both formats share: the growing value table of a block, the lookup of weights by
 * name, and the choice of a format by the file's first word. Reading a weight that is not decoded
 * yet leads to Provide, which has the derived block decode it. That block must call MakeRoom
 * before it stores anything through ValueAt.
 */
#include "network/files/weights/weights_file.h"

#include <algorithm>
#include <cassert>
#include <utility>

#include "base/text/compare.h"
#include "network/files/weights/formats.h"
#include "storage/codec/limits.h"
#include "storage/stream/comp_stream.h"

namespace jvx {

CWeightsI::CWeightsI(uint32_t edge_count, size_t weight_count)
    : edge_count_(edge_count), columns_(weight_count) {
  CheckedArrayLength<uint32_t>(uint64_t{edge_count} * weight_count);
}

void CWeightsI::MakeRoom(uint32_t first, uint32_t count) {
  assert(first + count <= columns_.size());
  // Widens each edge's run of values. From stride 2 with count 1, the values of edge 1 move from
  // index 2 to index 3, so pointers from an earlier ValueAt no longer hold.
  const uint32_t stride = stride_ + count;
  std::vector<uint32_t> values(size_t{edge_count_} * stride);
  for (size_t i = 0; i < edge_count_; ++i) {
    std::copy_n(values_.data() + i * stride_, stride_, values.data() + i * stride);
  }
  for (uint32_t k = 0; k < count; ++k) {
    assert(columns_[first + k].slot == kNoSlot);
    columns_[first + k].slot = stride_ + k;
  }
  values_ = std::move(values);
  stride_ = stride;
}

void CWeightsI::Provide(uint32_t position, uint32_t weight) {
  if (position >= edge_count_ || weight >= columns_.size()) ThrowIMException(ErrorCode::kBadValue);
  DecodeColumn(weight);
  // The default DecodeColumn does nothing, and a weight without a slot must not be read.
  ThrowIMExceptionIfFalse(columns_[weight].decoded);
}

std::optional<uint32_t> CWeightsDataI::FindByName(std::u16string_view name) const {
  for (uint32_t index = 0; index < GetCount(); ++index) {
    if (EqualsNoCase(weights_[index].name, name)) return index;
  }
  return std::nullopt;
}

void CWeightsDataI::ReadBlockTable(uint32_t record_count, CBlockCracker cracker) {
  blocks_ = {record_count, cracker, ReadWords(*stream_, cracker.BlocksFor(record_count))};
  ReadEndOfBlocks(*stream_);
}

std::unique_ptr<CWeightsDataI> OpenWeightsFile(std::u16string_view path) {
  CStreamHolder stream = OpenLevelStream(path);
  switch (ReadUInt32FromStream(*stream)) {
    case Magic("WEIG"):
      return std::make_unique<CWeightsDataIm1>(std::move(stream));
    case Magic("WEI2"):
      return std::make_unique<CWeightsDataIm2>(std::move(stream));
    default:
      ThrowIMException(ErrorCode::kFile, path);
  }
}

}  // namespace jvx
