/*
 * Matches a value against a pattern by cutting the pattern into segments and searching for their
 * literal texts from left to right. The escaping variant first rewrites value and pattern so that
 * the plain matcher can do the work.
 */
#include "query/condition/wildcard.h"

#include <algorithm>
#include <array>

namespace jvx {
namespace {

constexpr std::u16string_view kWildcards = u"*?";
constexpr std::u16string_view kEscapedStar = u"**";
constexpr char16_t kStarStandIn = u'_';

// A run of wildcards, and the text up to the next.
struct Segment {
  explicit Segment(std::u16string_view pattern) {
    const std::u16string_view run = pattern.substr(0, pattern.find_first_not_of(kWildcards));
    skipped = std::ranges::count(run, u'?');
    has_star = skipped < run.size();
    pattern.remove_prefix(run.size());
    literal = pattern.substr(0, pattern.find_first_of(kWildcards));
    rest = pattern.substr(literal.size());
  }

  size_t skipped;
  bool has_star;
  std::u16string_view literal;
  std::u16string_view rest;
};

}  // namespace

bool MatchWildcardPattern(std::u16string_view value, std::u16string_view pattern) {
  // One resume point is enough: the segment that resumes either fails for good or renews it.
  std::u16string_view resume_value;
  std::u16string_view resume_pattern;
  while (true) {
    const Segment segment(pattern);
    if (segment.literal.empty()) {
      // At the end of the pattern a star takes any remainder that has enough units for the
      // question marks; without one the lengths must agree.
      if (segment.has_star ? value.size() >= segment.skipped : value.size() == segment.skipped) {
        return true;
      }
      if (resume_pattern.empty()) return false;
      value = resume_value;
      pattern = resume_pattern;
      continue;
    }

    const size_t found = value.find(segment.literal, segment.skipped);
    if (found == value.npos || (!segment.has_star && found != segment.skipped)) return false;
    value.remove_prefix(found + segment.literal.size());
    // The saved pattern still starts with the star, so a retry looks for the same literal further
    // on. For *AB and ABxAB, the first AB leaves xAB, which does not fit the end; the retry finds
    // the second AB and matches.
    if (segment.has_star) {
      resume_value = value;
      resume_pattern = pattern;
    }
    pattern = segment.rest;
  }
}

bool MatchWildcardPatternEsc(std::u16string_view value, std::u16string_view pattern) {
  if (pattern.find(kEscapedStar) == pattern.npos) return MatchWildcardPattern(value, pattern);

  std::array<char16_t, kMaxConditionTextUnits> plain_value;
  if (value.size() > plain_value.size()) return false;
  std::ranges::replace_copy(value, plain_value.begin(), u'*', kStarStandIn);

  std::array<char16_t, kMaxConditionTextUnits> plain_pattern;
  size_t length = 0;
  while (!pattern.empty()) {
    // The limit applies to the rewritten pattern, in which an escaped star takes one unit. Pairs
    // are taken from the left, so *** is an escaped star and then a wildcard.
    if (length == plain_pattern.size()) return false;
    const bool escaped = pattern.starts_with(kEscapedStar);
    plain_pattern[length++] = escaped ? kStarStandIn : pattern.front();
    pattern.remove_prefix(escaped ? kEscapedStar.size() : 1);
  }
  return MatchWildcardPattern({plain_value.data(), value.size()}, {plain_pattern.data(), length});
}

}  // namespace jvx
