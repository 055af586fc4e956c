/*
 * Opens the exits file, whose 8-byte header holds the magic word and the junction count, and reads
 * the bits behind it one block at a time. The file stays open, and each read seeks first, so
 * blocks can be asked for in any order.
 */
#include "network/files/exits_file.h"

#include <algorithm>
#include <array>

#include "base/little_endian.h"
#include "network/files/block_file.h"
#include "storage/stream/bit_reader.h"

namespace jvx {
namespace {

constexpr uint32_t kHeaderBytes = 8;

}  // namespace

CJuncExitsIndex::CJuncExitsIndex(std::u16string_view path)
    : file_(path, OpenFlags::kRead | OpenFlags::kShareDenyNone) {
  std::array<uint8_t, kHeaderBytes> header = {};
  if (file_.Read(header) != kHeaderBytes || LoadLittleEndian<uint32_t>(header) != Magic("EXIT")) {
    ThrowFileException(FileCause::kUnspecified, kNoOsError, path);
  }
  junction_count_ = LoadLittleEndian<uint32_t>(header, 4);
}

Counted<CJuncExitsReader> CJuncExitsIndex::GetBlock(uint32_t block) {
  ThrowArchiveBadIndexIfFalse(block < GetBlockCount());
  const JunctionId first = cracker_.Join({block, 0});
  std::vector<uint8_t> bits(BytesForBits(std::min(junction_count_ - first, kJunctionsPerBlock)));
  // The division is exact because a block has 200000 junctions, a multiple of 8: block 1 starts at
  // byte 8 + 25000 = 25008.
  file_.SeekTo(kHeaderBytes + first / 8);
  ThrowArchiveBadIndexIfFalse(file_.Read(bits) == bits.size());
  return MakeCounted<CJuncExitsReader>(std::move(bits));
}

}  // namespace jvx
