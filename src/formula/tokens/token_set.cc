/*
 * Walks the text once with a cursor that never moves back. A token is the stretch from its start
 * up to the cursor, so a pushed-back one is handed out again without a second scan.
 */
#include "formula/tokens/token_set.h"

#include "base/exception.h"
#include "base/text/tokens.h"

namespace jvx::QTknParser {
namespace {

bool IsDelimiter(char16_t unit) {
  return std::u16string_view(u"[]()'\",").find(unit) != std::u16string_view::npos;
}

}  // namespace

std::optional<std::u16string_view> CTokensSetIm::NextToken(TokenMode mode) {
  if (state_ != State::kPushedBack) {
    const auto separates = [mode](char16_t unit) {
      return mode == TokenMode::kOrdinary && IsSpaceChar(unit);
    };
    // Set before the end is found, so that PushBackToken throws after an empty answer.
    state_ = State::kNoToken;
    while (position_ < text_.size() && separates(text_[position_])) ++position_;
    if (position_ == text_.size()) return std::nullopt;

    // The first unit is always taken, so each scan moves on: a[b gives a, [ and b.
    token_start_ = position_++;
    if (!IsDelimiter(text_[token_start_])) {
      while (position_ < text_.size() && !IsDelimiter(text_[position_]) &&
             !separates(text_[position_])) {
        ++position_;
      }
    }
  }
  state_ = State::kRead;
  return std::u16string_view(text_).substr(token_start_, position_ - token_start_);
}

void CTokensSetIm::PushBackToken() {
  if (state_ != State::kRead) ThrowIMException(ErrorCode::kBadValue);
  state_ = State::kPushedBack;
}

}  // namespace jvx::QTknParser
