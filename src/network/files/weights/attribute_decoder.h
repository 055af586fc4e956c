#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "storage/codec/rule_ids.h"

namespace jvx {

class CCompStream;

// Decodes the values of one attribute of a "WEI2" block, and those of its partner.
class AttributeDecoder {
 public:
  static bool Supports(RuleKind kind);
  // Reads the rule and the tables from `stream`, which it borrows. Throws CNotSupportedException
  // for another kind.
  static std::unique_ptr<AttributeDecoder> Start(RuleKind kind, CCompStream& stream);

  virtual ~AttributeDecoder() = default;

  // Fills `values`. The coding of a pair or a point puts as many second numbers at `partners`; a
  // null point throws CNotSupportedException.
  virtual void Decode(std::span<uint32_t> values, uint32_t* partners) = 0;
};

}  // namespace jvx
