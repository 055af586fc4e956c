#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace kit {

struct Guid {
  uint32_t data1 = 0;
  uint16_t data2 = 0;
  uint16_t data3 = 0;
  std::array<uint8_t, 8> data4 = {};

  friend bool operator==(const Guid&, const Guid&) = default;
};

// Reads the 32 hexadecimal digits of the usual text form, with or without braces.
constexpr Guid ParseGuid(std::string_view text) {
  size_t at = 0;
  const auto digits = [&](int count) {
    uint32_t value = 0;
    while (count > 0) {
      const char c = text.at(at++);
      if (c == '{' || c == '-') continue;
      value = value * 16 + static_cast<uint32_t>(c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10);
      --count;
    }
    return value;
  };
  Guid guid = {digits(8), static_cast<uint16_t>(digits(4)), static_cast<uint16_t>(digits(4))};
  for (uint8_t& byte : guid.data4) byte = static_cast<uint8_t>(digits(2));
  return guid;
}

// In braces and upper case.
std::string GuidText(const Guid& guid);

// What a file stores where it has no id.
inline constexpr Guid kNoGuid = ParseGuid("FFFFFFFF-FFFF-FFFF-FFFF-FFFFFFFFFFFF");

}  // namespace kit
