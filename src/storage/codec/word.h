#pragma once

#include <cstdint>

#include "storage/codec/data_table.h"
#include "storage/codec/decode_tree.h"
#include "storage/codec/value_dispatcher.h"

namespace jvx {

// Word coding: each value is one entry of a table, chosen by a prefix code.
class CWordDecompressor {
 public:
  using Value = ByteString;

  void Init(CCompStream& stream, RuleGeneration generation);

  [[gnu::always_inline]] ByteString Next(BitReader& bits) {
    if (!repeat_) return table_.Get(codes_.Decode(bits));
    if (!bits.ReadBit()) {
      last_ = table_.Get(codes_.Decode(bits));
      ThrowArchiveBadIndexIfFalse(last_.size() <= repeat_limit_);
    }
    return last_;
  }
  void Skip(BitReader& bits) { Next(bits); }

  // The longest value that a generation-2 rule lets a run hold.
  uint64_t run_limit() const { return run_limit_; }

 private:
  bool repeat_ = false;
  uint64_t repeat_limit_ = 0;  // the longest value that can be repeated
  uint64_t run_limit_ = 0;
  ByteString last_;
  CSimpleDataTable table_;
  PrefixDecoder codes_;
};

using CWordDecompDispatcher = Dispatcher1<CWordDecompressor>;
using CWordDecompDispatcher2 = Dispatcher2<CWordDecompressor>;

}  // namespace jvx
