#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "kit/codec/data_table.h"
#include "kit/codec/encoder.h"
#include "kit/codec/prefix_tree.h"

namespace kit {

// A 32-bit codec takes each number modulo 2^32, so signed and unsigned ones both fit.
using Numbers = std::vector<int64_t>;

enum class NumberWidth { k32, k64 };

// The default rule keeps no state, so values written by it can be read in any order.
struct NumLenRule {
  bool repeat = false;  // one bit says "the same again"
  std::optional<int64_t> null_marker = {};
  bool delta = false;                 // relative to the previous value instead of `base`
  int64_t base = 0;                   // before scaling
  std::optional<int64_t> scale = {};  // must divide every value
  Leaves leaves = Leaves::kDirect;    // a byte table exists in format 1 only
  TreeShape tree = TreeShape::kShortest;
};

// Stands for whichever rule suits the values best, which may be one that keeps state.
inline constexpr std::optional<NumLenRule> kBestRule = std::nullopt;

//   NumLenEncoder(Format::k2, {10, 12, 9}, NumLenRule{.delta = true}).WriteAll(out);
class NumLenEncoder : public Encoder {
 public:
  NumLenEncoder(Format format, const Numbers& values,
                const std::optional<NumLenRule>& rule = NumLenRule{},
                NumberWidth width = NumberWidth::k32);

  void WriteHeader(BitWriter& out) const override;

 private:
  void WriteValue(BitWriter& out, size_t index) override;

  Format format_;
  NumberWidth width_;
  NumLenRule rule_;
  std::vector<std::optional<int64_t>> differences_;  // empty for a repeat
  std::vector<uint32_t> table_;                      // the symbols in use, ascending
  std::vector<uint32_t> leaf_of_;                    // by symbol
  PrefixTree tree_;
};

}  // namespace kit
