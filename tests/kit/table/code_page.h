#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kit {

// As files store them.
enum class CodePage : uint32_t {
  kWindows1252 = 1252 << 16,
  kUtf8 = 0x1FF,
  kUtf16Be = 0x2FF,
  kUtf16Le = 0x3FF,
  kUtf32Be = 0x4FF,
  kUtf32Le = 0x5FF,
};

constexpr CodePage WindowsCodePage(uint32_t number) { return static_cast<CodePage>(number << 16); }

// The bytes of a code unit: 1, 2 or 4.
uint32_t UnitSize(CodePage page);

// The bytes that stand for a UTF-8 text. Throws when the code page lacks a character.
std::string InCodePage(std::string_view text, CodePage page);

}  // namespace kit
