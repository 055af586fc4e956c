#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "base/sort_unique.h"

namespace jvx {

// Index keys, strictly ascending. Call Reset before the first Next.
class CIndObjIDBrowserI {
 public:
  virtual ~CIndObjIDBrowserI() = default;

  virtual void Reset() = 0;
  virtual std::optional<uint64_t> Next() = 0;
  virtual bool IsEnd() = 0;
};

// Takes keys in any order and with any repetitions.
class CIndObjIDBrowserImpl : public CIndObjIDBrowserI {
 public:
  CIndObjIDBrowserImpl() = default;
  explicit CIndObjIDBrowserImpl(uint64_t key) { AddKey(key); }

  // Ends a walk that is under way.
  void AddKey(uint64_t key) {
    keys_.push_back(key);
    next_ = keys_.size();
  }

  void Reset() override {
    SortUnique(keys_);
    next_ = 0;
  }
  std::optional<uint64_t> Next() override {
    return IsEnd() ? std::nullopt : std::optional(keys_[next_++]);
  }
  bool IsEnd() override { return next_ == keys_.size(); }

 private:
  std::vector<uint64_t> keys_;
  size_t next_ = 0;
};

}  // namespace jvx
