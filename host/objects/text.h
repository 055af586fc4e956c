// People read and write UTF-8. Ill-formed characters become U+FFFD.

#pragma once

#include <string>
#include <string_view>

#include "platform/com/com_error.h"

namespace host {

std::u16string FromUtf8(std::string_view text);
std::string ToUtf8(std::u16string_view text);
void AppendUtf8(std::string& target, std::u16string_view text);

// As the host compares the names of fields, properties and classes.
bool SameName(std::u16string_view a, std::u16string_view b);

// "The message.", from the error itself or else the thread's error information.
std::u16string FailureMessage(const ComError& error);
// The same with the code: "The message. (0x80040207)".
std::u16string FailureText(const ComError& error);
// The same in UTF-8.
std::string DescribeFailure(const ComError& error);

}  // namespace host
