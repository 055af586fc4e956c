// NumLen coding, on which most stored numbers rest. A value is a difference from a base or from the
// value before. A prefix code gives the difference's bit length, sign and lowest bit; its remaining
// bits follow raw.

#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <numeric>
#include <optional>
#include <utility>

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
  // Goes back to the value that the first one after Init builds on.
  void Reset() { current_ = 0; }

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
    SkipCode(bits, lookup_);
  }
  // Folds the next `count` groups of kGroup values, as Next gives them in order, into `state` with
  // `step`(state, group), which returns the next state. For many values this is much faster than
  // Next, as everything stays in registers: `step` should capture nothing by reference.
  template <size_t kGroup, typename State, typename Step>
  State Fold(BitReader& bits, uint64_t count, State state, Step step) {
    // The usual rule gets a loop of its own, with nothing to test or scale.
    if (!rule_.repeat && scale_ == 1) return FoldWith<kGroup, false>(bits, count, state, step);
    return FoldWith<kGroup, true>(bits, count, state, step);
  }
  // Decodes `count` values into slots `stride` bytes apart, each of them at least a Word long.
  void DecodeInto(BitReader& bits, uint8_t* slots, size_t count, size_t stride) {
    Fold<1>(bits, count, slots, [stride](uint8_t* slot, const std::array<Word, 1>& value) {
      std::memcpy(slot, value.data(), sizeof(Word));
      return slot + stride;
    });
  }
  // Passes over `count` values as that many Skips do.
  [[gnu::always_inline]] void SkipValues(BitReader& bits, uint64_t count) {
    if (rule_.base && !rule_.repeat) {
      SkipCodes(bits, count);
    } else {
      Fold<1>(bits, count, 0, [](int none, const auto&) { return none; });
    }
  }
  // What a loop may leave out of Next for a rule: kBased and kRelative are the usual rules, with
  // nothing to test or scale, where each value is the base plus its difference, or the value before
  // plus it.
  enum class Form { kAny, kBased, kRelative };
  Form form() const {
    if (rule_.repeat || scale_ != 1) return Form::kAny;
    return carried_ == 0 ? Form::kBased : Form::kRelative;
  }
  bool IsNull(Word value) const { return rule_.null_marker == value; }
  // The fewest bits that a value can take, for holding a stated count against the stream: 0 only
  // where the tree is one leaf and the rule has no repeat bit.
  uint32_t LeastBitsEach() const { return rule_.repeat || tree_.SymbolCount() > 1 ? 1 : 0; }

  // The decoding state, copied for a loop that reads other codings' values in between and keeps
  // this one's in registers.
  class InRegisters;
  // A table of the differences that short codes give with their raw bits, for InPlace: the codes
  // that fit in kBits bits with them. A wider table holds more codes, and takes longer to build.
  static constexpr uint32_t kShortCodeBits = 8;
  template <uint32_t kBits = kShortCodeBits>
  class ShortValues;
  // The same as InRegisters with only the value in a register, for a loop that reads so many
  // codings that their tables and rules would not fit in registers either: it reads them where the
  // decompressor keeps them, which costs no more than reading them back from the stack. A short
  // code takes one lookup in ShortValues<kBits>. The loop tops the window up (FillTo) for a few
  // short codes at a time, rather than each of them.
  template <uint32_t kBits = kShortCodeBits>
  class InPlace;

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
    return ReadDifference(bits, lookup_);
  }
  // `lookup` is lookup_ or a view of it.
  template <typename Lookup>
  [[gnu::always_inline]] Word ReadDifference(BitReader& bits, const Lookup& lookup) const {
    uint64_t window = bits.FillTo(kUsualCodeBits);
    const Entry& entry = lookup.Find(window);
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
  template <size_t kGroup, bool kRepeatsOrScales, typename State, typename Step>
  [[gnu::noinline]] State FoldWith(BitReader& bits, uint64_t count, State state, Step step) {
    BitReader local = bits;  // its address is never taken
    const typename CodeLookup<Entry>::View lookup(lookup_);
    const bool repeat = rule_.repeat;
    const Word carried = carried_;
    const Word base = base_;
    const Word scale = scale_;
    Word current = current_;
    for (; count > 0; --count) {
      std::array<Word, kGroup> values;
#pragma GCC unroll 4
      for (size_t i = 0; i < kGroup; ++i) {
        if (!kRepeatsOrScales || !repeat || !local.ReadBit()) {
          current = (current & carried) + base + ReadDifference(local, lookup);
        }
        values[i] = kRepeatsOrScales ? current * scale : current;
      }
      state = step(state, values);
    }
    current_ = current;
    bits = local;
    return state;
  }
  // Passes over values that nothing builds on by the length of each code alone.
  [[gnu::noinline]] void SkipCodes(BitReader& bits, uint64_t count) const {
    BitReader local = bits;  // its address is never taken
    const typename CodeLookup<Entry>::View lookup(lookup_);
    for (; count > 0; --count) SkipCode(local, lookup);
    bits = local;
  }
  // `lookup` is lookup_ or a view of it.
  template <typename Lookup>
  [[gnu::always_inline]] void SkipCode(BitReader& bits, const Lookup& lookup) const {
    const Entry& entry = lookup.Find(bits.FillTo(kUsualCodeBits));
    if (entry.length > bits.available() && entry.length > (bits.Fill(), bits.available()))
        [[unlikely]] {
      bits.OutOfLine([this](BitReader& copy) { return SkipByTree(copy), true; });
      return;
    }
    bits.Drop(entry.length);
  }
  // The lookup's entry for `symbol`, whose code is `code_length` bits long.
  static Entry EntryFor(Word symbol, uint8_t code_length);
  Word ReadDifferenceByTree(BitReader& bits) const;
  void SkipByTree(BitReader& bits) const;
  Word ReadSymbol(BitReader& bits) const;
  // Empty when the table has no entry, or none that fits a Word.
  std::optional<Word> ToSymbol(uint32_t leaf_value) const {
    if (rule_.direct) return leaf_value;
    return ToTableSymbol(leaf_value);
  }
  std::optional<Word> ToTableSymbol(uint32_t leaf_value) const;

  Word current_ = 0;  // before scaling
  Word carried_ = 0;  // the bits of a value that the next one builds on: all or none
  Word base_ = 0;
  Word scale_ = 1;
  NumLenRule<Word> rule_;
  CSimpleDecodeTree tree_;
  CSimpleDataTable table_;
  CodeLookup<Entry> lookup_;
};

