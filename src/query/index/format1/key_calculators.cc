/*
 * Both calculators pass a value through the encoder and hand the resulting keys to the caller in a
 * browser. A value that yields no key gives null, not an empty browser.
 */
#include "query/index/format1/key_calculators.h"

#include <optional>
#include <string_view>

#include "base/text/tokens.h"
#include "values/holders.h"

namespace jvx {

Counted<CIndObjIDBrowserI> CSMFieldKeyCalcIm::CalcKeysForValue(const CRDataType& value) {
  const std::optional<uint64_t> key = encoder_->Encode(value);
  if (!key) return nullptr;
  return MakeCounted<CIndObjIDBrowserImpl>(*key);
}

Counted<CIndObjIDBrowserI> CSMSepWordsKeyCalcImpl::CalcKeysForValue(const CRDataType& value) {
  constexpr std::u16string_view kDelimiters = u" -.,";
  const auto* text = value.AsIf<CRStringType>();
  if (!text) return nullptr;

  const auto keys = MakeCounted<CIndObjIDBrowserImpl>();
  std::u16string_view rest = text->text();
  CChar64TypeImpl holder;
  while (const std::optional<std::u16string_view> word = TokenizeNext(rest, kDelimiters)) {
    holder.SetText(*word);
    if (const std::optional<uint64_t> key = encoder_->Encode(holder)) keys->AddKey(*key);
  }
  // Going back to the first key lets IsEnd tell whether any word was encoded, and the caller
  // starts at the front.
  keys->Reset();
  if (keys->IsEnd()) return nullptr;
  return keys;
}

}  // namespace jvx
