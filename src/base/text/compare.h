// Comparisons of texts. Those that order answer a negative number, zero or a positive number.

#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace jvx {

// By Unicode's full default case folding, whatever the thread's locale. These do not allocate.
int CompareNoCase(std::u16string_view a, std::u16string_view b);
inline bool EqualsNoCase(std::u16string_view a, std::u16string_view b) {
  return CompareNoCase(a, b) == 0;
}
// Of the first `count` characters.
int CompareNoCaseN(std::u16string_view a, std::u16string_view b, size_t count);

// The order of CompareNoCase, for maps and sorting.
struct LessNoCase {
  using is_transparent = void;
  bool operator()(std::u16string_view a, std::u16string_view b) const {
    return CompareNoCase(a, b) < 0;
  }
};

// Of two texts in the thread's code page.
int CompareNoCaseNarrow(std::string_view a, std::string_view b);

// -1, 0 or 1 by the collation of the thread's locale, in which accents count and case does not.
int CollateCompare(std::u16string_view a, std::u16string_view b);

// As the system compares file names.
bool PathsEqualNoCase(std::u16string_view a, std::u16string_view b);

}  // namespace jvx
