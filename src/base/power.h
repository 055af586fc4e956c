#pragma once

#include <cstdint>

namespace jvx {

// By repeated squaring, so std::pow may differ in the last bit.
constexpr double RaiseToIntPower(double base, int32_t exponent) {
  const auto bits = static_cast<uint32_t>(exponent);
  double power = 1;
  for (uint32_t rest = exponent < 0 ? 0 - bits : bits; rest != 0;) {
    if (rest & 1) power *= base;
    rest >>= 1;
    if (rest != 0) base *= base;
  }
  return exponent < 0 ? 1 / power : power;
}

}  // namespace jvx
