#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace jvx::QTknParser {

enum class TokenMode {
  kOrdinary,  // white space separates tokens
  kRaw,       // white space belongs to the token, as in a quoted name
};

// Cuts a projection text into tokens. Each of [ ] ( ) ' " and the comma is a token of its own; the
// runs between them are words.
class CTokensSetIm {
 public:
  explicit CTokensSetIm(std::u16string_view text) : text_(text) {}

  // Empty at the end of the text. A token is valid as long as this object.
  std::optional<std::u16string_view> NextToken(TokenMode mode = TokenMode::kOrdinary);

  // Makes the next NextToken repeat the last token, whatever its mode. Throws
  // ErrorCode::kBadValue when there is no last token or it is already pushed back.
  void PushBackToken();

 private:
  enum class State { kNoToken, kRead, kPushedBack };

  std::u16string text_;
  size_t token_start_ = 0;
  size_t position_ = 0;
  State state_ = State::kNoToken;
};

}  // namespace jvx::QTknParser
