#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "query/soundex/descriptor.h"

namespace jvx::St_Sndx {

// Computes the Soundex codes of texts in upper case. It keeps no state between texts.
class CSndxVLCalcEx {
 public:
  CSndxVLCalcEx();  // with CENSUS-32
  // `desc` must outlive the calculator, as those of the cache do.
  explicit CSndxVLCalcEx(const CSndxDesc& desc) : desc_(&desc) {}
  virtual ~CSndxVLCalcEx() = default;

  WidthCode GetWidthCode() const { return desc_->width_code; }

  // Fills `buffer` with the code, most significant bit first, cut or padded with zeros. Returns the
  // number of bytes that hold code bits; empty when a rule has no pattern for a character.
  virtual std::optional<size_t> Calc(std::u16string_view text, std::span<uint8_t> buffer) const;

  // The code as an index key: its first 16 bits for a 16-bit rule set, otherwise its first 32.
  std::optional<uint32_t> CalcKey(std::u16string_view text) const;

 private:
  const CSndxDesc* desc_;
};

// The same for any text, which it first upper-cases under the thread's locale and cuts to 1023
// units.
class CSndxVLCalc : public CSndxVLCalcEx {
 public:
  using CSndxVLCalcEx::CSndxVLCalcEx;

  std::optional<size_t> Calc(std::u16string_view text, std::span<uint8_t> buffer) const override;
};

}  // namespace jvx::St_Sndx
