/*
 * Turns reals, plain integers and street ranges into streams of whole numbers. Reals become scaled
 * steps and street ranges become pairs of numbers, both handed to NumLenEncoder, while
 * Num2StreamEncoder writes varints directly. The inner encoders advance with each WriteNext, so
 * records must be written in order, and the numbers must have been collected in the order in which
 * WriteValue takes them.
 */
#include "kit/codec/numbers.h"

#include <cmath>
#include <utility>

namespace kit {
namespace {

// A negative power is the inverse of the positive one, which decides the last bit of a value.
double PowerOfTen(int exponent) {
  double power = 1;
  for (int i = 0; i < std::abs(exponent); ++i) power *= 10;
  return exponent < 0 ? 1 / power : power;
}

// Rounds halves away from zero: at 0 decimals 2.5 gives 3 and -2.5 gives -3. A NaN fails the range
// check and is refused as well.
int64_t Scaled(double value, int decimals) {
  const double scaled = PowerOfTen(decimals) * value;
  const double whole = std::trunc(scaled >= 0 ? scaled + 0.5 : scaled - 0.5);
  Require(whole >= INT32_MIN && whole <= INT32_MAX, "a real times 10^decimals must fit 32 bits");
  return static_cast<int64_t>(whole);
}

class FloatEncoder : public Encoder {
 public:
  FloatEncoder(Format format, const Numbers& steps, const FloatRule& rule,
               const std::optional<NumLenRule>& numbers)
      : Encoder(steps.size()), rule_(rule), steps_(format, steps, numbers) {}

  void WriteHeader(BitWriter& out) const override {
    out.Varint(5, static_cast<uint32_t>(rule_.decimals.value_or(0)));
    out.Bit(rule_.null_marker.has_value());
    if (rule_.null_marker) out.Double(*rule_.null_marker);
    out.Bit(!rule_.delta);
    if (!rule_.delta) out.Double(rule_.base);
    steps_.WriteHeader(out);
  }

 private:
  void WriteValue(BitWriter& out, size_t) override { steps_.WriteNext(out); }

  FloatRule rule_;
  NumLenEncoder steps_;
};

class Num2StreamEncoder : public Encoder {
 public:
  Num2StreamEncoder(const Numbers& values, const Num2StreamRule& rule)
      : Encoder(values.size()), rule_(rule), values_(values) {}

  void WriteHeader(BitWriter& out) const override {
    out.Bit(!rule_.delta);
    if (!rule_.delta) out.Varint(5, rule_.base);
    out.Varint(5, static_cast<uint64_t>(rule_.group_bits));
  }

 private:
  void WriteValue(BitWriter& out, size_t index) override {
    const int64_t previous = index == 0 ? 0 : values_[index - 1];
    const int64_t from = rule_.delta ? previous : rule_.base;
    out.Varint(rule_.group_bits, static_cast<uint32_t>(values_[index] - from));
  }

  Num2StreamRule rule_;
  Numbers values_;
};

enum class Sides { kBoth, kFirst, kSecond, kNone, kInsideRun };

// What street ranges come to before they are coded.
struct RangeSteps {
  RangeSteps(const std::vector<StreetRange>& ranges, const StreetRangeRule& rule) {
    const int64_t empty = rule.empty.value_or(0);
    int64_t first_end = 0;
    int64_t second_end = 0;
    for (const auto& [from1, to1, from2, to2] : ranges) {
      const bool first = from1 != empty || to1 != empty;
      const bool second = from2 != empty || to2 != empty;
      // A start is measured from the number after the last range on the same side: after 1 to 99,
      // a range of 101 to 199 gives 1 and 98.
      if (first) Add(from1 - first_end - 1, to1 - from1);
      if (first && second) {
        // With both sides present the second is coded against the first: 1 to 99 with 2 to 100
        // gives 1 and 1. The latter number is one more than the amount by which the second length
        // falls short of the first.
        Add(from2 - from1, from2 + (to1 - from1) + 1 - to2);
        sides.push_back(Sides::kBoth);
      } else if (second) {
        Add(from2 - second_end - 1, to2 - from2);
        sides.push_back(Sides::kSecond);
      } else if (first) {
        sides.push_back(Sides::kFirst);
      } else {
        AddEmpty(rule.runs);
      }
      // A side without a range keeps its old end, so the next range there is still measured from
      // the last real one.
      if (first) first_end = to1;
      if (second) second_end = to2;
    }
  }

