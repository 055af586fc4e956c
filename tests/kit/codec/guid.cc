/*
 * Formats an id as text in braces, with upper-case digits and leading zeros kept.
 */
#include "kit/codec/guid.h"

#include <cstdio>

namespace kit {

std::string GuidText(const Guid& guid) {
  const auto& d = guid.data4;
  // The text takes 38 characters and a terminating zero.
  char text[40];
  std::snprintf(text, sizeof text, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", guid.data1,
                guid.data2, guid.data3, d[0], d[1], d[2], d[3], d[4], d[5], d[6], d[7]);
  return text;
}

}  // namespace kit
