// Run-length coding: each value of another coding is followed by the number of further records that
// it serves.

#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>
#include <type_traits>

#include "storage/codec/frequent_word.h"
#include "storage/codec/num_len.h"
#include "storage/codec/symbol.h"
#include "storage/codec/word.h"

namespace jvx {

// Generation 1 stores one of these rules ahead of the rest. Only `max_length` means anything to a
// reader; the other fields keep the stream in step.
struct SRleNCompRule {
  std::optional<uint32_t> option;
  bool first_flag = false;
  uint32_t first_number = 0;
  bool second_flag = false;
  uint32_t second_number = 0;

  void Read(CCompStream& stream);
  void Write(CCompStream& stream) const;
};

struct SRleWCompRule {
  bool first_flag = false;
  uint32_t first_number = 0;
  uint32_t max_length = 0;

  void Read(CCompStream& stream);
  void Write(CCompStream& stream) const;
};

struct SRleSCompRule : SRleWCompRule {
  bool second_flag = false;

  void Read(CCompStream& stream);
  void Write(CCompStream& stream) const;
};

struct SRleQCompRule : SRleWCompRule {
  uint32_t second_number = 0;
  bool second_flag = false;

  void Read(CCompStream& stream);
  void Write(CCompStream& stream) const;
};

// A text that is longer than its rule allows throws CArchiveException.
template <typename Values, typename Rule1>
class RunLengthDecompressor {
 public:
  using Value = typename Values::Value;

  // The decoding state, copied for a loop that reads other codings' values in between and keeps
  // this one's in registers.
  class InRegisters;
  // The same for a loop that reads so many codings that it keeps only their values in registers.
  class InPlace;

  void Init(CCompStream& stream, RuleGeneration generation) {
    Rule1 rule;
    if (generation == RuleGeneration::k1) rule.Read(stream);
    run_lengths_.Init(stream, generation);
    values_.Init(stream, generation);
    if constexpr (kIsText) {
      limit_ =
          generation == RuleGeneration::k1 ? uint64_t{rule.max_length} + 1 : values_.run_limit();
    }
    remaining_ = 0;
  }

  [[gnu::always_inline]] Value Next(BitReader& bits) {
    if (remaining_ > 0) {
      --remaining_;
    } else {
      held_ = values_.Next(bits);
      if constexpr (kIsText) ThrowArchiveBadIndexIfFalse(held_.size() <= limit_);
      remaining_ = run_lengths_.Next(bits);
    }
    return held_;
  }
  void Skip(BitReader& bits) { Next(bits); }
  // Passes over `count` values as that many Skips do, but a run at a time, with the reader and the
  // run in registers. A failure leaves the state behind: the block then starts the group again.
  void SkipValues(BitReader& home, uint64_t count) {
    if (CNumLenDecompressor::InRegisters(run_lengths_).IsPlain()) {
      SkipRuns<true>(home, count);
    } else {
      SkipRuns<false>(home, count);
    }
  }

