/*
 * Encodes both weights formats as bytes. Each Encode writes a header and hands over to WithBlocks,
 * which cuts the edges into blocks and picks the WriteBlock overload by the type of the file. A
 * WriteBlock builds its encoders from the values of the whole block before it writes anything, so
 * those values must stand in the order of the edges. In the second format the weights follow each
 * edge or fill sections of their own, depending on the version.
 */
#include "kit/network/files/weights.h"

#include <memory>
#include <span>

#include "kit/codec/run_length.h"
#include "kit/codec/shapes.h"
#include "kit/network/files/blocks.h"
#include "kit/network/files/topology.h"

namespace kit {
namespace {

using Edges = std::span<const EdgeWeights>;
using Encoders = std::vector<std::unique_ptr<Encoder>>;

Texts Words(const Numbers& values, uint32_t size) {
  Texts words;
  for (const int64_t value : values) {
    // The cast keeps the low 32 bits, so -1 becomes 0xFFFFFFFF.
    words.push_back(LittleEndian(static_cast<uint32_t>(value), size));
  }
  return words;
}

// Those of the block id and of the direction.
template <typename File>
Encoders BuiltInEncoders(const File& file, Edges edges) {
  Numbers block_ids, directions;
  for (const EdgeWeights& edge : edges) {
    block_ids.push_back(edge.block_id);
    // The bit kEvenFollowsShape is left out here and written edge by edge, so neighbours that
    // differ in nothing else still form one run.
    directions.push_back(edge.direction & ~kEvenFollowsShape);
  }
  Encoders encoders;
  encoders.push_back(MakeNumberRunEncoder(Format::k1, block_ids, file.rule));
  encoders.push_back(
      MakeTextRunEncoder(Format::k1, TextCodec::kWord, Words(directions, file.direction_bytes)));
  return encoders;
}

void WriteBlock(BitWriter& out, const WeightsFile1& file, Edges edges) {
  Numbers codes;
  for (const EdgeWeights& edge : edges) {
    // Two codes for each edge, hence two calls of WriteNext for each edge below. Without
    // file.azimuths the encoder is built but writes nothing.
    codes.insert(codes.end(), {edge.from_azimuth, edge.to_azimuth});
  }
  NumLenEncoder azimuths(Format::k1, codes, file.rule);
  const Encoders built_in = BuiltInEncoders(file, edges);

  for (const auto& encoder : built_in) encoder->WriteHeader(out);
  if (file.azimuths) azimuths.WriteHeader(out);
  for (const EdgeWeights& edge : edges) {
    for (const auto& encoder : built_in) encoder->WriteNext(out);
    for (int end = 0; file.azimuths && end < 2; ++end) azimuths.WriteNext(out);
    out.Bit(edge.direction & kEvenFollowsShape);
  }
}

std::string ExtraPart(const WeightRecord& record) {
  BitWriter out;
  if (record.codec == WeightCodec::kPoint) {
    out.Double(record.point.x_offset).Double(record.point.y_offset).Double(record.point.scale);
  }
  if (record.scale) out.Double(*record.scale);
  // These three form one group: when one is set, the presence bits of the others go out too. An
  // index_count of 8 alone gives a 1, the number 8, a 0 for the flag and a 0 for the missing extra
  // value.
  if (record.index_count || record.flag || record.extra_value) {
    out.Bit(record.index_count.has_value());
    if (record.index_count) out.U32(*record.index_count);
    out.Bit(record.flag).Bit(record.extra_value.has_value());
    if (record.extra_value) out.Double(*record.extra_value);
  }
  std::string bytes = out.bytes();
  if (record.extra_bytes) bytes.resize(*record.extra_bytes);
  return bytes;
}

void WriteDescription(BitWriter& out, const WeightRecord& record) {
  Require(record.name.size() <= UINT8_MAX, "the name of a weight has at most 255 bytes");
  // Built ahead of the other fields because its length goes out before its bytes.
  const std::string extra = ExtraPart(record);
  out.Bits(record.usage, 8).Bits(record.name.size(), 8).Bytes(record.name);
  // declared_codec changes this field alone; MakeEncoder still goes by record.codec.
  out.U32(record.declared_codec.value_or(static_cast<uint32_t>(record.codec)));
  out.Bits(record.scale ? kUnitOwnScale : record.unit, 8).Bits(extra.size(), 8).Bytes(extra);
}

// One code for each two indexes. It is near zero where they are half the count apart, as the
// sectors at the two ends of a straight street are.
Numbers IndexCodes(const Numbers& indexes, int64_t count) {
  Numbers codes;
  for (size_t i = 0; i < indexes.size(); i += 2) {
    const int64_t from = indexes[i];
    const int64_t to = indexes[i + 1];
    // The distance wraps around and so lies between 0 and count - 1. With a count of 8, from 1 to
    // 5 gives 1 - 5 + 8 = 4, and from 5 to 1 gives 4 as well.
    const int64_t apart = from < to ? from - to + count : from - to;
    // The first two terms differ for each pair of indexes below the count, and the last one shifts
    // them around zero. For a count of 8 it is 4 * 9 = 36, so 1 to 5 gives 32 + 5 - 36 = 1, 5 to 1
    // gives -3, and the codes run from -36 to 27.
    codes.push_back(apart * count + to - count / 2 * (count + 1));
  }
  return codes;
}

std::vector<Shape> Points(const Numbers& values) {
  std::vector<Shape> points;
  for (size_t i = 0; i < values.size(); i += 2) {
    points.push_back(
        Line({{static_cast<int32_t>(values[i]), static_cast<int32_t>(values[i + 1])}}));
  }
  return points;
}

std::unique_ptr<Encoder> MakeEncoder(const WeightsFile2& file, const WeightRecord& record,
                                     Edges edges) {
  using enum WeightCodec;
  const bool doubled = record.codec == kPair || record.codec == kPoint;
  const size_t width = doubled || record.index_count ? 2 : 1;
  Require(record.values.size() == width * file.edges.size(), "a weight needs every edge's values");
  // The position of the block comes from the distance between two pointers, so `edges` must be a
  // span into file.edges itself, not into a copy. With a width of 2, a block that starts at edge
  // 1000 has its values from 2000 on.
  const int64_t* first = record.values.data() + width * (edges.data() - file.edges.data());
  Numbers values(first, first + width * edges.size());
  // A pair or a point keeps its two values even if it has an index_count.
  if (record.index_count && !doubled) values = IndexCodes(values, *record.index_count);

  switch (record.codec) {
    case kWord:
      return MakeTextEncoder(Format::k1, TextCodec::kWord, Words(values, record.word_bytes));
    case kNumLenRuns:
      return MakeNumberRunEncoder(Format::k1, values, file.rule);
    case kWordRuns:
      return MakeTextRunEncoder(Format::k1, TextCodec::kWord, Words(values, record.word_bytes));
    case kPair:
      return MakePairEncoder(Format::k1, values, file.rule);
    case kPoint:
      return MakeShapeEncoder(Format::k1, ShapeCodec::kPoint, Points(values));
    default:
      return std::make_unique<NumLenEncoder>(Format::k1, values, file.rule);
  }
}

// With an empty `rest` this writes just the block ids and directions, which is the first section
// of a sectioned block.
void WriteInterleaved(BitWriter& out, Edges edges, const Encoders& built_in, const Encoders& rest) {
  for (const auto& encoder : built_in) encoder->WriteHeader(out);
  for (const auto& encoder : rest) encoder->WriteHeader(out);
  for (const EdgeWeights& edge : edges) {
    for (const auto& encoder : built_in) encoder->WriteNext(out);
    out.Bit(edge.direction & kEvenFollowsShape);
    for (const auto& encoder : rest) encoder->WriteNext(out);
  }
}

void WriteBlock(BitWriter& out, const WeightsFile2& file, Edges edges) {
  const bool interleaved = file.version == WeightsVersion::kInterleaved;
  Encoders encoders;
  for (size_t i = 0; i < file.records.size(); ++i) {
    encoders.push_back(MakeEncoder(file, file.records[i], edges));
    // The pair's encoder holds both values of each edge, so the next record gets no encoder. In a
    // sectioned file it is encoded like any other record.
    if (interleaved && file.records[i].codec == WeightCodec::kPair) ++i;
  }
  if (interleaved) return WriteInterleaved(out, edges, BuiltInEncoders(file, edges), encoders);

  AddressTable sections(out, 1 + encoders.size());
  sections.Mark();
  WriteInterleaved(out, edges, BuiltInEncoders(file, edges), {});
  for (const auto& encoder : encoders) {
    sections.Mark();
    encoder->WriteAll(out);
  }
}

template <typename File>
std::string WithBlocks(BitWriter& out, const File& file) {
  const auto blocks = InBlocks(file.edges, file.edges_per_block);
  AddressTable addresses(out, blocks.size() + 1);
  for (const Edges edges : blocks) {
    addresses.Mark();
    WriteBlock(out, file, edges);
  }
  // One address more than there are blocks, to mark where the last one ends.
  addresses.Mark();
  return InWords(out);
}

}  // namespace

std::string Encode(const WeightsFile1& file) {
  const auto count = static_cast<uint32_t>(file.edges.size());
  BitWriter out;
  out.Bytes("WEIG").U32(count).U32(file.declared_edges.value_or(count));
  out.U32(file.edges_per_block).U32(file.azimuths);
  return WithBlocks(out, file);
}

std::string Encode(const WeightsFile2& file) {
  BitWriter out;
  out.Bytes("WEI2").U32(static_cast<uint32_t>(file.version));
  out.Bits(file.edges.size(), 32).U32(file.edges_per_block);
  // The place for this address comes before the records, but is filled only after their
  // descriptions, whose length varies.
  AddressTable block_table(out, 1);
  out.Bits(file.records.size(), 32);
  for (const WeightRecord& record : file.records) WriteDescription(out, record);
  out.Align(4);
  block_table.Mark();
  return WithBlocks(out, file);
}

}  // namespace kit
