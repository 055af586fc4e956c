#pragma once

#include <cstdint>
#include <vector>

#include "network/weight_description.h"
#include "storage/codec/rule_ids.h"

namespace jvx {

class CCompStream;

// The versions of a "WEI2" file.
enum class WeightsLayout : uint32_t {
  kInterleaved = 0x10000,  // a block holds all values of one edge, then those of the next
  kSectioned = 0x1000000,  // it has a section for each coded attribute
};

// One weight of a "WEI2" file. Its value is the stored number times `scale`, plus `offset`.
struct WeightAttribute {
  WeightDescription description = {};
  RuleKind kind = RuleKind::kNumLen;
  double scale = 1;
  double offset = 0;
  bool is_partner = false;  // it has no coding of its own: the attribute before fills both
  int32_t index_count = 0;  // when not 0, one code stands for two numbers below it
};

// The attributes of a "WEI2" file. Immutable.
struct CWeightsAttrIm {
  static constexpr uint32_t kBlockId = 0;
  static constexpr uint32_t kDirection = 1;
  static constexpr uint32_t kFirstDescribed = 2;

  // Reads the records of the header. Throws CNotSupportedException for a name that does not
  // convert, and CArchiveException unless exactly the codings of two values have a partner.
  CWeightsAttrIm(CCompStream& stream, uint32_t record_count, WeightsLayout layout);

  WeightsLayout layout;
  std::vector<WeightAttribute> list;
};

}  // namespace jvx
