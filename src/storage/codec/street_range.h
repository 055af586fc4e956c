// Street-range coding: two ranges of house numbers for each record, either of which may be missing.
// A range is coded against the end of the last one on its side.

#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "storage/codec/num_len.h"

namespace jvx {

struct SStRangeCompRule {
  std::optional<uint32_t> empty_value;  // stands at both ends of a missing range; 0 if not given
  bool runs = true;                     // records without ranges come in counted runs

  void Read(CCompStream& stream);
  void Write(CCompStream& stream) const;
};

class StreetRangeDecompressor {
 public:
  // From and to of the first range, then of the second.
  using Value = std::array<uint32_t, 4>;

  void Init(CCompStream& stream, RuleGeneration generation);

  [[gnu::always_inline]] Value Next(BitReader& bits) {
    const uint32_t empty = rule_.empty_value.value_or(0);
    if (empty_records_left_ > 0) {
      --empty_records_left_;
      return {empty, empty, empty, empty};
    }
    if (bits.ReadBit()) {  // both ranges, the second coded against the first
      const uint32_t from = ReadRange(bits, first_end_);
      const uint32_t second_from = from + distances_.Next(bits);
      second_end_ = second_from + (first_end_ - from) + 1 - distances_.Next(bits);
      return {from, first_end_, second_from, second_end_};
    }
    if (bits.ReadBit()) {  // neither; a run counts this record too
      if (rule_.runs) empty_records_left_ = run_lengths_.Next(bits) - 1;
      return {empty, empty, empty, empty};
    }
    if (bits.ReadBit()) return {empty, empty, ReadRange(bits, second_end_), second_end_};
    return {ReadRange(bits, first_end_), first_end_, empty, empty};
  }
  void Skip(BitReader& bits);

 private:
  // Returns the start of the range that follows `end`, and moves `end` to its end.
  [[gnu::always_inline]] uint32_t ReadRange(BitReader& bits, uint32_t& end) {
    const uint32_t from = end + distances_.Next(bits) + 1;
    end = from + distances_.Next(bits);
    return from;
  }

  SStRangeCompRule rule_;
  uint32_t first_end_ = 0;
  uint32_t second_end_ = 0;
  uint32_t empty_records_left_ = 0;
  CNumLenDecompressor run_lengths_;
  CNumLenDecompressor distances_;
};

using CStRangeDecompDispatcher = Dispatcher1<StreetRangeDecompressor>;
using CStRangeDecompDispatcher2 = Dispatcher2<StreetRangeDecompressor>;

}  // namespace jvx
