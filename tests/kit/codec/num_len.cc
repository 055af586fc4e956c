/*
 * Codes whole numbers as prefix-coded symbols followed by raw bits. DifferencesOf turns each value
 * into a difference from a base or from the previous value, Symbol sorts the differences into
 * classes, and the class counts shape the prefix tree. The constructor does all this up front, so
 * WriteHeader and WriteValue only emit what it prepared. Without a given rule, BestRule estimates
 * four candidates and takes the cheapest.
 */
#include "kit/codec/num_len.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>

namespace kit {
namespace {

using Differences = std::vector<std::optional<int64_t>>;
using SymbolCounts = std::array<uint64_t, 256>;

// The subtraction in DifferencesOf is unsigned and may wrap; the cast reads the result as signed,
// so at 32 bits 4294967295 becomes -1.
int64_t Wrap(uint64_t value, NumberWidth width) {
  return width == NumberWidth::k32 ? static_cast<int32_t>(value) : static_cast<int64_t>(value);
}

uint64_t Unsigned(int64_t value, NumberWidth width) {
  return width == NumberWidth::k32 ? static_cast<uint32_t>(value) : static_cast<uint64_t>(value);
}

// Half the difference, with negative ones complemented.
uint64_t Magnitude(int64_t difference) {
  return static_cast<uint64_t>(difference < 0 ? ~difference : difference) >> 1;
}

// The magnitude's bit length, the sign, and the difference's lowest bit.
uint32_t Symbol(int64_t difference) {
  // A difference of 10 has magnitude 5 and length 3, so its symbol is 12; -3 is complemented to 2,
  // has magnitude 1 and length 1, and gives 7. The longest magnitude has 62 bits, so symbols stay
  // below the 256 that SymbolCounts holds.
  const auto length = static_cast<uint32_t>(std::bit_width(Magnitude(difference)));
  return length << 2 | (difference < 0 ? 2 : 0) | static_cast<uint32_t>(difference & 1);
}

// The magnitude follows the symbol without its top bit.
int RawBits(uint32_t symbol) { return std::max(static_cast<int>(symbol >> 2) - 1, 0); }

// An empty entry means that the value equals the one before it, which is noted only under
// `repeat`. The previous value starts at 0, so a leading 0 counts as a repeat too. With `delta`,
// {10, 12, 9} gives 10, 2, -3.
Differences DifferencesOf(const Numbers& values, const NumLenRule& rule, NumberWidth width) {
  Differences differences;
  differences.reserve(values.size());
  int64_t previous = 0;
  for (int64_t value : values) {
    if (rule.scale) {
      Require(*rule.scale != 0 && value % *rule.scale == 0, "the scale must divide every value");
      value /= *rule.scale;
    }
    const auto from = static_cast<uint64_t>(rule.delta ? previous : rule.base);
    differences.emplace_back(Wrap(static_cast<uint64_t>(value) - from, width));
    if (rule.repeat && value == previous) differences.back().reset();
    previous = value;
  }
  return differences;
}

SymbolCounts CountSymbols(const Differences& differences) {
  SymbolCounts counts = {};
  for (const auto& difference : differences) {
    if (difference) ++counts[Symbol(*difference)];
  }
  return counts;
}

// Approximates the coded size without building a tree. Among 8 values, 2 that share symbol 12 cost
// 16 + 2 * (2 + 2) = 24 bits: log2(8 / 2) for the code and 2 raw bits each.
double EstimateBits(const Numbers& values, const NumLenRule& rule, NumberWidth width) {
  constexpr double kBitsPerLeaf = 16;
  const SymbolCounts counts = CountSymbols(DifferencesOf(values, rule, width));
  const auto total = static_cast<double>(values.size());
  double bits = rule.repeat ? total : 0;
  for (uint32_t symbol = 0; symbol < counts.size(); ++symbol) {
    if (counts[symbol] == 0) continue;
    const auto count = static_cast<double>(counts[symbol]);
    // A symbol that covers all values makes a tree of one leaf, whose code is empty; otherwise a
    // code has at least one bit.
    const double code = count == total ? 0 : std::max(1.0, std::log2(total / count));
    bits += kBitsPerLeaf + count * (code + RawBits(symbol));
  }
  return bits;
}

NumLenRule BestRule(const Numbers& values, NumberWidth width) {
  if (values.empty()) return {};
  Numbers sorted = values;
  const auto median = sorted.begin() + std::ssize(sorted) / 2;
  std::nth_element(sorted.begin(), median, sorted.end());
  const NumLenRule rules[] = {
      {}, {.base = *median}, {.delta = true}, {.repeat = true, .base = *median}};
  std::vector<double> bits;
  for (const NumLenRule& rule : rules) bits.push_back(EstimateBits(values, rule, width));
  // min_element keeps the first of equal estimates, so the stateless default wins a tie.
  return rules[std::min_element(bits.begin(), bits.end()) - bits.begin()];
}

}  // namespace

// `rule_` must stay declared before `differences_`, which is built from it.
NumLenEncoder::NumLenEncoder(Format format, const Numbers& values,
                             const std::optional<NumLenRule>& rule, NumberWidth width)
    : Encoder(values.size()),
      format_(format),
      width_(width),
      rule_(rule ? *rule : BestRule(values, width)),
      differences_(DifferencesOf(values, rule_, width)) {
  Require(format == Format::k2 || width == NumberWidth::k32, "format 1 has no 64-bit numbers");
  Require(format == Format::k1 || rule_.leaves != Leaves::kByteTable,
          "format 2 has no byte table for numbers");
  const SymbolCounts counts = CountSymbols(differences_);
  SymbolCounts leaf_counts = {};
  leaf_of_.resize(counts.size());
  for (uint32_t symbol = 0; symbol < counts.size(); ++symbol) {
    if (counts[symbol] == 0) continue;
    const bool direct = rule_.leaves == Leaves::kDirect;
    // A direct leaf is the symbol itself; otherwise it is a position in `table_`, so symbols 7 and
    // 12 alone become leaves 0 and 1.
    leaf_of_[symbol] = direct ? symbol : static_cast<uint32_t>(table_.size());
    leaf_counts[leaf_of_[symbol]] = counts[symbol];
    table_.push_back(symbol);
  }
  if (table_.empty()) table_.push_back(0);  // for the one leaf of a tree without symbols
  tree_ = PrefixTree(leaf_counts, rule_.tree);
}

void NumLenEncoder::WriteHeader(BitWriter& out) const {
  const auto flagged = [&](bool present, int64_t value) {
    out.Bit(present);
    if (present) out.Varint(5, Unsigned(value, width_));
  };
  out.Bit(rule_.repeat);
  flagged(rule_.null_marker.has_value(), rule_.null_marker.value_or(0));
  flagged(!rule_.delta, rule_.base);
  flagged(rule_.scale.has_value(), rule_.scale.value_or(1));
  out.Bit(rule_.leaves == Leaves::kDirect);
  tree_.Write(out, format_);
  if (rule_.leaves == Leaves::kDirect) return;

  if (format_ == Format::k1) {
    std::vector<std::string> entries;
    for (const uint32_t symbol : table_) {
      entries.push_back(LittleEndian(symbol, rule_.leaves == Leaves::kByteTable ? 1 : 4));
    }
    WriteDataTable(out, entries, rule_.leaves);
  } else {
    out.Varint(5, table_.size());
    for (const uint32_t symbol : table_) out.Varint(5, symbol);
  }
}

void NumLenEncoder::WriteValue(BitWriter& out, size_t index) {
  const std::optional<int64_t>& difference = differences_[index];
  if (rule_.repeat) out.Bit(!difference);
  if (!difference) return;
  const uint32_t symbol = Symbol(*difference);
  tree_.WriteSymbol(out, leaf_of_[symbol]);
  out.Bits(Magnitude(*difference), RawBits(symbol));
}

}  // namespace kit
