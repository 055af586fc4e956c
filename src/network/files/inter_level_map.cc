#include "network/files/inter_level_map.h"

#include <utility>

#include "network/files/coded_values.h"

namespace jvx {
namespace {

// The raw bit that ends each record.
constexpr uint64_t kLeastRecordBits = 1;
// The end of an upper edge, in percent.
constexpr uint64_t kWholeEdge = 100;

}  // namespace

CInterMapReader::CInterMapReader(CCompStream& stream, uint32_t record_count, uint32_t scale)
    : scale_(scale) {
  CNumLenDecompressor lower_ids, upper_ids, positions;
  StartDecoding(stream, lower_ids, upper_ids, positions);
  stream.RequireRoomFor(record_count, kLeastRecordBits);
  records_ = MakeDecodedArray<Record>(record_count);
  std::vector<EdgeId> edges(record_count);

  LocalBitReader bits(stream.bits());
  for (uint32_t i = 0; i < record_count; ++i) {
    edges[i] = lower_ids.Next(bits);
    const EdgeId upper = upper_ids.Next(bits);
    ThrowArchiveBadIndexIfFalse(upper < kMaxEdgeCount);
    records_[i].start = positions.Next(bits);
    records_[i].end = positions.Next(bits);
    // A lower edge lies on its upper edge, in the order of the upper edge. A part beyond it would
    // lead a route that follows the map off its streets.
    ThrowArchiveBadIndexIfFalse(records_[i].start <= records_[i].end &&
                                records_[i].end <= kWholeEdge * scale);
    const bool same_way = bits.ReadBit();
    records_[i].along_even = MakeDirectedEdge(upper, !same_way);
  }
  edges_ = CBSearch(std::move(edges));
}

CIMapBlockReaderImpl::CIMapBlockReaderImpl(std::u16string_view path)
    : stream_(OpenLevelStream(path)) {
  CCompStream& stream = *stream_;
  ThrowArchiveBadIndexIfFalse(ReadUInt32FromStream(stream) == Magic("HMAP"));
  const uint32_t record_count = ReadUInt32FromStream(stream);
  const uint32_t block_count = ReadUInt32FromStream(stream);
  const CBlockCracker cracker(ReadUInt32FromStream(stream));
  scale_ = ReadUInt32FromStream(stream);
  ThrowArchiveBadIndexIfFalse(scale_ != 0);

  std::vector<EdgeId> first_edges = ReadWords(stream, block_count);
  if (block_count > 0) first_edges.front() = 0;
  first_edges_ = CBSearch(std::move(first_edges));
  blocks_ = {record_count, cracker, ReadWords(stream, block_count)};
  ReadEndOfBlocks(stream);
}

Counted<CInterMapReader> CIMapBlockReaderImpl::GetBlock(uint32_t block) const {
  blocks_.SeekTo(block, *stream_);
  return MakeCounted<CInterMapReader>(*stream_, blocks_.SizeOf(block), scale_);
}

}  // namespace jvx
