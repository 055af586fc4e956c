/*
 * Builds the one line that reports a failure: the action as given, the escaped subject, a colon
 * and the escaped description. An error passed as a std::exception is first tested for being a
 * ComError, and only then do its Windows paths get rewritten by WithPosixPaths. That rewriting
 * comes before the escaping, because escaping turns each backslash into "\x5C" and no path would
 * be recognised afterwards.
 */
#include "tools/jvxhost/failure.h"

#include <algorithm>
#include <new>
#include <optional>

#include "host/objects/text.h"
#include "platform/path.h"
#include "tools/jvxhost/escaped_text.h"

namespace jvxhost {
namespace {

constexpr std::u16string_view kPathEnds = u" \t\r\n\"'()[]<>{},;";

bool IsWordCharacter(char16_t c) {
  return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

// A drive that is not the end of a word.
bool StartsPath(std::u16string_view text, size_t at) {
  // The "Z:" in "XZ:\a" belongs to a longer word and starts no path.
  if (at > 0 && IsWordCharacter(text[at - 1])) return false;
  return at + 3 <= text.size() && (text[at] == u'Z' || text[at] == u'z') && text[at + 1] == u':' &&
         (text[at + 2] == u'\\' || text[at + 2] == u'/');
}

bool IsSeparator(char16_t c) { return c == u'\\' || c == u'/'; }

}  // namespace

std::u16string WithPosixPaths(std::u16string_view text, std::u16string_view folder) {
  std::u16string result;
  size_t at = 0;
  while (at < text.size()) {
    if (!StartsPath(text, at)) {
      result += text[at++];
      continue;
    }
    // The search for the end starts behind the folder, so with the folder "Z:\my maps" the blank
    // in "Z:\my maps\a.jvx" does not cut the path.
    size_t end = text.substr(at).starts_with(folder) ? at + folder.size() : at;
    end = std::min(text.find_first_of(kPathEnds, end), text.size());
    // A name may begin with blanks: no path ends at a separator before a blank.
    while (end < text.size() && text[end] == u' ' && IsSeparator(text[end - 1])) {
      end = std::min(text.find_first_of(kPathEnds, text.find_first_not_of(u' ', end)), text.size());
    }
    while (end > at && text[end - 1] == u'.') --end;
    const std::u16string_view path = text.substr(at, end - at);
    if (const std::optional<std::string> posix = ToPosixPath(path)) {
      // In the platform's spelling of its bytes, which the line shows as they are.
      result += ToWindowsName(*posix);
    } else {
      result += path;
    }
    // Full stops taken off the end are copied as plain text by the next rounds. The separator
    // after the drive stops that trimming, so each round moves forward.
    at = end;
  }
  return result;
}

std::string FailureLine(std::string_view action, std::string_view subject, const ComError& error,
                        std::u16string_view folder) {
  return std::string(action) + " " + EscapedText(subject) + ": " +
         EscapedText(WithPosixPaths(host::FailureText(error), folder));
}

std::string FailureLine(std::string_view action, std::string_view subject,
                        const std::exception& error, std::u16string_view folder) {
  if (const auto* com_error = dynamic_cast<const ComError*>(&error)) {
    return FailureLine(action, subject, *com_error, folder);
  }
  // The text of what() for bad_alloc differs between standard libraries, so fixed words stand in
  // for it.
  const bool out_of_memory = dynamic_cast<const std::bad_alloc*>(&error) != nullptr;
  return std::string(action) + " " + EscapedText(subject) + ": " +
         (out_of_memory ? "out of memory" : EscapedText(std::string_view(error.what())));
}

}  // namespace jvxhost