// Next is the decompressor's Next; Save puts the state back, which the decompressor needs before
// it is used again, unless a failure made it start again.
template <typename Word>
class NumLenDecompressor<Word>::InRegisters {
 public:
  explicit InRegisters(NumLenDecompressor& owner)
      : owner_(owner),
        lookup_(owner.lookup_),
        repeat_(owner.rule_.repeat),
        carried_(owner.carried_),
        base_(owner.base_),
        scale_(owner.scale_),
        current_(owner.current_) {}

  // `kPlain` may be set where IsPlain: the usual rule, with nothing to test or scale; `kBare` as
  // well where IsBare, when each value is its difference.
  template <bool kPlain = false, bool kBare = false>
  [[gnu::always_inline]] Word Next(BitReader& bits) {
    static_assert(kPlain || !kBare);
    if (kBare) return current_ = owner_.ReadDifference(bits, lookup_);
    if (kPlain || !repeat_ || !bits.ReadBit()) {
      current_ = (current_ & carried_) + base_ + owner_.ReadDifference(bits, lookup_);
    }
    return kPlain ? current_ : current_ * scale_;
  }
  bool IsPlain() const { return !repeat_ && scale_ == 1; }
  bool IsBare() const { return IsPlain() && carried_ == 0 && base_ == 0; }
  void Save() const { owner_.current_ = current_; }

 private:
  NumLenDecompressor& owner_;
  const typename CodeLookup<Entry>::View lookup_;
  const bool repeat_;
  const Word carried_;
  const Word base_;
  const Word scale_;
  Word current_;
};

template <typename Word>
template <uint32_t kBits>
class NumLenDecompressor<Word>::ShortValues {
 public:
  // Leaves the table unset until Build.
  ShortValues() {}

