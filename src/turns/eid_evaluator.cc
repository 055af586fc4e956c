/*
 * Packs a turn's row and its three levels into one non-negative 32-bit id, and unpacks it again.
 * The constructor fixes the width of the level code, checks that the rows fit above it, and
 * tabulates the first codes for Decode. With a single level there is no code, and the id is the
 * row.
 */
#include "turns/eid_evaluator.h"

#include <algorithm>
#include <utility>

#include "base/exception.h"

namespace jvx {
namespace {

// The bit length of N^3, not of N^3 - 1: ids depend on it.
uint32_t CodeBitsFor(uint32_t level_count) {
  if (level_count <= 1) return 0;
  // For N = 3, 27 takes 5 bits. For N = 2, 8 takes 4 bits although the largest code is 7.
  uint32_t value = level_count * level_count * level_count;
  uint32_t bits = 0;
  for (; value >= 2; value >>= 1) ++bits;
  return value != 0 ? bits + 1 : bits;
}

}  // namespace

CEIDEvaluator::CEIDEvaluator(std::vector<uint32_t> row_counts)
    : level_count_(static_cast<uint32_t>(row_counts.size())),
      code_bits_(CodeBitsFor(level_count_)),
      row_counts_(std::move(row_counts)) {
  code_mask_ = (1u << code_bits_) - 1;
  const uint32_t n = level_count_;
  for (uint32_t level = 0; level < n; ++level) {
    const uint32_t rows = row_counts_[level];
    if (rows == 0) continue;
    // Rows beyond the bits above the level code could not be told apart.
    ThrowIMExceptionIfFalse(uint64_t{rows} <= uint64_t{1} << (31 - code_bits_));
    // The last row, with all three of its levels at this one.
    const uint32_t largest =
        n == 1 ? rows - 1 : (rows - 1) << code_bits_ | ((n + 1) * n + 1) * level;
    max_eid_ = std::max(max_eid_, static_cast<int32_t>(largest));
  }
  if (n >= 2) {
    code_count_ = std::min(code_mask_ + 1, kCachedCodes);
    for (uint32_t code = 0; code < code_count_; ++code) {
      codes_[code] = {code / n % n, code / (n * n) % n, code % n};
    }
  }
}

CEIDEvaluator::Levels CEIDEvaluator::LevelsOf(uint32_t code) const {
  if (code < code_count_) return codes_[code];
  const uint32_t n = level_count_;
  return {code / n % n, code / (n * n) % n, code % n};
}

int32_t CEIDEvaluator::Encode(const TurnRecord& turn) const {
  if (level_count_ == 1) return static_cast<int32_t>(turn.row);
  const uint32_t n = level_count_;
  // The middle part has the highest digit. With N = 3, via 2, to 1 and from 0 give 2 * 9 + 1 * 3 +
  // 0 = 21, and row 4 makes the id 4 << 5 | 21 = 149.
  const uint32_t code = (turn.via_level * n + turn.to_level) * n + turn.from_level;
  return static_cast<int32_t>(code | turn.row << code_bits_);
}

TurnRecord CEIDEvaluator::Decode(int32_t eid) const {
  if (level_count_ == 1) return {0, 0, 0, 0, static_cast<uint32_t>(eid)};
  const Levels levels = LevelsOf(static_cast<uint32_t>(eid) & code_mask_);
  const uint32_t data_level = std::max({levels.to, levels.via, levels.from});
  return {levels.to, levels.via, levels.from, data_level, static_cast<uint32_t>(eid >> code_bits_)};
}

bool CEIDEvaluator::IsValid(int32_t eid) const {
  if (eid < 0) return false;
  const TurnRecord turn = Decode(eid);
  if (turn.data_level >= level_count_) return false;
  if (turn.row >= row_counts_[turn.data_level]) return false;
  // This rejects codes of N^3 and above. With N = 2, id 8 decodes to row 0 with all levels 0,
  // which encodes to 0.
  return Encode(turn) == eid;
}

}  // namespace jvx
