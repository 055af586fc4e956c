// The logical browsers over plain ascending numbers: positions in a block, or bare block ids.

#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <utility>

#include "base/counted.h"
#include "storage/browser/browser.h"

namespace jvx {

// Stands for an exhausted browser. No block or position has this number, and all are below it.
inline constexpr uint32_t kExhausted = 0xFFFFFFFF;

enum class LogOp : uint8_t { kAnd, kOr, kDif };

// Keeps one result ready, so that IsEnd is exact.
template <typename Browser, LogOp kOp>
class NumberMerge : public Browser {
 public:
  NumberMerge(Counted<Browser> left, Counted<Browser> right)
      : left_{std::move(left)}, right_{std::move(right)} {}

  // Loads the first number of both sides before the first merge step. Until then the numbers are
  // all kExhausted, which makes IsEnd true.
  void Reset() override {
    for (Side* side : {&left_, &right_}) {
      side->browser->Reset();
      side->Take();
    }
    result_ = MergeStep();
  }
  std::optional<uint32_t> Next() override {
    if (IsEnd()) return std::nullopt;
    return std::exchange(result_, MergeStep());
  }
  bool IsEnd() override { return result_ == kExhausted; }

 private:
  struct Side {
    uint32_t Take() { return std::exchange(current, browser->Next().value_or(kExhausted)); }

    Counted<Browser> browser;
    uint32_t current = kExhausted;
  };

  // With 1, 4 on the left and 4, 6 on the right, kAnd gives 4, kOr gives 1, 4, 6 and kDif gives 1.
  uint32_t MergeStep() {
    for (;;) {
      const uint32_t a = left_.current;
      const uint32_t b = right_.current;
      // Reaches kExhausted when no result can follow: for kAnd once either side has run out, for
      // kOr once both have, for kDif once the left has.
      const uint32_t deciding = kOp == LogOp::kAnd  ? std::max(a, b)
                                : kOp == LogOp::kOr ? std::min(a, b)
                                                    : a;
      if (deciding == kExhausted) return kExhausted;
      // Equal numbers advance both sides, so a shared number is seen once. The tests use the
      // copies `a` and `b`, which Take does not change.
      if (a <= b) left_.Take();
      if (b <= a) right_.Take();
      if (kOp == LogOp::kOr || (kOp == LogOp::kAnd ? a == b : a < b)) return std::min(a, b);
    }
  }

  Side left_;
  Side right_;
  uint32_t result_ = kExhausted;
};

using CObjInBlockBrowserAND = NumberMerge<CObjInBlockBrowserI, LogOp::kAnd>;
using CObjInBlockBrowserOR = NumberMerge<CObjInBlockBrowserI, LogOp::kOr>;
using CObjInBlockBrowserDIF = NumberMerge<CObjInBlockBrowserI, LogOp::kDif>;
using CBlockIDBrowserOR = NumberMerge<CBlockIDBrowserI, LogOp::kOr>;

// The positions of a block that another browser does not give.
class CObjInBlockBrowserNOT : public CObjInBlockBrowserI {
 public:
  CObjInBlockBrowserNOT(Counted<CObjInBlockBrowserI> excluded, uint32_t record_count)
      : excluded_(std::move(excluded)), record_count_(record_count) {}

  void Reset() override {
    excluded_->Reset();
    // Must be loaded before MoveTo(0), or an excluded position 0 would be given out.
    next_excluded_ = excluded_->Next().value_or(kExhausted);
    MoveTo(0);
  }
  std::optional<uint32_t> Next() override {
    if (IsEnd()) return std::nullopt;
    const uint32_t position = next_;
    MoveTo(position + 1);
    return position;
  }
  bool IsEnd() override { return next_ >= record_count_; }

 private:
  // Steps over a run of excluded positions, which must ascend without repetitions. With 1 and 2
  // excluded out of 4 records, MoveTo(1) ends at 3.
  void MoveTo(uint32_t position) {
    for (next_ = position; next_ == next_excluded_ && !IsEnd(); ++next_) {
      next_excluded_ = excluded_->Next().value_or(kExhausted);
    }
  }

  Counted<CObjInBlockBrowserI> excluded_;
  uint32_t record_count_;
  // Lies at or above any record count, so the browser is at its end before the first Reset.
  uint32_t next_ = kExhausted;
  uint32_t next_excluded_ = kExhausted;
};

}  // namespace jvx
