#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "storage/codec/data_table.h"
#include "storage/codec/decode_tree.h"
#include "storage/codec/value_dispatcher.h"

namespace jvx {

// Frequent-word coding: a run is a sequence of entries of a word list, up to a terminator. A value
// is one run or, if the rule says so, several that a separator joins, up to an empty one. A value
// beyond the rule's maximum, separators included, throws CException.
//
// An empty value of one run is delivered as the zero bytes of its terminator.
class CFreqWordDecompressor {
 public:
  using Value = ByteString;

  void Init(CCompStream& stream, RuleGeneration generation);
  ByteString Next(BitReader& bits);
  void Skip(BitReader& bits) { Next(bits); }

  // The longest value that a generation-2 rule lets a run of records hold.
  uint64_t run_limit() const { return max_length_ + std::max<size_t>(separator_.size(), 1); }

 private:
  struct Run {
    size_t length;
    ByteString terminator;
  };

  Run ReadRun(BitReader& bits, uint8_t* out) const;
  ByteString ReadSingleRun(BitReader& bits);
  ByteString ReadJoinedRuns(BitReader& bits);

  RuleGeneration generation_ = RuleGeneration::k1;
  bool repeat_ = false;
  bool joined_ = false;
  size_t max_length_ = 0;
  std::vector<uint8_t> separator_;  // one symbol
  ByteString last_;
  DecodedArray<uint8_t> text_;
  CSimpleDataTable words_;
  PrefixDecoder codes_;
};

using CFreqWordDecompDisp = Dispatcher1<CFreqWordDecompressor>;
using CFreqWordDecompDisp2 = Dispatcher2<CFreqWordDecompressor>;

}  // namespace jvx
