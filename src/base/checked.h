// Arithmetic and conversions for numbers that come from a file or a host, and so cannot be trusted.

#pragma once

#include <cmath>
#include <concepts>
#include <limits>
#include <optional>
#include <utility>

#include "base/exception.h"

namespace jvx {

// These three throw CArchiveException when the exact result does not fit a T.
template <std::integral T>
T CheckedAdd(std::integral auto a, std::integral auto b) {
  T sum;
  ThrowArchiveBadIndexIfFalse(!__builtin_add_overflow(a, b, &sum));
  return sum;
}

template <std::integral T>
T CheckedMultiply(std::integral auto a, std::integral auto b) {
  T product;
  ThrowArchiveBadIndexIfFalse(!__builtin_mul_overflow(a, b, &product));
  return product;
}

template <std::integral T>
T CheckedNarrow(std::integral auto value) {
  ThrowArchiveBadIndexIfFalse(std::in_range<T>(value));
  return static_cast<T>(value);
}

// Drops the fraction. Empty for NaN and for a value outside the range of T.
template <std::integral T>
std::optional<T> TruncateToInteger(double value) {
  // Both bounds are zero or a power of two, and so exact even for 64 bits.
  constexpr auto kLowest = static_cast<double>(std::numeric_limits<T>::min());
  constexpr double kPastHighest =
      2.0 * static_cast<double>(T{1} << (std::numeric_limits<T>::digits - 1));
  if ((value >= kLowest || value > kLowest - 1) && value < kPastHighest) {
    return static_cast<T>(value);
  }
  return std::nullopt;
}

// Drops the fraction and stops at the ends of T's range. NaN gives 0.
template <std::integral T>
T SaturateToInteger(double value) {
  if (const std::optional<T> exact = TruncateToInteger<T>(value)) return *exact;
  if (std::isnan(value)) return 0;
  return value < 0 ? std::numeric_limits<T>::min() : std::numeric_limits<T>::max();
}

}  // namespace jvx
