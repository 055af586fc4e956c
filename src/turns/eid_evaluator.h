// The element ids of turns. The low bits hold the levels of a turn's last edge, middle part and
// first edge as three digits in base N (the level count), and the bits above them its row.

#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "network/turn/record.h"

namespace jvx {

class CEIDEvaluator {
 public:
  // From the turn rows of each level, of which there is at least one. Throws
  // ErrorCode::kCheckFailed for more rows than the ids can tell apart.
  explicit CEIDEvaluator(std::vector<uint32_t> row_counts);

  int32_t GetMaxEID() const { return max_eid_; }
  // Neither checks its argument. Decode gives the largest of the three levels as the data level.
  int32_t Encode(const TurnRecord& turn) const;
  TurnRecord Decode(int32_t eid) const;
  // Whether a turn of this network can have the id: its levels exist, its row does on the highest,
  // and it is the id of what it decodes to.
  bool IsValid(int32_t eid) const;

  uint32_t GetCodeBits() const { return code_bits_; }

 private:
  struct Levels {
    uint32_t to;
    uint32_t via;
    uint32_t from;
  };
  static constexpr uint32_t kCachedCodes = 125;

  Levels LevelsOf(uint32_t code) const;

  uint32_t level_count_;
  uint32_t code_bits_ = 0;
  uint32_t code_mask_ = 0;
  int32_t max_eid_ = 0;
  std::vector<uint32_t> row_counts_;
  std::array<Levels, kCachedCodes> codes_ = {};
  uint32_t code_count_ = 0;
};

}  // namespace jvx
