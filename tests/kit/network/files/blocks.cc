/*
 * Writes the headers of all sequences first, then numbers and bits in the order they were added,
 * each number through its own sequence's encoder.
 */
#include "kit/network/files/blocks.h"

namespace kit {

void Interleaver::Write(BitWriter& out) const {
  std::vector<NumLenEncoder> encoders;
  for (const Numbers& sequence : sequences_) {
    encoders.emplace_back(Format::k1, sequence, rule_).WriteHeader(out);
  }
  for (const int item : order_) {
    if (item < 0) {
      out.Bit(item == kSetBit);
    } else {
      encoders[item].WriteNext(out);
    }
  }
}

std::string InWords(BitWriter& out) {
  out.Align(4);
  return out.bytes();
}

}  // namespace kit
