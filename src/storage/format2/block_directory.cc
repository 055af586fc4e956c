#include "storage/format2/block_directory.h"

#include "base/exception.h"
#include "storage/format2/file_header.h"
#include "storage/stream/structured_reads.h"

namespace jvx {
namespace {

// The least that the file spends on each.
constexpr uint64_t kEntryHeadBits = 128 + 8;
constexpr uint64_t kMiniblockBits = 16 + 16;

std::unique_ptr<MiniblockPositionCacheI> MakePositionCache(PositionCacheMode mode, uint32_t blocks,
                                                           uint32_t groups, CCompStream& stream) {
  switch (mode) {
    case PositionCacheMode::kWhole:
      return std::make_unique<CSmMiniblockPosCacheSimple>(blocks, groups);
    case PositionCacheMode::kPaged:
      return std::make_unique<CSmMiniblockPosCachePages>(blocks, groups, stream);
  }
  ThrowNotSupportedException();
}

}  // namespace

CSmBlockInfoIm2::CSmBlockInfoIm2(CCompStream& stream, const CSmTagAddressIm& tags,
                                 uint32_t group_count, PositionCacheMode mode)
    : group_count_(group_count) {
  if (!tags.SeekSection(stream, kBlockDirectoryTag)) return;
  const uint32_t block_count = ReadVarLengthBits(stream, kHeaderVarintWidth);
  stream.RequireRoomFor(block_count, kEntryHeadBits + kMiniblockBits * group_count);
  positions_ = MakePositionCache(mode, block_count, group_count, stream);
  block_guids_.reserve(block_count);
  record_counts_.reserve(block_count);

  // The cache does not read the stream while it is filled, so the loop may keep the read position.
  LocalBitReader bits(stream.bits());
  for (uint32_t block = 0; block < block_count; ++block) {
    const uint64_t bit_address = bits.OutOfLine([](BitReader& at) { return at.GetBitAddress(); });
    positions_->NoteEntryAddress(block, static_cast<uint32_t>((bit_address + 7) / 8));
    const BlockEntryHead head = ReadBlockEntryHead(bits);
    block_guids_.push_back(head.id);
    record_counts_.push_back(head.record_count);
    for (uint32_t group = 0; group < group_count; ++group) {
      positions_->PutPosition(block, group, ReadMiniblockAddress(bits));
    }
  }
}

std::optional<uint32_t> CSmBlockInfoIm2::GetGroupPosition(uint32_t block, uint32_t group) {
  if (block >= GetBlockCount() || group >= group_count_) return std::nullopt;
  const uint32_t address = positions_->LookupPosition(block, group);
  if (address == MiniblockPositionCacheI::kUnknown) return std::nullopt;
  return address;
}

}  // namespace jvx
