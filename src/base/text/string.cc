/*
 * Edits a UTF-16 text in a block that copies share. No write touches a block that another string
 * holds: AssignChars replaces it, and edits in place go through MakeUnique first. Positions pass
 * through UnitOffset and CharIndex, which scan from the start only when the block's flag says that
 * surrogates may occur. The flag may be true without need but must not be false over a surrogate,
 * so whatever can add one updates it.
 */
#include "base/text/string.h"

#include <algorithm>

#include "base/exception.h"
#include "base/text/case_mapping.h"
#include "base/text/tokens.h"
#include "base/utf16.h"

namespace jvx {
namespace {

bool HasSurrogate(std::u16string_view text) {
  return std::any_of(text.begin(), text.end(), IsSurrogate);
}

}  // namespace

int32_t CStString::GetLength() const { return CharIndex(view().size()); }

void CStString::AssignChars(std::u16string_view text) {
  if (OwnsBlock()) {
    // Scanned first, because `text` may be a view of this same buffer, which the assignment
    // overwrites.
    block_->may_hold_pairs = HasSurrogate(text);
    block_->text.assign(text);
  } else if (text.empty()) {
    block_.reset();
  } else {
    // The new block is complete before the old one is let go, so `text` may point into the old
    // one.
    block_ = std::make_shared<Block>(Block{std::u16string(text), HasSurrogate(text)});
  }
}

void CStString::AssignCharsN(std::u16string_view text, int32_t count) {
  text = CutToCodePoints(text, count);
  // A negative count turns into a huge size_t and cuts nothing, so its sign is tested here. Five
  // characters asked of a text of three compare 3 with 5 and throw before the string changes.
  ThrowMemoryExceptionIfFalse(count >= 0 && CodePointLength(text) == static_cast<size_t>(count));
  AssignChars(text);
}

void CStString::AppendChars(std::u16string_view text) {
  if (text.empty()) return;
  // `text` may lie in a shared block, whose other holders could let go of it at any time.
  const std::shared_ptr<Block> shared = OwnsBlock() ? nullptr : block_;
  Block& block = MakeUnique();
  block.may_hold_pairs |= HasSurrogate(text);
  block.text.append(text);
}

CStString CStString::Concat(std::u16string_view text) const {
  CStString result = *this;
  result.AppendChars(text);
  return result;
}

char16_t CStString::GetAt(int32_t index) const {
  // An index past the end stops at the terminator, which gives the 0.
  return index < 0 ? 0 : GetString()[UnitOffset(index)];
}

int32_t CStString::Find(std::u16string_view text, int32_t start) const {
  if (text.empty()) return kNotFound;
  const std::u16string_view own = view();
  size_t found = own.find(text, UnitOffset(start));
  // The second half of a pair starts no character.
  while (found != own.npos && found > 0 && CharUnitsAt(own, found - 1) == 2) {
    // In the units D83D DE00 DE00, a search for DE00 hits unit 1, inside the pair, and goes on to
    // unit 2, which is character 1.
    found = own.find(text, found + 1);
  }
  return found == own.npos ? kNotFound : CharIndex(found);
}

int32_t CStString::FindChar(char16_t unit) const { return Find({&unit, 1}); }

int32_t CStString::FindOperator() const {
  const size_t found = view().find_first_of(u"()+-*/");
  return found == std::u16string_view::npos ? kNotFound : CharIndex(found);
}

CStString CStString::Right(int32_t count) const {
  // A count above the length makes the start negative, which UnitOffset takes as 0.
  return count < 1 ? CStString() : Mid(GetLength() - count, count);
}

CStString CStString::Mid(int32_t start, int32_t count) const {
  if (count < 1) return {};
  const std::u16string_view rest = view().substr(UnitOffset(start));
  // Shares the block, so a range that covers the whole text costs no new buffer; Keep gives a
  // shorter one its own.
  CStString result = *this;
  result.Keep(MayHoldPairs() ? CutToCodePoints(rest, count) : rest.substr(0, count));
  return result;
}

int32_t CStString::Delete(int32_t count) {
  Keep(view().substr(UnitOffset(count)));
  return GetLength();
}

int32_t CStString::InsertSpace(int32_t position) {
  const size_t offset = UnitOffset(position);
  MakeUnique().text.insert(offset, 1, u' ');
  return GetLength();
}

int32_t CStString::ReplaceChar(char16_t old_unit, char16_t new_unit) {
  // Leaves before MakeUnique, so that a shared block is not copied for nothing.
  if (old_unit == new_unit || view().find(old_unit) == std::u16string_view::npos) return 0;
  Block& block = MakeUnique();
  block.may_hold_pairs |= IsSurrogate(new_unit);
  int32_t count = 0;
  for (size_t i = 0; i < block.text.size();) {
    const size_t units = CharUnitsAt(block.text, i);
    if (block.text[i] == old_unit) {
      block.text[i] = new_unit;
      ++count;
    }
    i += units;
  }
  return count;
}

int32_t CStString::Replace(std::u16string_view old_text, std::u16string_view new_text) {
  if (old_text.empty()) return 0;
  std::u16string_view rest = view();
  std::u16string result;
  int32_t count = 0;
  for (size_t found; (found = rest.find(old_text)) != rest.npos; ++count) {
    result.append(rest.substr(0, found)).append(new_text);
    // Goes on behind the match, so inserted text is not searched: "aa" to "b" turns "aaa" into
    // "ba", one replacement.
    rest.remove_prefix(found + old_text.size());
  }
  if (count > 0) AssignChars(result.append(rest));
  return count;
}

void CStString::MakeLower() { AssignChars(ToLower(view())); }
void CStString::MakeUpper() { AssignChars(ToUpper(view())); }

void CStString::TrimLeft() { Keep(jvx::TrimLeft(view())); }
void CStString::TrimRight() { Keep(jvx::TrimRight(view())); }
void CStString::TrimLeftSpaces() { Keep(jvx::TrimLeftSpaces(view())); }
void CStString::TrimRightSpaces() { Keep(jvx::TrimRightSpaces(view())); }

std::span<char16_t> CStString::GetBufferSetLength(size_t units) {
  Block& block = MakeUnique();
  block.text.resize(units);
  // The caller writes after this returns, so surrogates have to be assumed.
  block.may_hold_pairs = true;
  return block.text;
}

CStString::Block& CStString::MakeUnique() {
  if (!OwnsBlock()) block_ = block_ ? std::make_shared<Block>(*block_) : std::make_shared<Block>();
  return *block_;
}

// Cuts the text down to a part of itself, and goes on sharing when that is all of it.
void CStString::Keep(std::u16string_view part) {
  // `part` lies within the current text, so equal sizes mean the same text.
  if (part.size() != view().size()) AssignChars(part);
}

// Stops at both ends of the text.
size_t CStString::UnitOffset(int32_t index) const {
  const size_t count = std::max(index, 0);
  return MayHoldPairs() ? UnitsForCodePoints(view(), count) : std::min(count, view().size());
}

int32_t CStString::CharIndex(size_t unit_offset) const {
  return static_cast<int32_t>(MayHoldPairs() ? CodePointLength(view().substr(0, unit_offset))
                                             : unit_offset);
}

}  // namespace jvx
