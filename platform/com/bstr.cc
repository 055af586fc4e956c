#include "platform/com/bstr.h"

#include <cstdlib>
#include <limits>
#include <new>
#include <string>

namespace {

// Lies directly before the first unit.
struct Header {
  uint32_t capacity_units;
  uint32_t byte_length;
};

constexpr size_t kMaxUnits = std::numeric_limits<int32_t>::max() / sizeof(char16_t);

Header* HeaderOf(BSTR text) { return reinterpret_cast<Header*>(text) - 1; }

void Fill(BSTR target, std::u16string_view text) {
  std::char_traits<char16_t>::move(target, text.data(), text.size());
  target[text.size()] = 0;
  HeaderOf(target)->byte_length = static_cast<uint32_t>(text.size() * sizeof(char16_t));
}

}  // namespace

BSTR SysAllocString(std::u16string_view text) {
  if (text.size() > kMaxUnits) return nullptr;
  void* memory = std::malloc(sizeof(Header) + (text.size() + 1) * sizeof(char16_t));
  if (!memory) return nullptr;
  auto* header = new (memory) Header{static_cast<uint32_t>(text.size()), 0};
  auto* units = reinterpret_cast<BSTR>(header + 1);
  Fill(units, text);
  return units;
}

bool SysReAllocString(BSTR* target, std::u16string_view text) {
  if (*target && text.size() <= HeaderOf(*target)->capacity_units) {
    Fill(*target, text);
    return true;
  }
  BSTR larger = SysAllocString(text);
  if (!larger) return false;
  SysFreeString(std::exchange(*target, larger));
  return true;
}

void SysFreeString(BSTR text) {
  if (text) std::free(HeaderOf(text));
}

uint32_t SysStringLen(const char16_t* bstr) {
  return bstr ? (reinterpret_cast<const Header*>(bstr) - 1)->byte_length / sizeof(char16_t) : 0;
}

Bstr::Bstr(std::u16string_view text) : text_(SysAllocString(text)) {
  if (!text_) throw std::bad_alloc();
}