  // Tables of the short codes of the values and of the run lengths, for DecodeInto.
  struct ShortCodes {
    typename Values::template ShortValues<> values;
    CNumLenDecompressor::ShortValues<> run_lengths;
  };
  // Sets `codes` for the codings that Init has read.
  void BuildShortCodes(ShortCodes& codes) const {
    codes.values.Build(values_);
    BuildShortCodes(codes.run_lengths);
  }
  // Sets `run_lengths` for the run lengths' coding alone.
  void BuildShortCodes(CNumLenDecompressor::ShortValues<>& run_lengths) const {
    run_lengths.Build(run_lengths_);
  }
  // Decodes `values` as that many Nexts do, but a run at a time, each code with one lookup in
  // `codes` where it is short (BuildShortCodes). A failure leaves the state behind, as SkipValues
  // does.
  template <typename Number = Value>
  void DecodeInto(BitReader& home, std::span<Number> values,
                  const ShortCodes& codes) requires(!std::is_same_v<Value, ByteString>) {
    BitReader bits = home;  // its address is never taken
    CNumLenDecompressor::InPlace<> run_lengths(run_lengths_, codes.run_lengths);
    typename Values::template InPlace<> numbers(values_, codes.values);
    Value held = held_;
    uint32_t remaining = remaining_;
    for (Number *out = values.data(), *const end = out + values.size(); out != end;) {
      if (remaining == 0) {
        // A value's code and its run's, where both are short.
        bits.FillTo(2 * CNumLenDecompressor::kShortCodeBits);
        held = numbers.Next(bits);
        remaining = run_lengths.Next(bits);
        *out++ = held;
        continue;
      }
      const auto served = static_cast<uint32_t>(std::min<size_t>(remaining, end - out));
      out = std::fill_n(out, served, held);
      remaining -= served;
    }
    numbers.Save();
    run_lengths.Save();
    held_ = held;
    remaining_ = remaining;
    home = bits;
  }

  const Values& values() const { return values_; }
  // Whether a run may hold `value`, which Next checks of each text.
  bool MayHold(const Value& value) const requires(std::is_same_v<Value, ByteString>) {
    return value.size() <= limit_;
  }

  bool IsNull(Value value) const {
    if constexpr (kIsText) {
      return false;
    } else {
      return values_.IsNull(value);
    }
  }

 private:
  static constexpr bool kIsText = std::is_same_v<Value, ByteString>;

  // `kPlainLengths` where the run lengths' rule IsPlain.
  template <bool kPlainLengths>
  void SkipRuns(BitReader& home, uint64_t count) {
    BitReader bits = home;  // its address is never taken
    CNumLenDecompressor::InRegisters run_lengths(run_lengths_);
    Value held = held_;
    uint32_t remaining = remaining_;
    while (count > 0) {
      if (remaining == 0) {
        // A new value, and the length of its run.
        held = values_.Next(bits);
        if constexpr (kIsText) ThrowArchiveBadIndexIfFalse(held.size() <= limit_);
        remaining = run_lengths.template Next<kPlainLengths>(bits);
        --count;
      }
      const auto served = static_cast<uint32_t>(std::min<uint64_t>(remaining, count));
      remaining -= served;
      count -= served;
    }
    run_lengths.Save();
    held_ = held;
    remaining_ = remaining;
    home = bits;
  }

  Value held_ = {};
  uint32_t remaining_ = 0;
  uint64_t limit_ = 0;
  CNumLenDecompressor run_lengths_;
  Values values_;
};

// StartsRun tells whether the next item starts a run, and gives it its value then: otherwise the
// item has the value of the one before. Save puts the state back, which the decompressor needs
// before it is used again, unless a failure made it start again.
template <typename Values, typename Rule1>
class RunLengthDecompressor<Values, Rule1>::InRegisters {
 public:
  explicit InRegisters(RunLengthDecompressor& owner)
      : owner_(owner), run_lengths_(owner.run_lengths_), remaining_(owner.remaining_) {}

  // `kPlainLengths` may be set where HasPlainLengths.
  template <bool kPlainLengths = false>
  [[gnu::always_inline]] bool StartsRun(BitReader& bits, Value& value) {
    if (remaining_ > 0) {
      --remaining_;
      return false;
    }
    owner_.held_ = value = owner_.values_.Next(bits);
    if constexpr (kIsText) ThrowArchiveBadIndexIfFalse(value.size() <= owner_.limit_);
    remaining_ = run_lengths_.template Next<kPlainLengths>(bits);
    return true;
  }
  bool HasPlainLengths() const { return run_lengths_.IsPlain(); }
  void Save() const {
    run_lengths_.Save();
    owner_.remaining_ = remaining_;
  }

