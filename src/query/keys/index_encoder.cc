/*
 * Maps the encoder code of a format-1 index to an object that turns one value into at most one
 * key. MakeIndexEncoder finds the class, by a switch for the single codes and by a table for those
 * with a shift and a limit. TextEncoder takes the text out of the value and leaves the key to
 * EncodeText, which each concrete class overrides; CIndexEncSimple also overrides Encode, to take
 * numbers before it falls back on text.
 */
#include "query/keys/index_encoder.h"

#include "base/exception.h"
#include "base/text/number_text.h"
#include "query/keys/key_functions.h"
#include "query/soundex/calculator.h"

namespace jvx {
namespace {

using Key = std::optional<uint64_t>;

class TextEncoder : public CSMLLIndexEncoderI {
 public:
  Key Encode(const CRDataType& value) const override {
    // A null string has no key, but an empty one goes on to EncodeText, which decides: CharCodeKey
    // makes 0 of it, PostcodeToKey gives none.
    const auto* string = value.AsIf<CRStringType>();
    return string && !string->IsNull() ? EncodeText(string->text()) : std::nullopt;
  }

 private:
  virtual Key EncodeText(std::u16string_view text) const = 0;
};

// The key is the number itself, extended with its sign.
class CIndexEncSimple : public TextEncoder {
 public:
  Key Encode(const CRDataType& value) const override {
    if (const auto* integer = value.AsIf<CRINT32Type>()) return integer->GetValue();
    // The integer constants of a query arrive in this form.
    if (const auto* fixed = value.AsIf<CRFixedPtType>(); fixed && fixed->GetDecimals() == 0) {
      // Without decimals the raw value is the number itself. A value with decimals falls through
      // to the text test and gets no key.
      return fixed->GetRawValue();
    }
    return TextEncoder::Encode(value);
  }

 private:
  Key EncodeText(std::u16string_view text) const override { return TextToInt32(text); }
};

class CIndexEncCharCode : public TextEncoder {
  // CharCodeKey stops at four characters, so passing the whole length means as many as fit.
  Key EncodeText(std::u16string_view text) const override { return CharCodeKey(text, text.size()); }
};

class CIndexEncShftLim : public TextEncoder {
 public:
  CIndexEncShftLim(uint32_t shift, uint32_t limit) : shift_(shift), limit_(limit) {}

 private:
  Key EncodeText(std::u16string_view text) const override {
    return ShiftLimitKey(text, shift_, limit_);
  }

  uint32_t shift_;
  uint32_t limit_;
};

class CIndexEncVarShftLim : public TextEncoder {
 public:
  explicit CIndexEncVarShftLim(uint32_t limit) : limit_(limit) {}

 private:
  Key EncodeText(std::u16string_view text) const override {
    return VariableShiftLimitKey(text, limit_);
  }

  uint32_t limit_;
};

class CIndexEncPostcode2Key : public TextEncoder {
  Key EncodeText(std::u16string_view text) const override { return PostcodeToKey(text); }
};

// The rule set decides whether the key has 16 or 32 bits.
class CIndexEncSnd : public TextEncoder {
 public:
  // The rule set must be one that the cache finds, for the result is dereferenced at once.
  explicit CIndexEncSnd(std::u16string_view rule_set)
      : calculator_(*St_Sndx::GetSndxDescCache().Find(rule_set)) {}

 private:
  Key EncodeText(std::u16string_view text) const override { return calculator_.CalcKey(text); }

  St_Sndx::CSndxVLCalc calculator_;
};

enum EncoderCode : uint32_t {
  kInteger = 0,
  kIntegerToo = 1,
  kCharCode = 2,
  kPostcode = 41,
  kSoundex16 = 44,
  kSoundex32 = 45,
};

struct ShiftLimitCode {
  uint32_t code;
  uint32_t shift;
  uint32_t limit;
};
// Stands in the shift column where the length of the text decides the shift. It can be 0 because
// no row has 0 as a fixed shift.
constexpr uint32_t kByLength = 0;
constexpr ShiftLimitCode kShiftLimitCodes[] = {
    {20, 1, 100000},        {21, 1, 10000},         {22, 2, 100000},         {23, 2, 25000},
    {24, 2, 10000},         {25, 3, 100000},        {26, 3, 25000},          {27, 3, 15000},
    {28, 4, 100000},        {29, 4, 25000},         {30, kByLength, 100000}, {31, kByLength, 50000},
    {32, kByLength, 25000}, {33, kByLength, 15000}, {34, kByLength, 10000},
};

}  // namespace

Counted<CSMLLIndexEncoderI> MakeIndexEncoder(uint32_t code) {
  switch (code) {
    case kInteger:
    case kIntegerToo:
      return MakeCounted<CIndexEncSimple>();
    case kCharCode:
      return MakeCounted<CIndexEncCharCode>();
    case kPostcode:
      return MakeCounted<CIndexEncPostcode2Key>();
    case kSoundex16:
      return MakeCounted<CIndexEncSnd>(u"CENSUS-EUR-16");
    case kSoundex32:
      return MakeCounted<CIndexEncSnd>(u"CENSUS-EUR-32");
  }
  for (const ShiftLimitCode& row : kShiftLimitCodes) {
    // Code 26 gives a shift of 3 and a limit of 25000. Code 33 has kByLength, so only its limit of
    // 15000 is passed on.
    if (row.code != code) continue;
    if (row.shift == kByLength) return MakeCounted<CIndexEncVarShftLim>(row.limit);
    return MakeCounted<CIndexEncShftLim>(row.shift, row.limit);
  }
  // Reached by a code that is in neither the switch nor the table, such as 40.
  ThrowIMException(ErrorCode::kBadValue);
}

}  // namespace jvx
