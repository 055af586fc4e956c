/*
 * Cuts sorted keys into ranges of equal width and records where each starts, so that Find searches
 * a single bucket.
 */
#include "network/files/binary_search.h"

#include <numeric>
#include <utility>

#include "base/exception.h"
#include "storage/codec/room.h"

namespace jvx {

CBSearch::CBSearch(std::vector<uint32_t> keys) : keys_(std::move(keys)) { Index(); }

void CBSearch::Index() {
  const bool ascending = std::is_sorted(keys_.begin(), keys_.end());
  if (!ascending) keys_.clear();
  IndexAscending();
  // Thrown last, when the index is already consistently empty and Find can still be called.
  ThrowArchiveBadIndexIfFalse(ascending);
}

void CBSearch::IndexAscending() {
  shift_ = 0;
  bucket_count_ = 0;
  bucket_starts_.clear();
  FitTo(keys_, keys_.size());
  if (keys_.empty()) {
    lowest_ = 0;
    FitTo(bucket_starts_, 0);
    return;
  }

  lowest_ = keys_.front();
  // Keys 10, 20 and 30 span 20: the shift stops at 2, giving 6 buckets.
  const uint32_t span = keys_.back() - lowest_;
  while ((span >> shift_) / 2 >= keys_.size()) ++shift_;
  bucket_count_ = (span >> shift_) + 1;

  FitTo(bucket_starts_, bucket_count_ + 1);
  bucket_starts_.resize(bucket_count_ + 1);
  // Counted one place further on, so that the sums become starts.
  for (const uint32_t key : keys_) ++bucket_starts_[((key - lowest_) >> shift_) + 1];
  std::partial_sum(bucket_starts_.begin(), bucket_starts_.end(), bucket_starts_.begin());
}

}  // namespace jvx
