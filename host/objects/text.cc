/*
 * Converts between UTF-8 and UTF-16 with ICU, compares names without regard to case, and turns a
 * ComError into text. The failure functions build on each other: message, message with code, then
 * the same in UTF-8.
 */
#include "host/objects/text.h"

#include <unicode/unistr.h>

#include <array>
#include <cstdio>

#include "platform/com/error_info.h"
#include "platform/path.h"

namespace host {

std::u16string FromUtf8(std::string_view text) {
  const auto wide = icu::UnicodeString::fromUTF8({text.data(), static_cast<int32_t>(text.size())});
  return {wide.getBuffer(), static_cast<size_t>(wide.length())};
}

std::string ToUtf8(std::u16string_view text) {
  std::string narrow;
  AppendUtf8(narrow, text);
  return narrow;
}

void AppendUtf8(std::string& target, std::u16string_view text) {
  // The false says that the text need not end in a null. ICU reads the characters in place, and
  // the result is appended to what target already holds.
  icu::UnicodeString(false, text.data(), static_cast<int32_t>(text.size())).toUTF8String(target);
}

bool SameName(std::u16string_view a, std::u16string_view b) {
  return CaselessName(a) == CaselessName(b);
}

std::u16string FailureMessage(const ComError& error) {
  const std::u16string published = TakeErrorDescription();
  const std::u16string& message = error.description().empty() ? published : error.description();
  if (!message.empty()) return message;
  // Memory that ran out may have left no room for the error's description.
  return error.result() == E_OUTOFMEMORY ? u"out of memory" : u"The operation failed.";
}

std::u16string FailureText(const ComError& error) {
  // " (0x80040207)" takes 13 characters and the terminating null, so 16 are enough for any 32-bit
  // code.
  std::array<char, 16> code = {};
  std::snprintf(code.data(), code.size(), " (0x%08X)", static_cast<uint32_t>(error.result()));
  return FailureMessage(error) + FromUtf8(code.data());
}

std::string DescribeFailure(const ComError& error) { return ToUtf8(FailureText(error)); }

}  // namespace host
