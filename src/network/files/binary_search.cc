#include "network/files/binary_search.h"

#include <numeric>
#include <utility>

#include "base/exception.h"

namespace jvx {

CBSearch::CBSearch(std::vector<uint32_t> keys) : keys_(std::move(keys)) {
  ThrowArchiveBadIndexIfFalse(std::is_sorted(keys_.begin(), keys_.end()));
  if (keys_.empty()) return;

  lowest_ = keys_.front();
  const uint32_t span = keys_.back() - lowest_;
  while ((span >> shift_) / 2 >= keys_.size()) ++shift_;
  bucket_count_ = (span >> shift_) + 1;

  bucket_starts_.resize(bucket_count_ + 1);
  for (const uint32_t key : keys_) ++bucket_starts_[((key - lowest_) >> shift_) + 1];
  std::partial_sum(bucket_starts_.begin(), bucket_starts_.end(), bucket_starts_.begin());
}

}  // namespace jvx
