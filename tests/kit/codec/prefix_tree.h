#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "kit/codec/encoder.h"

namespace kit {

enum class TreeShape {
  kShortest,  // the fewest bits in all
  kChain,     // as deep as can be: each inner node has a leaf; at most 65 symbols
};

// A prefix code for the symbols 0, 1, 2... that have a count above zero.
class PrefixTree {
 public:
  explicit PrefixTree(std::span<const uint64_t> counts = {}, TreeShape = TreeShape::kShortest);

  // The symbol count and the symbol width, raw in format 1 and varints in format 2, then the body.
  void Write(BitWriter& out, Format format) const;

  void WriteSymbol(BitWriter& out, uint32_t symbol) const {
    const Code& code = codes_.at(symbol);
    out.Bits(code.bits, code.length);
  }

 private:
  struct Code {
    uint64_t bits = 0;
    int length = 0;
  };

  void AssignCodes();

  std::vector<uint32_t> leaves_;                // the symbol of each leaf
  std::vector<std::array<uint32_t, 2>> inner_;  // children; leaves count on from the inner nodes
  std::vector<Code> codes_;                     // by symbol
};

}  // namespace kit
