// The ways in which comparisons read their two sides. In each, ReadConstant takes the text of the
// condition and Read a record's value; an empty answer means that it does not read.

#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "values/value.h"

namespace jvx {

// Texts are trimmed and upper-cased. One that was read is valid until the next read.
class TextOperand {
 public:
  using Constant = std::u16string;

  static std::optional<Constant> ReadConstant(std::u16string_view text);

 protected:
  std::u16string_view Normalize(std::u16string_view text);

 private:
  std::vector<char16_t> buffer_;
};

// Only strings, and none longer than kMaxConditionTextUnits.
class StringOperand : public TextOperand {
 public:
  std::optional<std::u16string_view> Read(const CRDataType& value);
};

// Any value that has a text form.
class ValueTextOperand : public TextOperand {
 public:
  std::optional<std::u16string_view> Read(const CRDataType& value);
};

// A null is 0.
struct NumberOperand {
  using Constant = double;

  static std::optional<double> ReadConstant(std::u16string_view text);
  static std::optional<double> Read(const CRDataType& value);
};

// A null is the first day of year 0.
struct DateOperand {
  using Constant = std::tuple<int32_t, uint32_t, uint32_t>;  // year, month and day

  static std::optional<Constant> ReadConstant(std::u16string_view text);
  static std::optional<Constant> Read(const CRDataType& value);
};

}  // namespace jvx
