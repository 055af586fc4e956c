#pragma once

#include <compare>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "base/text/format.h"

namespace jvx {

// A UTF-16 text whose copies share one buffer until one of them is written to. Copies may live on
// different threads; one object belongs to one thread at a time.
//
// Positions and counts are in characters (a surrogate pair is one), unless they say "units". A text
// argument may point into the string itself.
class CStString {
 public:
  static constexpr int32_t kNotFound = -1;

  CStString() = default;
  explicit CStString(std::u16string_view text) { AssignChars(text); }

  CStString& operator=(std::u16string_view text) {
    AssignChars(text);
    return *this;
  }
  CStString& operator+=(std::u16string_view text) {
    AppendChars(text);
    return *this;
  }

  std::u16string_view view() const { return block_ ? block_->text : std::u16string_view(u""); }
  operator std::u16string_view() const { return view(); }
  // Zero-terminated, and never null.
  const char16_t* GetString() const { return view().data(); }
  bool IsEmpty() const { return view().empty(); }
  int32_t GetLength() const;

  // Reuses the buffer when it is unshared and large enough.
  void AssignChars(std::u16string_view text);
  // Takes the first `count` characters. Throws CMemoryException when the text has fewer.
  void AssignCharsN(std::u16string_view text, int32_t count);
  void AppendChars(std::u16string_view text);
  CStString Concat(std::u16string_view text) const;

  template <typename... Args>
  void Format(std::u16string_view format, const Args&... args) {
    AssignChars(FormatText(format, args...));
  }

  // The first unit of a character; 0 outside the text.
  char16_t GetAt(int32_t index) const;
  // An empty `text` is never found.
  int32_t Find(std::u16string_view text, int32_t start = 0) const;
  int32_t FindChar(char16_t unit) const;
  // The first of ( ) + - * /
  int32_t FindOperator() const;

  // Negative arguments count as 0, and a range stops at the end of the text.
  CStString Left(int32_t count) const { return Mid(0, count); }
  CStString Right(int32_t count) const;
  CStString Mid(int32_t start, int32_t count) const;

  // Removes characters from the start. Returns the new length.
  int32_t Delete(int32_t count);
  // Returns the new length.
  int32_t InsertSpace(int32_t position);
  // Both return the number of replacements.
  int32_t ReplaceChar(char16_t old_unit, char16_t new_unit);
  int32_t Replace(std::u16string_view old_text, std::u16string_view new_text);

  // Under the thread's locale. The length may change.
  void MakeLower();
  void MakeUpper();

  // White space, as IsSpaceChar has it.
  void TrimLeft();
  void TrimRight();
  // Blanks only.
  void TrimLeftSpaces();
  void TrimRightSpaces();

  // Resizes the text and returns it for writing, which must end before the string is next used.
  std::span<char16_t> GetBufferSetLength(size_t units);

  friend bool operator==(const CStString& a, std::u16string_view b) { return a.view() == b; }
  friend bool operator==(const CStString& a, const CStString& b) { return a.view() == b.view(); }
  friend std::strong_ordering operator<=>(const CStString& a, const CStString& b) {
    return a.view() <=> b.view();
  }

 private:
  struct Block {
    std::u16string text;
    bool may_hold_pairs = false;  // while false, characters and units are the same thing
  };

  bool MayHoldPairs() const { return block_ && block_->may_hold_pairs; }
  bool OwnsBlock() const { return block_.use_count() == 1; }
  Block& MakeUnique();
  void Keep(std::u16string_view part);
  size_t UnitOffset(int32_t index) const;
  int32_t CharIndex(size_t unit_offset) const;

  std::shared_ptr<Block> block_;
};

}  // namespace jvx