 private:
  RunLengthDecompressor& owner_;
  CNumLenDecompressor::InRegisters run_lengths_;
  uint32_t remaining_;
};

// As InRegisters, for a loop that reads so many codings that it keeps no more than their state in
// registers: the values are words that the table gives by their index alone (the words' repeats()
// is false), and the run lengths, whose rule has no repeat bits and no scale (HasPlainLengths), are
// read as CNumLenDecompressor::InPlace reads them.
template <typename Values, typename Rule1>
class RunLengthDecompressor<Values, Rule1>::InPlace {
 public:
  // `run_lengths` is built for the run lengths' coding (BuildShortCodes).
  InPlace(RunLengthDecompressor& owner, const CNumLenDecompressor::ShortValues<>& run_lengths)
      : owner_(owner),
        run_lengths_(owner.run_lengths_, run_lengths),
        remaining_(owner.remaining_) {}

  // As InRegisters::StartsRun, but gives the entry of `numbers` for the word, which has one for
  // each word of the table, and `too_long` for one that a run cannot hold (MayHold). An index
  // beyond them throws CArchiveException, as Next does, and so does such a word. `codes` is a
  // lookup of the words' codes (BuildIndexLookup) whose entries hold the `index` of their word and
  // its `number` of `numbers`, and a length that no window holds where that throws.
  template <typename Entry, typename Number>
  [[gnu::always_inline]] bool StartsRun(BitReader& bits, const CodeLookup<Entry>& codes,
                                        std::span<const Number> numbers, Number too_long,
                                        Number& number) {
    if (remaining_ > 0) {
      --remaining_;
      return false;
    }
    if (const Entry& entry = codes.Find(bits.window()); entry.length <= bits.available())
        [[likely]] {
      bits.Drop(entry.length);
      held_index_ = entry.index;
      number = entry.number;
    } else {
      held_index_ = owner_.values_.NextIndex(bits);
      ThrowArchiveBadIndexIfFalse(held_index_ < numbers.size());
      number = numbers[held_index_];
      ThrowArchiveBadIndexIfFalse(number != too_long);
    }
    remaining_ = run_lengths_.NextPlain(bits);
    return true;
  }
  void Save() const {
    run_lengths_.Save();
    owner_.remaining_ = remaining_;
    if (held_index_ != kNoIndex) owner_.held_ = owner_.values_.Get(held_index_);
  }

 private:
  static constexpr uint32_t kNoIndex = ~uint32_t{0};

  RunLengthDecompressor& owner_;
  CNumLenDecompressor::InPlace<> run_lengths_;
  uint32_t remaining_;
  uint32_t held_index_ = kNoIndex;  // of the value of the last run started
};

using NumberRuns = RunLengthDecompressor<CNumLenDecompressor, SRleNCompRule>;
using NumberRuns64 = RunLengthDecompressor<CNumLenDecompressor64, SRleNCompRule>;
using SymbolRuns = RunLengthDecompressor<CSymbolDecompressor, SRleSCompRule>;
using WordRuns = RunLengthDecompressor<CWordDecompressor, SRleWCompRule>;
using FreqWordRuns = RunLengthDecompressor<CFreqWordDecompressor, SRleQCompRule>;

using CRleNDecompDispatcher = Dispatcher1<NumberRuns>;
using CRleSDecompDispatcher = Dispatcher1<SymbolRuns>;
using CRleWDecompDispatcher = Dispatcher1<WordRuns>;
using CRleQDecompDispatcher = Dispatcher1<FreqWordRuns>;
using CRleNDecompDispatcher2 = Dispatcher2<NumberRuns>;
using CRleNDecompDispatcher64 = Dispatcher2<NumberRuns64>;
using CRleSDecompDispatcher2 = Dispatcher2<SymbolRuns>;
using CRleWDecompDispatcher2 = Dispatcher2<WordRuns>;
using CRleQDecompDispatcher2 = Dispatcher2<FreqWordRuns>;

}  // namespace jvx
