#pragma once

#include <concepts>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "kit/codec/geometry.h"

namespace kit {

struct Null {
  friend bool operator==(Null, Null) = default;
};
inline constexpr Null kNull;

// Months and days count from 1.
struct Date {
  int year = 0;
  int month = 0;
  int day = 0;

  friend bool operator==(const Date&, const Date&) = default;
};

// One cell of a table. Texts are UTF-8.
class Value {
 public:
  Value(Null = {}) {}
  template <std::integral Integer>
  Value(Integer integer) : value_(static_cast<int64_t>(integer)) {}
  Value(double real) : value_(real) {}
  Value(const char* text) : value_(std::string(text)) {}
  Value(std::string text) : value_(std::move(text)) {}
  Value(Date date) : value_(date) {}
  Value(Point point) : value_(Line({point})) {}
  Value(Shape shape) : value_(std::move(shape)) {}

  bool is_null() const { return std::holds_alternative<Null>(value_); }

  // Null unless the value is an int64_t, double, std::string, Date or Shape, as asked.
  template <typename T>
  const T* As() const {
    return std::get_if<T>(&value_);
  }

  friend bool operator==(const Value&, const Value&) = default;

 private:
  std::variant<Null, int64_t, double, std::string, Date, Shape> value_;
};

using Row = std::vector<Value>;

}  // namespace kit