  // Sets the table from the lookup of `owner`, which Init has set, each entry with the base added
  // to its difference, which a relative rule has as 0. Every block has its own trees, so this must
  // be cheap: it walks the tree no deeper than the table, and grows the table by doubling, from the
  // entries of the shortest codes with their raw bits to those of the longest. An entry depends on
  // no more bits than its code and raw bits take, so once they are all set, the copy of the table
  // that doubles it holds their entries again; each value of a code's raw bits is stored once.
  void Build(const NumLenDecompressor& owner) {
    const CSimpleDecodeTree& tree = owner.tree_;
    struct Branch {
      uint32_t node;
      uint32_t code;
    };
    struct Leaf {
      uint32_t code;
      uint32_t length;  // of code and raw bits together
    };
    std::array<Branch, kSize> branches;  // the inner nodes above the table's depth, level by level
    std::array<Leaf, kSize> leaves;      // that fit the table with their raw bits
    // Where the leaves of each length end, once the counts of the shorter ones are added up.
    std::array<uint32_t, kBits + 2> length_ends{};
    size_t begin = 0;
    size_t end = 0;
    size_t leaf_count = 0;
    const auto visit = [&](uint32_t node, uint32_t code, uint32_t depth) {
      if (!tree.IsLeaf(node)) {
        // A deeper code is too long for the table, whose entries say so until they are set.
        if (depth < kBits) branches[end++] = {node, code};
        return;
      }
      if (const uint32_t length = owner.lookup_.Find(code).length; length <= kBits) {
        leaves[leaf_count++] = {code, length};
        ++length_ends[length + 1];
      }
    };
    visit(0, 0, 0);
    for (uint32_t depth = 0; begin < end; ++depth) {
      for (const size_t level_end = end; begin < level_end; ++begin) {
        const auto [node, code] = branches[begin];
        visit(tree.Child(node, false), code, depth + 1);
        visit(tree.Child(node, true), code | 1u << depth, depth + 1);
      }
    }
    std::partial_sum(length_ends.begin(), length_ends.end(), length_ends.begin());
    std::array<uint32_t, kSize> by_length;  // the leaves' codes
    std::array<uint32_t, kBits + 2> next = length_ends;
    for (size_t leaf = 0; leaf < leaf_count; ++leaf) {
      by_length[next[leaves[leaf].length]++] = leaves[leaf].code;
    }

    const Word base = owner.base_;
    values_[0] = {0, kNotInLookup};
    for (uint32_t length = 0; length <= kBits; ++length) {
      const uint32_t size = 1u << length;
      if (length > 0) std::copy_n(values_.begin(), size / 2, values_.begin() + size / 2);
      for (uint32_t at = length_ends[length]; at < length_ends[length + 1]; ++at) {
        const uint32_t code = by_length[at];
        const Entry entry = owner.lookup_.Find(code);  // a copy, which the stores cannot change
        // The raw bits follow the code, and flip the pattern from its bit 1 on.
        for (uint32_t raw = 0; raw < size >> entry.code_length; ++raw) {
          values_[code | raw << entry.code_length] = {
              static_cast<Word>(base + (entry.pattern ^ (Word{raw} << 1))), entry.length};
        }
      }
    }
  }

 private:
  friend class InPlace<kBits>;
  static constexpr size_t kSize = size_t{1} << kBits;

  struct Value {
    Word value;      // the base and the difference
    uint8_t length;  // kNotInLookup where the code and its raw bits do not fit
  };

  std::array<Value, kSize> values_;
};

template <typename Word>
template <uint32_t kBits>
class NumLenDecompressor<Word>::InPlace {
 public:
  // `short_values` is built for `owner`.
  InPlace(NumLenDecompressor& owner, const ShortValues<kBits>& short_values)
      : owner_(owner), short_values_(short_values), current_(owner.current_) {}

  // As the decompressor's Next. `kForm` may be set where it is the owner's form().
  template <Form kForm = Form::kAny>
  [[gnu::always_inline]] Word Next(BitReader& bits) {
    if constexpr (kForm == Form::kBased) {
      return current_ = ReadValue(bits);
    } else if constexpr (kForm == Form::kRelative) {
      return current_ += ReadValue(bits);
    } else {
      const NumLenDecompressor& owner = owner_;
      if (!owner.rule_.repeat || !bits.ReadBit()) {
        current_ = (current_ & owner.carried_) + ReadValue(bits);
      }
      return current_ * owner.scale_;
    }
  }
  // As Next, where the rule has no repeat bits and no scale, whether it is based or relative.
  [[gnu::always_inline]] Word NextPlain(BitReader& bits) {
    return current_ = (current_ & owner_.carried_) + ReadValue(bits);
  }
  void Save() const { owner_.current_ = current_; }

 private:
  // The base and the next difference. A short code with its raw bits takes one lookup; any other
  // goes the decompressor's way, which tops the window up. So does one that the window does not
  // hold whole.
  [[gnu::always_inline]] Word ReadValue(BitReader& bits) const {
    const typename ShortValues<kBits>::Value& value =
        short_values_.values_[LowBits(bits.window(), kBits)];
    if (value.length <= bits.available()) [[likely]] {
      bits.Drop(value.length);
      return value.value;
    }
    return owner_.base_ + owner_.ReadDifference(bits, owner_.lookup_);
  }

  NumLenDecompressor& owner_;
  const ShortValues<kBits>& short_values_;
  Word current_;
};

using CNumLenDecompressor = NumLenDecompressor<uint32_t>;
using CNumLenDecompressor64 = NumLenDecompressor<uint64_t>;

using CNumLenDecompDispatcher = Dispatcher1<CNumLenDecompressor>;
using CNumLenDecompDispatcher2 = Dispatcher2<CNumLenDecompressor>;
using CNumLenDecompDispatcher64 = Dispatcher2<CNumLenDecompressor64>;

}  // namespace jvx
