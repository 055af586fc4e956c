/*
 * Finds the groups of each block through the fixed-size entries near the start of the file. The
 * constructor only checks that the entries fit; GetGroupPosition reads one when it is first asked
 * for and keeps its addresses, while GetKnownGroupPosition answers from those already kept and
 * never touches the stream.
 */
#include "storage/format1/block_directory.h"

#include <utility>

#include "base/checked.h"
#include "storage/stream/comp_stream.h"

namespace jvx {
namespace {

constexpr uint32_t kFirstEntryAddress = 12;

}  // namespace

// An entry is one count and an address for each group, so three groups make 16 bytes. The sum is
// taken in 64 bits so that it cannot wrap. The room is checked before the resize, so a damaged
// block count throws before memory is taken for it.
CSmBlockInfoIm::CSmBlockInfoIm(CCompStream& stream, uint32_t block_count, uint32_t group_count)
    : stream_(stream),
      group_count_(group_count),
      entry_bytes_(sizeof(uint32_t) * (uint64_t{group_count} + 1)) {
  stream_.SeekByte(kFirstEntryAddress);
  stream_.RequireRoomFor(block_count, 8 * entry_bytes_);
  positions_.resize(block_count);
}

std::optional<uint32_t> CSmBlockInfoIm::GetGroupPosition(uint32_t block, uint32_t group) {
  if (block >= GetBlockCount() || group >= group_count_) return std::nullopt;
  if (positions_[block].empty()) {
    EnterEntry(block);
    // Filled apart and moved in when complete: if a read throws, the entry stays empty and is not
    // mistaken for a known one.
    std::vector<uint32_t> positions(group_count_);
    for (uint32_t& position : positions) position = ReadUInt32FromStream(stream_);
    positions_[block] = std::move(positions);
  }
  return positions_[block][group];
}

std::optional<uint32_t> CSmBlockInfoIm::GetKnownGroupPosition(uint32_t block,
                                                              uint32_t group) const {
  if (block >= GetBlockCount() || group >= group_count_ || positions_[block].empty()) {
    return std::nullopt;
  }
  return positions_[block][group];
}

std::vector<uint32_t> CSmBlockInfoIm::ReadRecordCounts() {
  std::vector<uint32_t> counts(GetBlockCount());
  for (uint32_t block = 0; block < counts.size(); ++block) counts[block] = EnterEntry(block);
  return counts;
}

// With entries of 16 bytes, block 2 starts at 12 + 32 = 44. The stream is left at the first group
// address, where GetGroupPosition goes on reading.
uint32_t CSmBlockInfoIm::EnterEntry(uint32_t block) {
  stream_.SeekByte(CheckedAdd<uint32_t>(kFirstEntryAddress, entry_bytes_ * block));
  return ReadUInt32FromStream(stream_);
}

}  // namespace jvx
