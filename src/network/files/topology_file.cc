/*
 * Reads a level's header and trailer once, in the constructor, then decodes blocks on demand
 * through one stream and one decoder, both of which the blocks handed out also hold. A decoded
 * block's stars stay in the decoder until a CBlockReader swaps them out, so that must come before
 * the next decode.
 */
#include "network/files/topology_file.h"

#include <utility>
#include <vector>

#include "storage/stream/comp_stream.h"

namespace jvx {
namespace {

constexpr uint32_t kVersion = 1;
constexpr uint32_t kReservedHeaderWords = 2;
constexpr uint32_t kTrailerWords = 5;

void ExpectSignature(CCompStream& stream, uint32_t magic) {
  ThrowArchiveBadIndexIfFalse(ReadUInt32FromStream(stream) == magic);
  ThrowArchiveBadIndexIfFalse(ReadUInt32FromStream(stream) == kVersion);
}

}  // namespace

CTopoBlockReaderImpl::CTopoBlockReaderImpl(std::u16string_view path)
    : stream_(OpenLevelStream(path)) {
  CCompStream& stream = *stream_;
  ExpectSignature(stream, Magic("EXRT"));
  edge_count_ = ReadUInt32FromStream(stream);
  ThrowArchiveBadIndexIfFalse(edge_count_ < kMaxEdgeCount);
  const uint32_t junction_count = ReadUInt32FromStream(stream);
  const uint32_t block_count = ReadUInt32FromStream(stream);
  const CBlockCracker cracker(ReadUInt32FromStream(stream));
  SkipStreamBits(stream, 32 * kReservedHeaderWords);
  blocks_ = {junction_count, cracker, ReadWords(stream, block_count)};

  // The trailer's address is the word right after the block words, so it can only be read once
  // those are.
  stream.SeekByte(ReadUInt32FromStream(stream));
  stream.RequireRoomFor(kTrailerWords, 32);
  ExpectSignature(stream, Magic("VALN"));
  junction_element_count_ = ReadUInt32FromStream(stream);
  flags_ = ReadUInt32FromStream(stream);
}

TurnSection CTopoBlockReaderImpl::DecodeBlock(uint32_t block) const {
  // Decode starts reading where the stream stands, and a block loading its turns may have moved it
  // since the last call.
  blocks_.SeekTo(block, *stream_);
  return decoder_->Decode(*stream_, GetJunctionCount(), edge_count_);
}

}  // namespace jvx
