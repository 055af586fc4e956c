#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "storage/key_decoder.h"

namespace jvx {

inline constexpr std::u16string_view kGeneralSection = u"General";

// "Level1" for level 0, and so on.
std::u16string LevelSectionName(uint32_t level);

// One section of a profile description. An empty value counts as missing, and whatever is required
// but cannot be had throws the plain CException.
class DescriptionSection {
 public:
  // `decoder` may be null, and must outlive the section.
  DescriptionSection(std::u16string_view path, std::u16string_view section,
                     const CKeyDecoderI* decoder)
      : keys_(path, section), decoder_(decoder) {}

  std::optional<std::u16string> Find(std::u16string_view key) const { return keys_.Decode(key); }
  std::u16string Require(std::u16string_view key) const;

  // The path that the value stands for. Empty too when the decoder refuses it.
  std::optional<std::u16string> FindPath(std::u16string_view key) const;
  std::u16string RequirePath(std::u16string_view key) const;

  // Whether the value starts with the number 1.
  bool IsOn(std::u16string_view key) const;

 private:
  CIniKeyReader keys_;
  const CKeyDecoderI* decoder_;
};

}  // namespace jvx
