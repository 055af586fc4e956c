#pragma once

#include <cstdint>
#include <optional>

#include "storage/codec/data_table.h"
#include "storage/codec/decode_tree.h"
#include "storage/codec/value_dispatcher.h"

namespace jvx {

// Symbol coding: a value is a run of prefix codes up to a terminator, each for one byte or for a
// table entry of up to eight. A value beyond the rule's maximum throws CArchiveException.
class CSymbolDecompressor {
 public:
  using Value = ByteString;

  void Init(CCompStream& stream, RuleGeneration generation);
  ByteString Next(BitReader& bits);
  void Skip(BitReader& bits) { Next(bits); }

  // The longest value that a generation-2 rule lets a run hold.
  uint64_t run_limit() const { return run_limit_; }

 private:
  // What a code stands for. The terminator has no bytes.
  struct Piece {
    uint64_t bytes;
    uint8_t size;
  };
  // The same for the lookup, which holds only the short ones.
  struct Entry {
    uint32_t bytes;
    uint8_t size;
    uint8_t length;
  };

  // Empty when the table has no entry, or none that fits a Piece.
  std::optional<Piece> ToPiece(uint32_t symbol) const;
  Piece ReadPieceByTree(BitReader& bits) const;

  bool repeat_ = false;
  bool direct_ = false;
  size_t max_length_ = 0;
  uint64_t run_limit_ = 0;
  DecodedArray<uint8_t> text_;  // the last value
  CSimpleDecodeTree tree_;
  CSimpleDataTable table_;
  CodeLookup<Entry> lookup_;
};

using CSymbolDecompDispatcher = Dispatcher1<CSymbolDecompressor>;
using CSymbolDecompDispatcher2 = Dispatcher2<CSymbolDecompressor>;

}  // namespace jvx
