#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "query/soundex/descriptor.h"

namespace jvx::St_Sndx {

// Computes Soundex codes, whatever the case of the text. It keeps no state between texts.
class CSndxVLCalc {
 public:
  CSndxVLCalc();  // with CENSUS-32
  // `desc` must outlive the calculator, as those of the cache do.
  explicit CSndxVLCalc(const CSndxDesc& desc) : desc_(&desc) {}

  WidthCode GetWidthCode() const { return desc_->width_code; }

  // Fills `buffer` with the code, most significant bit first, cut or padded with zeros. Returns the
  // number of bytes that hold code bits; empty when a rule has no pattern for a character.
  std::optional<size_t> Calc(std::u16string_view text, std::span<uint8_t> buffer) const;

  // The code as an index key: its first 16 bits for a 16-bit rule set, otherwise its first 32.
  std::optional<uint32_t> CalcKey(std::u16string_view text) const;

 private:
  const CSndxDesc* desc_;
};

}  // namespace jvx::St_Sndx
