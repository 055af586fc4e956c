#pragma once

#include <cstdint>
#include <string_view>

#include "network/elements.h"
#include "network/files/block_file.h"
#include "network/files/topology_block.h"
#include "network/files/topology_decoder.h"

namespace jvx {

// The topology file of a level (".tpc"): which edges meet at each junction, in blocks of junctions.
// Damaged data throws CArchiveException, CNotSupportedException where a coding refuses a code or a
// table, or ErrorCode::kFile where the file ends too soon.
class CTopoBlockReaderImpl {
 public:
  explicit CTopoBlockReaderImpl(std::u16string_view path);

  uint32_t GetEdgeCount() const { return edge_count_; }
  uint32_t GetJunctionCount() const { return blocks_.item_count(); }
  // The junctions whose top level this is.
  uint32_t GetJunctionElementCount() const { return junction_element_count_; }

  // Whether the level gets the weights "OneWay" and "TurnRestriction".
  bool HasOneWay() const { return (flags_ & kNoOneWay) == 0; }
  bool HasTurnRestriction() const { return (flags_ & kNoTurnRestriction) == 0; }
  // The inverse of the flag of "OneWay".
  bool IsOneWayOffByDefault() const { return (flags_ & kOneWayOffByDefault) != 0; }

  uint32_t GetBlockCount() const { return blocks_.block_count(); }
  uint32_t BlockOf(JunctionId junction) const { return blocks_.cracker().Split(junction).block; }
  // Decodes a block. Once it has, `take_idle`() may give it a block that nothing holds, to become
  // the new one: its room then serves again. It is not called when decoding fails.
  template <typename TakeIdle>
  Counted<CBlockReader> GetBlock(uint32_t block, TakeIdle take_idle) const {
    const TurnSection turns = DecodeBlock(block);
    if (Counted<CBlockReader> idle = take_idle()) {
      idle->Rebind(stream_, edge_count_, turns, decoder_);
      return idle;
    }
    return MakeCounted<CBlockReader>(stream_, edge_count_, turns, decoder_);
  }
  Counted<CBlockReader> GetBlock(uint32_t block) const {
    return GetBlock(block, [] { return Counted<CBlockReader>(); });
  }

 private:
  // Into the decoder's stars.
  TurnSection DecodeBlock(uint32_t block) const;

  static constexpr uint32_t kNoOneWay = 1;
  static constexpr uint32_t kNoTurnRestriction = 2;
  static constexpr uint32_t kOneWayOffByDefault = 4;

  CStreamHolder stream_;
  Counted<TopologyDecoder> decoder_ = MakeCounted<TopologyDecoder>();
  BlockDirectory blocks_;
  uint32_t edge_count_ = 0;
  uint32_t junction_element_count_ = 0;
  uint32_t flags_ = 0;
};

}  // namespace jvx
