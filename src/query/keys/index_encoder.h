#pragma once

#include <cstdint>
#include <optional>

#include "base/counted.h"
#include "values/value.h"

namespace jvx {

// Computes the key under which a format-1 index holds a value. It keeps no state.
class CSMLLIndexEncoderI {
 public:
  virtual ~CSMLLIndexEncoderI() = default;

  // Empty for a value that has no key: one of a kind that the encoder does not take, a null text,
  // or an empty postcode.
  virtual std::optional<uint64_t> Encode(const CRDataType& value) const = 0;
};

// `code` is the encoder code of an index description. Throws ErrorCode::kBadValue for an unknown
// one.
Counted<CSMLLIndexEncoderI> MakeIndexEncoder(uint32_t code);

}  // namespace jvx
