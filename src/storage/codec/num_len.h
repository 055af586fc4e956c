// NumLen coding, on which most stored numbers rest. A value is a difference from a base or from the
// value before. A prefix code gives the difference's bit length, sign and lowest bit; its remaining
// bits follow raw.

#pragma once

#include <cstdint>
#include <optional>

#include "storage/codec/data_table.h"
#include "storage/codec/decode_tree.h"
#include "storage/codec/value_dispatcher.h"

namespace jvx {

template <typename Word>
struct NumLenRule {
  bool repeat = false;              // a bit before each value says that it equals the last
  std::optional<Word> null_marker;  // compared after scaling
  std::optional<Word> base = 0;     // without one, each value is relative to the last
  std::optional<Word> scale;
  bool direct = true;  // the tree holds the symbols, not indexes into a table of them

  void Read(CCompStream& stream);
  void Write(CCompStream& stream) const;
};

using SNLCompRule = NumLenRule<uint32_t>;
using SNLCompRule64 = NumLenRule<uint64_t>;

// All arithmetic wraps. A symbol that asks for more raw bits than a Word has throws
// CNotSupportedException.
template <typename Word>
class NumLenDecompressor {
 public:
  using Value = Word;

  void Init(CCompStream& stream, RuleGeneration generation);

  [[gnu::always_inline]] Word Next(BitReader& bits) {
    if (!rule_.repeat || !bits.ReadBit()) {
      const Word difference = ReadDifference(bits);
      current_ = (current_ & carried_) + base_ + difference;
    }
    return current_ * scale_;
  }
  // Passes over a value without working it out where no later value builds on it.
  [[gnu::always_inline]] void Skip(BitReader& bits) {
    if (rule_.repeat || !rule_.base) {
      Next(bits);
      return;
    }
    const Entry& entry = lookup_.Find(bits.FillTo(kUsualCodeBits));
    if (entry.length > bits.available() && entry.length > (bits.Fill(), bits.available()))
        [[unlikely]] {
      bits.OutOfLine([this](BitReader& copy) { return SkipByTree(copy), true; });
      return;
    }
    bits.Drop(entry.length);
  }
  bool IsNull(Word value) const { return rule_.null_marker == value; }

 private:
  // The window is topped up only below this, which most codes with their raw bits fit in. A lookup
  // entry is chosen by the bits of its code alone, so one whose code fits is right.
  static constexpr uint32_t kUsualCodeBits = 32;

  struct Entry {
    Word pattern;    // the difference when all raw bits are 0; they flip its bits from bit 1 on
    uint8_t length;  // of code and raw bits together
    uint8_t code_length;
  };

  [[gnu::always_inline]] Word ReadDifference(BitReader& bits) const {
    uint64_t window = bits.FillTo(kUsualCodeBits);
    const Entry& entry = lookup_.Find(window);
    if (entry.length > bits.available()) [[unlikely]] {
      window = bits.Fill();
      if (entry.length > bits.available()) {
        return bits.OutOfLine([this](BitReader& copy) { return ReadDifferenceByTree(copy); });
      }
    }
    bits.Drop(entry.length);
    return entry.pattern ^
           static_cast<Word>(LowBits(window, entry.length) >> entry.code_length << 1);
  }
  Word ReadDifferenceByTree(BitReader& bits) const;
  void SkipByTree(BitReader& bits) const;
  Word ReadSymbol(BitReader& bits) const;
  // Empty when the table has no entry, or none that fits a Word.
  std::optional<Word> ToSymbol(uint32_t leaf_value) const;

  Word current_ = 0;  // before scaling
  Word carried_ = 0;  // the bits of a value that the next one builds on: all or none
  Word base_ = 0;
  Word scale_ = 1;
  NumLenRule<Word> rule_;
  CSimpleDecodeTree tree_;
  CSimpleDataTable table_;
  CodeLookup<Entry> lookup_;
};

using CNumLenDecompressor = NumLenDecompressor<uint32_t>;
using CNumLenDecompressor64 = NumLenDecompressor<uint64_t>;

using CNumLenDecompDispatcher = Dispatcher1<CNumLenDecompressor>;
using CNumLenDecompDispatcher2 = Dispatcher2<CNumLenDecompressor>;
using CNumLenDecompDispatcher64 = Dispatcher2<CNumLenDecompressor64>;

}  // namespace jvx
