/*
 * Encodes the junction and edge links between neighbouring levels, either as one bit per junction
 * or as blocks of compressed records. The block writers put addresses ahead of the blocks and fill
 * each in when its block is reached, so marks must come in block order. The downward map holds a
 * junction map and, if wanted, an edge map behind it.
 */
#include "kit/network/files/level_maps.h"

#include <cmath>
#include <span>

#include "kit/network/files/blocks.h"

namespace kit {
namespace {

constexpr uint32_t kLevelMapVersion = 0x01000000;
// Stays in the header as the edge map's address when the file has no edge map.
constexpr uint32_t kNoEdgeMap = 0xFFFFFFFF;

void WriteJunctionMap(BitWriter& out, const LevelMapFile& file) {
  const auto blocks = InBlocks(file.junctions, file.junctions_per_block);
  out.Bits(file.junctions.size(), 32).U32(file.junctions_per_block).Bits(blocks.size(), 32);
  AddressTable addresses(out, blocks.size());
  for (const auto block : blocks) {
    addresses.Mark();
    NumLenEncoder(Format::k1, Numbers(block.begin(), block.end()), file.rule).WriteAll(out);
  }
}

// Each edge gets the index of its first part within this block: edges with 2, 0 and 3 parts have
// the starts 0, 2 and 2, and the count is 5. An edge without parts thus has the same start as the
// next one.
void WriteEdgeBlock(BitWriter& out, const LevelMapFile& file,
                    std::span<const LevelMapFile::Parts> edges) {
  enum { kEdges, kPositions, kSequences };
  Interleaver entries(kSequences, file.rule);
  Numbers starts;
  uint32_t count = 0;
  for (const LevelMapFile::Parts& parts : edges) {
    // The span views the storage of `file.edges`, so this is the edge's number in the whole map,
    // not in its block.
    const auto edge = static_cast<size_t>(&parts - file.edges->data());
    starts.push_back(file.declared_starts ? file.declared_starts->at(edge) : count);
    for (const LevelMapFile::Part& part : parts) {
      entries.Number(kEdges, part.edge).Number(kPositions, std::llround(part.start * file.scale));
      entries.Bit(part.same_way);
      ++count;
    }
  }
  out.U32(count);
  AddressTable tables(out, 2);
  tables.Mark();
  NumLenEncoder(Format::k1, starts, file.rule).WriteAll(out);
  tables.Mark();
  entries.Write(out);
}

void WriteEdgeMap(BitWriter& out, const LevelMapFile& file) {
  const auto blocks = InBlocks(*file.edges, file.edges_per_block);
  out.Bits(file.edges->size(), 32).U32(file.edges_per_block).Bits(blocks.size(), 32);
  out.U32(file.scale);
  AddressTable(out, 1).Mark();
  AddressTable addresses(out, blocks.size());
  for (const auto block : blocks) {
    out.Align(4);
    addresses.Mark();
    WriteEdgeBlock(out, file, block);
  }
}

}  // namespace

std::string Encode(const ExitsFile& file) {
  BitWriter out;
  out.Bytes("EXIT").Bits(file.exits.size(), 32);
  for (const bool exit : file.exits) out.Bit(exit);
  return out.bytes();
}

std::string Encode(const InterLevelMapFile& file) {
  enum { kEdges, kUpperEdges, kPositions, kSequences };
  const auto blocks = InBlocks(file.records, file.records_per_block);
  BitWriter out;
  out.Bytes("HMAP").Bits(file.records.size(), 32).Bits(blocks.size(), 32);
  out.U32(file.records_per_block).U32(file.scale);
  for (const auto block : blocks) out.U32(block.front().edge);
  // The additional address marks the end of the last block.
  AddressTable addresses(out, blocks.size() + 1);
  for (const auto block : blocks) {
    Interleaver records(kSequences, file.rule);
    for (const InterLevelMapFile::Record& record : block) {
      records.Number(kEdges, record.edge).Number(kUpperEdges, record.upper_edge);
      // Start and end take turns in one sequence; 12.5 percent is stored as 1250000 at the default
      // scale.
      records.Number(kPositions, std::llround(record.start * file.scale));
      records.Number(kPositions, std::llround(record.end * file.scale)).Bit(record.same_way);
    }
    addresses.Mark();
    records.Write(out);
  }
  addresses.Mark();
  return InWords(out);
}

std::string Encode(const LevelMapFile& file) {
  BitWriter out;
  out.Bytes("ULMC").U32(kLevelMapVersion);
  AddressTable junction_map(out, 1);
  // Kept for patching, as the edge map's place is known only after the junction map is written.
  const uint32_t edge_map_address = out.Align();
  out.U32(kNoEdgeMap).U32(0);
  junction_map.Mark();
  WriteJunctionMap(out, file);
  if (file.edges) {
    out.PatchU32(edge_map_address, out.Align(4));
    WriteEdgeMap(out, file);
  }
  return InWords(out);
}

}  // namespace kit
