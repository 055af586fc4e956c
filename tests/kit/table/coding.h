#pragma once

#include <cstdint>
#include <optional>

#include "kit/codec/guid.h"
#include "kit/codec/num_len.h"
#include "kit/codec/numbers.h"
#include "kit/codec/run_length.h"
#include "kit/codec/shapes.h"
#include "kit/codec/texts.h"

namespace kit {

enum class Codec {
  kDefault,  // kNumLen, kFloat, kWordRuns or kShape, as the field's type asks

  kNumLen,  // these two are 64 bits wide for a 64-bit field
  kNumLenRuns,
  kNum2Stream,   // format 1
  kPair,         // takes the next field into its group
  kStreetRange,  // takes the next three fields into its group
  kFloat,

  kSymbol,
  kWord,  // takes any bytes, so also numbers that no other codec can hold
  kFrequentWord,
  kSymbolRuns,
  kWordRuns,
  kFrequentWordRuns,
  kSeparatedSymbol,

  kShape,
  kSeparatedShape,
  kSeparatedShapeWithBoxes,
};

// How a group of fields is compressed. Each codec reads the rules that concern it.
struct Coding {
  Codec codec = Codec::kDefault;
  std::optional<NumLenRule> numbers = kBestRule;  // also inside floats, pairs and street ranges
  RunRule runs = {};
  Num2StreamRule num2stream = {};
  StreetRangeRule range = {};  // by default nulls, if there are any, are the empty value
  FloatRule real = {};
  TextRule text = {};  // by default the unit is that of the code page
  ShapeRule shape = {};

  // What the header says in place of the truth.
  std::optional<uint32_t> declared_kind = {};    // format 1
  std::optional<bool> declared_variable = {};    // format 1
  std::optional<Guid> declared_rule = {};        // format 2
  std::optional<uint32_t> declared_length = {};  // of a record, in bytes
};

}  // namespace kit
