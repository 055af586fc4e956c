/*
 * Implements the lookups of a profile section on top of Find and the optional decoder.
 */
#include "network/description/profile_section.h"

#include <utility>

#include "base/exception.h"
#include "base/text/number_text.h"

namespace jvx {
namespace {

// Makes a missing key and a refused path fail in the same way.
std::u16string Required(std::optional<std::u16string> value) {
  ThrowExceptionIfFalse(value.has_value());
  return std::move(*value);
}

}  // namespace

std::u16string LevelSectionName(uint32_t level) { return u"Level" + IntegerToText(level + 1); }

std::u16string DescriptionSection::Require(std::u16string_view key) const {
  return Required(Find(key));
}

std::optional<std::u16string> DescriptionSection::FindPath(std::u16string_view key) const {
  const std::optional<std::u16string> name = Find(key);
  // The decoder is asked only if there is a name; without a decoder the name itself is the path.
  return name && decoder_ ? decoder_->Decode(*name) : name;
}

std::u16string DescriptionSection::RequirePath(std::u16string_view key) const {
  return Required(FindPath(key));
}

bool DescriptionSection::IsOn(std::u16string_view key) const {
  // Another number, such as 2, leaves the switch off.
  return TextToInt32(Find(key).value_or(u"")) == 1;
}

}  // namespace jvx
