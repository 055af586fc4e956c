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

  // For a loop that has worked out what each word of the table stands for, and reads words by their
  // index alone, which a rule with repeat bits does not allow.
  bool repeats() const { return repeat_; }
  uint32_t size() const { return table_.Count(); }
  // Throws CArchiveException when there is no such word.
  ByteString Get(uint32_t index) const { return table_.Get(index); }
  // The index of the next word, which Get checks.
  [[gnu::always_inline]] uint32_t NextIndex(BitReader& bits) const { return codes_.Decode(bits); }
  // Sets `lookup` for the short codes of the words, each entry what `make_entry` makes of the index
  // of its word and the length of its code (PrefixDecoder::BuildLookup).
  template <typename Entry, typename MakeEntry>
  void BuildIndexLookup(CodeLookup<Entry>& lookup, MakeEntry make_entry) const {
    codes_.BuildLookup(lookup, make_entry);
  }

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
