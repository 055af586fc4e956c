#pragma once

#include <cstdint>

#include "query/index/index.h"
#include "query/keys/index_encoder.h"

namespace jvx {

// Gives a value its one key.
class CSMFieldKeyCalcIm : public CSMFieldKeyCalcI {
 public:
  // Throws ErrorCode::kBadValue for an unknown encoder code.
  CSMFieldKeyCalcIm(uint32_t field, uint32_t encoder_code)
      : encoder_(MakeIndexEncoder(encoder_code)), field_(field) {}

  uint32_t GetInputField() const override { return field_; }
  Counted<CIndObjIDBrowserI> CalcKeysForValue(const CRDataType& value) override;

 protected:
  Counted<CSMLLIndexEncoderI> encoder_;

 private:
  uint32_t field_;
};

// Gives a text the keys of its words, of which the first 64 units count. Empty for any other value,
// and when no word has a key.
class CSMSepWordsKeyCalcImpl final : public CSMFieldKeyCalcIm {
 public:
  using CSMFieldKeyCalcIm::CSMFieldKeyCalcIm;

  Counted<CIndObjIDBrowserI> CalcKeysForValue(const CRDataType& value) override;
};

}  // namespace jvx
