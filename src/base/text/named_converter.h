#pragma once

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "base/text/conversion.h"

namespace jvx {

// Converts between UTF-16 and the encoding that an ICU converter name selects; until one is open,
// the code page of the calling thread. What cannot be converted becomes a substitution character.
// For one thread at a time, even where const.
class CStlocConv {
 public:
  CStlocConv();
  // An unknown name leaves the thread's code page in force.
  explicit CStlocConv(std::string_view name);
  CStlocConv(CStlocConv&&) noexcept;
  CStlocConv& operator=(CStlocConv&&) noexcept;
  ~CStlocConv();

  // False for an unknown name, and then no converter is open.
  bool Open(std::string_view name);
  // The same, but keeps a converter of that name; an empty name selects the thread's code page.
  bool SetEncoding(std::string_view name);
  // The name of the encoding in force.
  const std::string& name() const;

  // Does not allocate when the text fits.
  Conversion ToUChars(std::span<char16_t> target, std::string_view bytes) const;
  Conversion FromUChars(std::span<char> target, std::u16string_view text) const;
  std::u16string ToUChars(std::string_view bytes) const;
  // The text that `bytes` give up to its first zero unit, written into `target` with a
  // terminator behind it.
  std::u16string_view ToUCharsToTerminator(std::span<char16_t> target,
                                           std::string_view bytes) const;
  std::string FromUChars(std::u16string_view text) const;

  // The units that `bytes` give, without a terminator. Empty when the conversion fails.
  std::optional<size_t> CountUChars(std::string_view bytes) const;

 private:
  struct Encoding;
  const Encoding& encoding() const;

  std::unique_ptr<Encoding> encoding_;
};

// The converter of the thread's code page. Valid until the thread's locale changes.
const CStlocConv& GetThreadConverter();

// One byte in the thread's code page; the byte itself when the conversion fails.
char16_t NarrowCharToWide(char byte);

}  // namespace jvx