  void Add(int64_t start, int64_t length) { numbers.insert(numbers.end(), {start, length}); }

  // Three empty records in a row give kNone, kInsideRun, kInsideRun and a single run of 3. With
  // runs off, each is kNone.
  void AddEmpty(bool in_runs) {
    const bool continues = in_runs && !sides.empty() &&
                           (sides.back() == Sides::kNone || sides.back() == Sides::kInsideRun);
    sides.push_back(continues ? Sides::kInsideRun : Sides::kNone);
    if (!continues) runs.push_back(0);
    ++runs.back();
  }

  std::vector<Sides> sides;
  Numbers numbers;
  Numbers runs;
};

class StreetRangeEncoder : public Encoder {
 public:
  // The base class is initialized first, so it takes the size before `sides` is moved from; the
  // other two vectors are untouched by that move.
  StreetRangeEncoder(Format format, RangeSteps steps, const StreetRangeRule& rule,
                     const std::optional<NumLenRule>& numbers)
      : Encoder(steps.sides.size()),
        rule_(rule),
        sides_(std::move(steps.sides)),
        runs_(format, steps.runs, rule.lengths),
        numbers_(format, steps.numbers, numbers) {}

  void WriteHeader(BitWriter& out) const override {
    out.Bit(rule_.empty.has_value());
    if (rule_.empty) out.Varint(5, static_cast<uint32_t>(*rule_.empty));
    out.Bit(rule_.runs);
    if (rule_.runs) runs_.WriteHeader(out);
    numbers_.WriteHeader(out);
  }

 private:
  void WriteValue(BitWriter& out, size_t index) override {
    const Sides sides = sides_[index];
    if (sides == Sides::kInsideRun) return;
    // The flags in writing order are 1 for both sides, 01 for none, 000 for the first only and 001
    // for the second only.
    out.Bit(sides == Sides::kBoth);
    if (sides != Sides::kBoth) {
      out.Bit(sides == Sides::kNone);
      if (sides == Sides::kNone) {
        if (rule_.runs) runs_.WriteNext(out);
        return;
      }
      out.Bit(sides == Sides::kSecond);
    }
    for (int i = 0; i < (sides == Sides::kBoth ? 4 : 2); ++i) numbers_.WriteNext(out);
  }

  StreetRangeRule rule_;
  std::vector<Sides> sides_;
  NumLenEncoder runs_;
  NumLenEncoder numbers_;
};

}  // namespace

// Multiplies by the inverse power instead of dividing, as the two can differ in the last bit: 3 *
// 0.1 is 0.30000000000000004, but 3 / 10 is 0.3.
double AsDecoded(double value, int decimals) {
  return static_cast<double>(Scaled(value, decimals)) * PowerOfTen(-decimals);
}

std::unique_ptr<Encoder> MakeFloatEncoder(Format format, const std::vector<double>& values,
                                          const FloatRule& rule,
                                          const std::optional<NumLenRule>& numbers) {
  const int decimals = rule.decimals.value_or(0);
  // The base is rounded like the values, so the steps are whole: with 2 decimals, 1.75 against a
  // base of 1.5 gives 175 - 150 = 25.
  int64_t from = rule.delta ? 0 : Scaled(rule.base, decimals);
  Numbers steps;
  for (const double value : values) {
    const int64_t scaled = Scaled(value, decimals);
    // Two scaled values can lie further apart than 32 bits reach. FloatEncoder leaves
    // NumLenEncoder at its 32-bit width, where such a step wraps modulo 2^32.
    steps.push_back(scaled - from);
    if (rule.delta) from = scaled;
  }
  return std::make_unique<FloatEncoder>(format, steps, rule, numbers);
}

std::unique_ptr<Encoder> MakeNum2StreamEncoder(const Numbers& values, const Num2StreamRule& rule) {
  return std::make_unique<Num2StreamEncoder>(values, rule);
}

std::unique_ptr<Encoder> MakeStreetRangeEncoder(Format format,
                                                const std::vector<StreetRange>& values,
                                                const StreetRangeRule& rule,
                                                const std::optional<NumLenRule>& numbers) {
  return std::make_unique<StreetRangeEncoder>(format, RangeSteps(values, rule), rule, numbers);
}

}  // namespace kit
