// Decodes the blocks of one topology file into stars, with room that serves block after block.

#pragma once

#include <cstdint>
#include <vector>

#include "network/files/binary_search.h"
#include "network/files/coded_values.h"
#include "network/files/star_table.h"

namespace jvx {

// Where a block's forbidden turns are, which a block decodes when they are first asked for.
struct TurnSection {
  uint32_t address = 0;
  uint32_t count = 0;
};

// Every block of a file starts its codings anew, so their tables serve the next block as they grow:
// once it has decoded a few blocks the decoder allocates nothing, as long as each block it hands
// out gives it back room of the same size. For one thread at a time.
class TopologyDecoder {
 public:
  // Decodes the block at which `stream` stands into stars(), and returns where its turns are. The
  // counts are those of the level. Damaged data throws what its codings throw: CArchiveException,
  // CNotSupportedException for a code or a table that they refuse, or ErrorCode::kFile where the
  // file ends within the block. Then stars() hold nothing of use.
  TurnSection Decode(CCompStream& stream, uint32_t level_junctions, uint32_t level_edges);

  // The stars of the last block decoded. A block takes them by swapping them for its own.
  StarTable& stars() { return stars_; }

  // The forbidden turns of a block of `stream`, whose room serves again where it fits them. A
  // stated count beyond what the file or the level's edges can hold throws CArchiveException
  // before it sizes anything.
  void DecodeTurns(CCompStream& stream, TurnSection turns, uint32_t level_edges, CBSearch& sources,
                   std::vector<EdgeId>& targets);

 private:
  // Records in the order of the streets in space have ends that jump about among the block's
  // junctions, and longer codes for them: the table of their short codes is wider than the others.
  static constexpr uint32_t kJunctionCodeBits = 10;

  // The two ends of a record, and the flags of its entries.
  struct Edge {
    JunctionId lower;
    JunctionId higher;
    EdgeId id;
    DirectionFlags flags;
  };
  // The records of a block, and what bounds their ids.
  struct EdgeRange {
    uint32_t records;
    uint32_t entries;
    uint32_t level_junctions;
    uint32_t level_edges;
  };
  // What the codings of the records allow a loop to leave out, for each of them.
  using Form = CNumLenDecompressor::Form;
  class Placing;
  class Gathering;

  // Whether the file's places for the stars can take their entries as they come.
  bool CanPlace(uint32_t entry_count, uint32_t edge_records) const;
  // The direction flags of each word of the directions' table, and the tables of the short codes of
  // the words and their runs.
  void NumberDirections();
  // Decodes the records into a Sink, and returns what it finishes with.
  template <typename Sink>
  bool DecodeRecords(CCompStream& stream, const EdgeRange& range);
  // The forms are all kAny, or else none of them is, the directions' run lengths are plain and
  // their words are read by index (direction_numbers_).
  template <Form kJunctions, Form kDistances, Form kIds, typename Sink>
  bool DecodeWith(BitReader& bits, const EdgeRange& range);
  // Lays the gathered records out as stars.
  void BuildStars(uint32_t entry_count);

  NumberRuns first_entry_runs_;
  NumberRuns::ShortCodes first_entry_codes_;
  CNumLenDecompressor junctions_;
  CNumLenDecompressor distances_;
  CNumLenDecompressor ids_;
  CNumLenDecompressor::ShortValues<kJunctionCodeBits> short_junctions_;
  CNumLenDecompressor::ShortValues<> short_distances_;
  CNumLenDecompressor::ShortValues<> short_ids_;
  WordRuns directions_;
  std::vector<uint16_t> direction_numbers_;  // each direction word's flags, or kTooLong
  // The short codes of the direction words, each with the word's index and flags: any other code,
  // or one of a word that a run cannot hold, has an entry that no window holds.
  struct DirectionCode {
    uint32_t index;
    uint16_t number;
    uint8_t length;
  };
  CodeLookup<DirectionCode> direction_codes_;
  CNumLenDecompressor::ShortValues<> short_direction_runs_;
  CNumLenDecompressor turn_ids_;

  DecodedArray<uint32_t> first_entries_;  // as the file gives them
  DecodedArray<Edge> edges_;              // in the order of the file, where they are gathered
  DecodedArray<uint32_t> next_entries_;   // where each star's next entry goes
  StarTable stars_;
};

}  // namespace jvx
