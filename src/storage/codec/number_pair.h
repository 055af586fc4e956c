#pragma once

#include <array>
#include <cstdint>

#include "storage/codec/run_length.h"

namespace jvx {

// Two run-length coded numbers for each record.
class NumberPairDecompressor {
 public:
  using Value = std::array<uint32_t, 2>;

  void Init(CCompStream& stream, RuleGeneration generation) { numbers_.Init(stream, generation); }
  [[gnu::always_inline]] Value Next(BitReader& bits) {
    return {numbers_.Next(bits), numbers_.Next(bits)};
  }
  void Skip(BitReader& bits) { Next(bits); }

 private:
  NumberRuns numbers_;
};

using CNPairDecompDispatcher = Dispatcher1<NumberPairDecompressor>;
using CNPairDecompDispatcher2 = Dispatcher2<NumberPairDecompressor>;

}  // namespace jvx
