/*
 * Reads "WEIG" files, whose blocks are decoded whole by their constructor. The file's constructor
 * takes the header words and the block table in stream order; GetBlock then seeks to a block and
 * decodes it, after which the block needs the stream no longer. Azimuths become degrees while they
 * are decoded, so their columns need no scale.
 */
#include <utility>

#include "network/files/coded_values.h"
#include "network/files/weights/formats.h"

namespace jvx {
namespace {

// The order is that in which CWeightsDataIm1 fills `weights_`; "WEI2" has the first two the other
// way round.
enum Weight : uint32_t { kDirection, kBlockId, kFromAzimuth, kToAzimuth };

constexpr int32_t kDegreesPerCode = 30;

// The codes run anticlockwise from the east.
uint32_t AzimuthOf(uint32_t stored) {
  // Only the low byte counts. Code 0 gives 3 * 30 = 90, code 3 gives 0, and code 4 goes on at 11 *
  // 30 = 330.
  const int32_t code = static_cast<uint8_t>(stored);
  return static_cast<uint32_t>((code <= 3 ? 3 - code : 15 - code) * kDegreesPerCode);
}

class CWeightsBlock1 final : public CWeightsI {
 public:
  CWeightsBlock1(CCompStream& stream, uint32_t edge_count, uint32_t weight_count)
      : CWeightsI(edge_count, weight_count) {
    // All weights get room in one call, so slots equal indices and the enum can index an edge's
    // values.
    MakeRoom(0, weight_count);
    const bool has_azimuths = weight_count > kToAzimuth;
    NumberRuns block_ids;
    WordRuns directions;
    CNumLenDecompressor azimuths;
    StartDecoding(stream, block_ids, directions);
    if (has_azimuths) StartDecoding(stream, azimuths);

    LocalBitReader bits(stream.bits());
    for (uint32_t i = 0; i < edge_count; ++i) {
      uint32_t* const values = ValueAt(i, 0);
      values[kBlockId] = static_cast<uint16_t>(block_ids.Next(bits));
      uint32_t direction = static_cast<uint8_t>(NumberOf(directions.Next(bits)));
      if (has_azimuths) {
        values[kFromAzimuth] = AzimuthOf(azimuths.Next(bits));
        values[kToAzimuth] = AzimuthOf(azimuths.Next(bits));
      }
      if (bits.ReadBit()) direction |= DirectionFlags::kEvenInStoredOrder;
      values[kDirection] = direction;
    }
    for (Column& column : columns_) column.decoded = true;
  }
};

}  // namespace

CWeightsDataIm1::CWeightsDataIm1(CStreamHolder stream) : CWeightsDataI(std::move(stream)) {
  const uint32_t record_count = ReadUInt32FromStream(*stream_);
  edge_count_ = ReadUInt32FromStream(*stream_);
  const CBlockCracker cracker(ReadUInt32FromStream(*stream_));
  const bool has_azimuths = ReadUInt32FromStream(*stream_) != 0;
  ReadBlockTable(record_count, cracker);

  weights_ = {{.name = u"Direction"}, {.name = u"BlockID"}};
  if (has_azimuths) {
    weights_.push_back({.name = u"FromAzimuth", .resolution = kDegreesPerCode});
    weights_.push_back({.name = u"ToAzimuth", .resolution = kDegreesPerCode});
  }
}

Counted<CWeightsI> CWeightsDataIm1::GetBlock(uint32_t block) const {
  blocks_.SeekTo(block, *stream_);
  return MakeCounted<CWeightsBlock1>(*stream_, blocks_.SizeOf(block), GetCount());
}

}  // namespace jvx
