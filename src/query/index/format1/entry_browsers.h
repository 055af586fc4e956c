// Browsers over the block ids of one entry of a low-level index. None of them reads the file.

#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <utility>

#include "base/bit_array.h"
#include "storage/browser/browser.h"

namespace jvx {

// Walks a list that belongs to its parent, an index block.
template <typename Id>
class CBlockIDBrImplPtr : public CBlockIDBrowserI {
 public:
  explicit CBlockIDBrImplPtr(std::span<const Id> ids) : ids_(ids) {}

  void Reset() override { position_ = 0; }
  std::optional<uint32_t> Next() override {
    if (IsEnd()) return std::nullopt;
    return ids_[position_++];
  }
  bool IsEnd() final { return position_ == ids_.size(); }

 private:
  std::span<const Id> ids_;
  size_t position_ = 0;
};

// Walks the set bits of an array of its own.
class CBlockIDBrowserImpl : public CBlockIDBrowserI {
 public:
  explicit CBlockIDBrowserImpl(BitArray ids) : ids_(std::move(ids)) {}

  void Reset() override { rank_ = 0; }
  std::optional<uint32_t> Next() override {
    if (IsEnd()) return std::nullopt;
    return ids_.FindNthSet(rank_++);
  }
  bool IsEnd() final { return rank_ == ids_.set_count(); }

 private:
  BitArray ids_;
  uint32_t rank_ = 0;
};

}  // namespace jvx
