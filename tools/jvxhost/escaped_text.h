// What the program prints of a text from outside it: a name, a path, a message of the library or
// the host that quotes them, a line of a feed, an argument. Each byte that is no UTF-8, each
// backslash and each control character shows as "\xFF", "\x5C" or "\x0A", so that the shell's
// $'...' gives the bytes back, each backslash shown begins such an escape, and no byte breaks the
// line or works on the terminal.

#pragma once

#include <unicode/umachine.h>

#include <string>
#include <string_view>

namespace jvxhost {

// C0, DEL and C1: a terminal may act on each.
bool IsControlCharacter(UChar32 character);

// The bytes as they are shown: "new\x0Aline".
std::string EscapedText(std::string_view bytes);
// The bytes with each control character as one blank, and each run of bytes that is no UTF-8 too.
std::string BlankedControls(std::string_view bytes);

// A text of the host by the bytes of its POSIX spelling (platform/path.h), where a byte of a file's
// name that is no UTF-8 is a lone surrogate and a backslash is U+F05C.
std::string EscapedText(std::u16string_view text);

}  // namespace jvxhost
