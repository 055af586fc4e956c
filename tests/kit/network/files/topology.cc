/*
 * Turns a graph into blocks of junctions and writes them as a topology file. LayOut counts the
 * edge ends at each junction, derives where each star begins and hands records and forbidden pairs
 * to the blocks. Encode then writes that layout as it stands, without checking it, so a caller can
 * change fields in between to get a damaged file.
 */
#include "kit/network/files/topology.h"

#include <algorithm>

#include "kit/codec/run_length.h"
#include "kit/network/files/blocks.h"

namespace kit {
namespace {

constexpr uint32_t kVersion = 1;

void WriteRecords(BitWriter& out, const TopologyFile& file, const TopologyFile::Block& block) {
  Numbers lowers, distances, numbers;
  Texts flags;
  for (const auto& [number, edge] : block.records) {
    // An edge from 3 to 10 is stored as 3 and the distance 7, or as 10 and -7 when records start
    // at the higher junction.
    const int64_t first = file.from_higher ? edge.higher : edge.lower;
    lowers.push_back(first);
    distances.push_back(edge.lower + edge.higher - 2 * first);
    numbers.push_back(number);
    // The shape bit is left out of the word and follows each record as a bit of its own.
    flags.push_back(LittleEndian(edge.direction & ~kEvenFollowsShape, file.flag_bytes));
  }
  NumLenEncoder lower(Format::k1, lowers, file.rule);
  NumLenEncoder distance(Format::k1, distances, file.rule);
  NumLenEncoder number(Format::k1, numbers, file.rule);
  const auto flag =
      MakeTextRunEncoder(Format::k1, TextCodec::kWord, flags, file.flag_rule, file.flag_runs);
  Encoder* const encoders[] = {&lower, &distance, &number, flag.get()};

  // All four headers precede the first record, and then each record takes one value from each
  // encoder. The order of the array is thus the order in the file.
  for (const Encoder* encoder : encoders) encoder->WriteHeader(out);
  for (const TopologyFile::Record& record : block.records) {
    for (Encoder* encoder : encoders) encoder->WriteNext(out);
    out.Bit(record.edge.direction & kEvenFollowsShape);
  }
}

void WriteBlock(BitWriter& out, const TopologyFile& file, const TopologyFile::Block& block) {
  AddressTable sections(out, 3);
  out.Varint(5, block.first_entries.size()).Varint(5, block.first_junction);
  // A stated count replaces only the number written here; the records or pairs themselves are all
  // still written.
  out.Varint(5, block.stated_records.value_or(static_cast<uint32_t>(block.records.size())));
  out.Varint(5, block.entry_count);
  out.Varint(5, block.stated_forbidden.value_or(static_cast<uint32_t>(block.forbidden.size())));

  sections.Mark();
  MakeNumberRunEncoder(Format::k1, block.first_entries, file.rule)->WriteAll(out);
  sections.Mark();
  WriteRecords(out, file, block);
  // Marked even if there are no pairs, so that the third address is always filled in.
  sections.Mark();
  if (block.forbidden.empty()) return;
  Interleaver pairs(1, file.rule);
  for (const auto& [from, to] : block.forbidden) pairs.Number(0, from).Number(0, to);
  pairs.Write(out);
}

}  // namespace

TopologyFile LayOut(const Topology& topology) {
  const uint32_t per_block = topology.junctions_per_block;
  std::vector<uint32_t> degrees(topology.junction_count);
  for (const TopologyEdge& edge : topology.edges) {
    Require(edge.lower <= edge.higher, "an edge names its lower junction first");
    // An edge that joins a junction to itself counts twice there. The checked access throws for a
    // junction beyond the count.
    ++degrees.at(edge.lower);
    ++degrees.at(edge.higher);
  }

  TopologyFile file = {.edge_count = static_cast<uint32_t>(topology.edges.size()),
                       .junction_count = topology.junction_count,
                       .junctions_per_block = per_block,
                       .junction_elements = topology.junction_count};
  for (const auto stars : InBlocks(degrees, per_block)) {
    TopologyFile::Block& block = file.blocks.emplace_back();
    block.first_junction = static_cast<uint32_t>(stars.data() - degrees.data());
    for (const uint32_t degree : stars) {
      // A running sum within the block: the degrees 1, 3 and 2 give the first entries 0, 1 and 4
      // and an entry count of 6.
      block.first_entries.push_back(block.entry_count);
      block.entry_count += degree;
    }
  }
  // Going by number keeps the records of each block ascending. With 1000 junctions per block, an
  // edge from 5 to 1200 goes into blocks 0 and 1.
  for (uint32_t number = 0; number < file.edge_count; ++number) {
    const TopologyEdge& edge = topology.edges[number];
    file.blocks[edge.lower / per_block].records.push_back({number, edge});
    // An edge with both ends in one block has a single record there, though it counts as two
    // entries.
    if (edge.higher / per_block == edge.lower / per_block) continue;
    file.blocks[edge.higher / per_block].records.push_back({number, edge});
  }
  for (const ForbiddenPair& pair : topology.forbidden) {
    file.blocks.at(pair.junction / per_block).forbidden.emplace_back(pair.from, pair.to);
  }
  for (auto& block : file.blocks) std::sort(block.forbidden.begin(), block.forbidden.end());
  return file;
}

std::string Encode(const TopologyFile& file) {
  BitWriter out;
  out.Bytes("EXRT").U32(kVersion).U32(file.edge_count).U32(file.junction_count);
  out.Bits(file.blocks.size(), 32).U32(file.junctions_per_block).U32(0).U32(0);
  // The last address is that of the trailer.
  AddressTable blocks(out, file.blocks.size() + 1);
  for (const TopologyFile::Block& block : file.blocks) {
    blocks.Mark();
    WriteBlock(out, file, block);
  }
  out.Align(4);
  blocks.Mark();
  out.Bytes("VALN").U32(kVersion).U32(file.junction_elements).U32(file.flags).U32(0);
  return out.bytes();
}

}  // namespace kit
