#include "storage/format2/block_directory.h"

#include <utility>
#include <vector>

#include "base/exception.h"
#include "storage/format2/file_header.h"
#include "storage/stream/structured_reads.h"

namespace jvx {
namespace {

// The directory is read in order from end to end, through a buffer larger than the stream's.
constexpr size_t kWalkBufferBytes = 64 * 1024;

// Lends the stream a larger buffer for as long as it lives, from a byte address on.
class WalkBuffer {
 public:
  WalkBuffer(CCompStream& stream, uint32_t address)
      : stream_(stream), own_(stream.SwapReadBuffer(std::vector<uint8_t>(kWalkBufferBytes))) {
    stream.SeekByte(address);
  }
  WalkBuffer(const WalkBuffer&) = delete;
  WalkBuffer& operator=(const WalkBuffer&) = delete;
  ~WalkBuffer() { stream_.SwapReadBuffer(std::move(own_)); }

 private:
  CCompStream& stream_;
  std::vector<uint8_t> own_;
};

// The least that the file spends on each.
constexpr uint64_t kEntryHeadBits = 128 + 8;
constexpr uint64_t kMiniblockBits = 16 + 16;

std::unique_ptr<MiniblockPositionCacheI> MakePositionCache(PositionCacheMode mode, uint32_t blocks,
                                                           uint32_t groups, CCompStream& stream) {
  switch (mode) {
    case PositionCacheMode::kWhole:
      return std::make_unique<CSmMiniblockPosCacheSimple>(blocks, groups, stream);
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

  // The cache does not read the stream while it is told the entries, so the loop may keep the
  // read position.
  const uint32_t blocks_per_run = positions_->BlocksPerRun();
  const WalkBuffer buffer(stream, stream.GetByteAddress());
  LocalBitReader bits(stream.bits());
  for (uint32_t block = 0, run_left = 0; block < block_count; ++block, --run_left) {
    if (run_left == 0) {
      const uint64_t bit_address = bits.OutOfLine([](BitReader& at) { return at.GetBitAddress(); });
      positions_->NoteRunAddress(block / blocks_per_run,
                                 static_cast<uint32_t>(BytesForBits(bit_address)));
      run_left = blocks_per_run;
    }
    const BlockEntryHead head = ReadBlockEntryHead(bits);
    block_guids_.push_back(head.id);
    record_counts_.push_back(head.record_count);
    SkipMiniblockAddresses(bits, group_count);
  }
}

std::optional<uint32_t> CSmBlockInfoIm2::GetGroupPosition(uint32_t block, uint32_t group) {
  if (block >= GetBlockCount() || group >= group_count_) return std::nullopt;
  const uint32_t address = positions_->LookupPosition(block, group);
  if (address == MiniblockPositionCacheI::kUnknown) return std::nullopt;
  return address;
}

}  // namespace jvx
