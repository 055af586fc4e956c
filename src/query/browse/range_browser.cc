/*
 * Walks the blocks between two record positions, taking middle blocks from a cache and building an
 * object browser for each edge block. A new browser stands at its end, so Reset must come before
 * Next or SkipTo. Both of these share `next_` and never move it back.
 */
#include "query/browse/range_browser.h"

#include <algorithm>
#include <utility>

#include "base/exception.h"
#include "query/browse/basic_browsers.h"

namespace jvx {
namespace {

class CObjInBlockBrowserRange : public CObjInBlockBrowserI {
 public:
  CObjInBlockBrowserRange(uint32_t begin, uint32_t end) : begin_(begin), end_(end), next_(begin) {}

  void Reset() override { next_ = begin_; }
  std::optional<uint32_t> Next() override {
    return IsEnd() ? std::nullopt : std::optional(next_++);
  }
  bool IsEnd() override { return next_ >= end_; }

 private:
  uint32_t begin_;
  uint32_t end_;
  uint32_t next_;
};

}  // namespace

CSMBlockIDBrowserRange::CSMBlockIDBrowserRange(Counted<CSMDirectAccessI> table,
                                               RecordPosition first, RecordPosition last)
    : table_(std::move(table)), first_(first), last_(last), next_(last.block + 1) {
  ThrowNotSupportedIfFalse(last.block < table_->GetBlockCount());
  // With 10 records in block 4, {4, 10} becomes {5, 0}; if block 4 is also the last, Reset then
  // leads straight to the end.
  if (first.position >= RecordsIn(first.block)) first_ = {first.block + 1, 0};
}

Counted<CSMBrowsedBlockI> CSMBlockIDBrowserRange::Next() {
  if (IsEnd()) return nullptr;
  const uint32_t block = next_++;
  if (block != first_.block && block != last_.block) return cache_.Get(block);

  const uint32_t begin = block == first_.block ? first_.position : 0;
  uint32_t end = RecordsIn(block);
  // With 10 records, last position 3 gives end 4, and position 10 or more keeps all 10, so the + 1
  // cannot overflow.
  if (block == last_.block && last_.position < end) end = last_.position + 1;
  return MakeCounted<CSMBrowsedBlockIm>(block, MakeCounted<CObjInBlockBrowserRange>(begin, end));
}

Counted<CSMBrowsedBlockI> CSMBlockIDBrowserRange::SkipTo(uint32_t block) {
  next_ = std::max(next_, block);
  return Next();
}

uint32_t CSMBlockIDBrowserRange::RecordsIn(uint32_t block) const {
  const std::optional<uint32_t> count = table_->GetBlockRecordCount(block);
  ThrowNotSupportedIfFalse(count.has_value());
  return *count;
}

}  // namespace jvx
