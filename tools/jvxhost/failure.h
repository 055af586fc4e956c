// How the program words a failure: one line for standard error.

#pragma once

#include <exception>
#include <string>
#include <string_view>

#include "platform/com/com_error.h"

namespace jvxhost {

// The Windows paths in a text in their POSIX spelling, so that "(Z:\maps\a.jvx)." reads
// "(/maps/a.jvx).". A path ends at a blank, a quote, a bracket, a comma or a semicolon, and a full
// stop at its end is not part of it; only within `folder`, a Windows path, and at the start of a
// name may it hold blanks.
// The POSIX path is held in the platform's spelling of a name's bytes (platform/path.h).
std::u16string WithPosixPaths(std::u16string_view text, std::u16string_view folder);

// "cannot read the rows of /maps/a.jvx: The where clause is wrong. (0x80040207)", from what was
// being done, to what (the bytes of a POSIX path), and the error with its description, on one
// line: the subject and the description are shown as EscapedText shows them.
std::string FailureLine(std::string_view action, std::string_view subject, const ComError& error,
                        std::u16string_view folder);

// The same for whatever was thrown: "cannot load libjvx.so: what()" for an error that is not a
// ComError.
std::string FailureLine(std::string_view action, std::string_view subject,
                        const std::exception& error, std::u16string_view folder);

}  // namespace jvxhost
