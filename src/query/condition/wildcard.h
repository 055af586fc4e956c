#pragma once

#include <cstddef>
#include <string_view>

namespace jvx {

// The longest text that a condition's string comparisons and patterns take.
inline constexpr size_t kMaxConditionTextUnits = 255;

// In a pattern, * stands for any run of units and ? for one; the rest must be equal. This is a
// forward scan, which misses some matches, and stored conditions may rely on that: only the last
// star that precedes a text is tried again, only when the end of the pattern does not fit, and only
// behind that text's previous occurrence. So *ABA does not match ABABA, nor *A?B AXAYB.
bool MatchWildcardPattern(std::u16string_view value, std::u16string_view pattern);

// The same, but ** stands for one star (or underscore). With it, overlong texts never match.
bool MatchWildcardPatternEsc(std::u16string_view value, std::u16string_view pattern);

}  // namespace jvx
