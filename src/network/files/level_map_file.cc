/*
 * Opens a level map file and decodes its junction and edge blocks on demand. The header gives the
 * address of each section, and a section reader loads only its block directory when built. Both
 * readers share one stream and move its position, so each GetBlock seeks before it decodes. Errors
 * are caught at the public calls and replaced by a single kind.
 */
#include "network/files/level_map_file.h"

#include "network/files/coded_values.h"

namespace jvx {
namespace {

constexpr uint32_t kVersion = 0x01000000;
constexpr uint32_t kNoSection = 0xFFFFFFFF;
constexpr uint32_t kBufferWords = 4096;

}  // namespace

// The directory follows the three counts directly, so it is read without another seek.
CJunctionMapBlockReaderIm::CJunctionMapBlockReaderIm(CStreamHolder stream, uint32_t address)
    : stream_(std::move(stream)) {
  stream_->SeekByte(address);
  const uint32_t junction_count = ReadUInt32FromStream(*stream_);
  const CBlockCracker cracker(ReadUInt32FromStream(*stream_));
  const uint32_t block_count = ReadUInt32FromStream(*stream_);
  blocks_ = {junction_count, cracker, ReadWords(*stream_, block_count)};
}

Counted<CJunctionMapReader> CJunctionMapBlockReaderIm::GetBlock(uint32_t block) const {
  // Stands outside the try, so that the handler below cannot replace this error with its own.
  ThrowIMExceptionIfFalse(block < GetBlockCount());
  try {
    blocks_.SeekTo(block, *stream_);
    return MakeCounted<CJunctionMapReader>(
        DecodeNumbers<CNumLenDecompressor>(*stream_, blocks_.SizeOf(block)));
  } catch (const CException&) {
    ThrowException();
  }
}

CEdgeMapBlockReaderIm::CEdgeMapBlockReaderIm(CStreamHolder stream, uint32_t address)
    : stream_(std::move(stream)) {
  stream_->SeekByte(address);
  const uint32_t edge_count = ReadUInt32FromStream(*stream_);
  const CBlockCracker cracker(ReadUInt32FromStream(*stream_));
  const uint32_t block_count = ReadUInt32FromStream(*stream_);
  scale_ = ReadUInt32FromStream(*stream_);
  ThrowArchiveBadIndexIfFalse(scale_ != 0);
  // The word after the scale is the address of the block addresses, which need not follow the
  // section's header. It is read before the seek moves the stream.
  stream_->SeekByte(ReadUInt32FromStream(*stream_));
  blocks_ = {edge_count, cracker, ReadWords(*stream_, block_count)};
}

Counted<CEdgeMapBlockIm> CEdgeMapBlockReaderIm::GetBlock(uint32_t block) const {
  try {
    // There is no separate range test here: SeekTo throws for a missing block, and that leaves as
    // the same exception as damaged data.
    blocks_.SeekTo(block, *stream_);
    // Join gives the block's first edge, which the block subtracts from the edges it is asked
    // about.
    return MakeCounted<CEdgeMapBlockIm>(*stream_, blocks_.cracker().Join({block, 0}),
                                        blocks_.SizeOf(block), scale_);
  } catch (const CException&) {
    ThrowException();
  }
}

LevelMaps OpenLevelMapFile(std::u16string_view path) {
  try {
    const CStreamHolder stream = OpenLevelStream(path, kBufferWords);
    ThrowArchiveBadIndexIfFalse(ReadUInt32FromStream(*stream) == Magic("ULMC"));
    ThrowArchiveBadIndexIfFalse(ReadUInt32FromStream(*stream) == kVersion);
    // Both addresses are taken while the stream still stands in the header, since building a
    // reader moves it.
    const uint32_t junctions_address = ReadUInt32FromStream(*stream);
    const uint32_t edges_address = ReadUInt32FromStream(*stream);

    LevelMaps maps;
    maps.junctions.emplace(stream, junctions_address);
    // The junction map is required, but a file may do without an edge map.
    if (edges_address != kNoSection) maps.edges.emplace(stream, edges_address);
    return maps;
  } catch (const CException&) {
    ThrowIMException(ErrorCode::kCheckFailed);
  }
}

}  // namespace jvx
