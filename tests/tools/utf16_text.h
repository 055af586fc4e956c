// A description or feed written in UTF-16, as a host may find one.

#pragma once

#include <string>

namespace tools_test {

// The ASCII text in UTF-16, with a declaration that says so, and with its byte order mark unless
// XML knows the order by the declaration.
inline std::string AsUtf16(std::string text, bool little_endian = true, bool marked = true) {
  if (const size_t declared = text.find("UTF-8"); declared != text.npos) {
    text.replace(declared, 5, "UTF-16");
  }
  std::string utf16 = !marked ? "" : little_endian ? "\xFF\xFE" : "\xFE\xFF";
  for (const char ascii : text) {
    utf16 += little_endian ? std::string{ascii, '\0'} : std::string{'\0', ascii};
  }
  return utf16;
}

}  // namespace tools_test
