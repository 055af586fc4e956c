// Automation's counted texts.

#pragma once

#include <cstdint>
#include <string_view>
#include <utility>

// A text that changes owner across an interface. Null counts as empty.
using BSTR = char16_t*;
// A zero-terminated text that is only lent to a call: a BSTR, a literal, a c_str(). May be null.
using LPCOLESTR = const char16_t*;

constexpr std::u16string_view TextOf(LPCOLESTR text) { return text ? text : u""; }

// Null when memory runs out.
BSTR SysAllocString(std::u16string_view text);
// Replaces `*target`, within its memory when the text fits. False, with `*target` unchanged, when
// memory runs out.
bool SysReAllocString(BSTR* target, std::u16string_view text);
void SysFreeString(BSTR text);
uint32_t SysStringLen(const char16_t* bstr);

// Owns a BSTR. Throws std::bad_alloc.
class Bstr {
 public:
  Bstr() = default;
  explicit Bstr(std::u16string_view text);
  Bstr(Bstr&& other) noexcept : text_(other.Detach()) {}
  Bstr& operator=(Bstr&& other) noexcept {
    std::swap(text_, other.text_);
    return *this;
  }
  ~Bstr() { SysFreeString(text_); }

  BSTR get() const { return text_; }
  std::u16string_view view() const { return {text_, SysStringLen(text_)}; }

  [[nodiscard]] BSTR Detach() { return std::exchange(text_, nullptr); }
  // Frees what is held, and serves as a call's out argument.
  BSTR* Put() {
    SysFreeString(Detach());
    return &text_;
  }

 private:
  BSTR text_ = nullptr;
};
