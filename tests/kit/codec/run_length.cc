/*
 * Codes a sequence as runs: a value, then how many further records repeat it. Runs splits the
 * input into run values and repeat counts, and RunEncoder emits one of each when a run starts and
 * nothing for the records inside it. Its countdown lives between calls, so records must be written
 * in order. PairEncoder takes two numbers per record from such an encoder.
 */
#include "kit/codec/run_length.h"

#include <utility>

namespace kit {
namespace {

template <typename Value>
struct Runs {
  // A count leaves out the run's first record: {7, 7, 7, 4} gives values {7, 4} and repeats {2,
  // 0}. With `longest` at 2 the sevens split into two runs with repeats 1 and 0; at 0 or 1 nothing
  // is joined.
  Runs(const std::vector<Value>& all, uint32_t longest) {
    for (const Value& value : all) {
      if (!values.empty() && value == values.back() && repeats.back() + 1 < longest) {
        ++repeats.back();
      } else {
        values.push_back(value);
        repeats.push_back(0);
      }
    }
  }

  std::vector<Value> values;
  Numbers repeats;
};

class RunEncoder : public Encoder {
 public:
  // `repeats_` must stay declared before `lengths_`, which is built from the member because the
  // parameter has been moved from by then.
  RunEncoder(Format format, size_t size, BitWriter own_rule, Numbers repeats, const RunRule& rule,
             std::unique_ptr<Encoder> values)
      : Encoder(size),
        own_rule_(format == Format::k1 ? std::move(own_rule) : BitWriter()),
        repeats_(std::move(repeats)),
        lengths_(format, repeats_, rule.lengths),
        values_(std::move(values)) {}

  void WriteHeader(BitWriter& out) const override {
    out.Append(own_rule_);
    lengths_.WriteHeader(out);
    values_->WriteHeader(out);
  }

 private:
  void WriteValue(BitWriter& out, size_t) override {
    // At the start of a run the counter drops to -1, which the assignment below replaces.
    if (remaining_-- > 0) return;
    values_->WriteNext(out);
    lengths_.WriteNext(out);
    remaining_ = repeats_[run_++];
  }

  BitWriter own_rule_;
  Numbers repeats_;
  NumLenEncoder lengths_;
  std::unique_ptr<Encoder> values_;
  size_t run_ = 0;
  int64_t remaining_ = 0;
};

class PairEncoder : public Encoder {
 public:
  explicit PairEncoder(std::unique_ptr<Encoder> numbers)
      : Encoder(numbers->size() / 2), numbers_(std::move(numbers)) {}

  void WriteHeader(BitWriter& out) const override { numbers_->WriteHeader(out); }

 private:
  void WriteValue(BitWriter& out, size_t) override {
    numbers_->WriteNext(out);
    numbers_->WriteNext(out);
  }

  std::unique_ptr<Encoder> numbers_;
};

}  // namespace

std::unique_ptr<Encoder> MakeNumberRunEncoder(Format format, const Numbers& values,
                                              const std::optional<NumLenRule>& rule,
                                              const RunRule& runs, NumberWidth width) {
  const bool flag = runs.unused.has_value();
  const uint32_t number = runs.unused.value_or(0);
  BitWriter own_rule;
  WriteOptional(own_rule, runs.unused);
  own_rule.Bit(flag).Varint(5, number).Bit(flag).Varint(5, number);

  const Runs<int64_t> found(values, runs.longest);
  // The outer encoder counts all records, the inner one only the run values.
  return std::make_unique<RunEncoder>(
      format, values.size(), own_rule, found.repeats, runs,
      std::make_unique<NumLenEncoder>(format, found.values, rule, width));
}

std::unique_ptr<Encoder> MakeTextRunEncoder(Format format, TextCodec codec, const Texts& values,
                                            const TextRule& rule, const RunRule& runs) {
  const bool flag = runs.unused.has_value();
  const uint32_t number = runs.unused.value_or(0);
  BitWriter own_rule;
  own_rule.Bit(flag).Varint(5, number).Varint(5, DeclaredLength(values, rule));
  if (codec == TextCodec::kFrequentWord) own_rule.Varint(5, number);
  if (codec != TextCodec::kWord) own_rule.Bit(flag);

  const Runs<std::string> found(values, runs.longest);
  return std::make_unique<RunEncoder>(format, values.size(), own_rule, found.repeats, runs,
                                      MakeTextEncoder(format, codec, found.values, rule));
}

std::unique_ptr<Encoder> MakePairEncoder(Format format, const Numbers& values,
                                         const std::optional<NumLenRule>& rule,
                                         const RunRule& runs) {
  Require(values.size() % 2 == 0, "pairs need an even count of numbers");
  // Runs are sought in the flat sequence, so one can cross records: {5, 5, 5, 5} is two pairs but
  // one run.
  return std::make_unique<PairEncoder>(MakeNumberRunEncoder(format, values, rule, runs));
}

}  // namespace kit
