#pragma once

#include <cstdint>
#include <optional>

#include "base/counted.h"

namespace jvx {

// A two-way map between numbers.
class CNumberMapI {
 public:
  virtual ~CNumberMapI() = default;

  virtual uint32_t GetCount() const = 0;
  virtual std::optional<uint32_t> MapForward(uint32_t key) const = 0;
  virtual std::optional<uint32_t> MapBackward(uint32_t value) const = 0;
};

// Stands in front of a map, and remembers its count and the last pair that was looked up. Used by
// one thread at a time.
class CSHMap2 {
 public:
  static constexpr uint32_t kAbsent = 0xFFFFFFFF;

  // Comes before any other use.
  void SetMap(Counted<CNumberMapI> map) {
    map_ = std::move(map);
    last_ = {};
    count_ = 0;
  }

  // Both answer kAbsent for a number that the map does not have.
  uint32_t MapForward(uint32_t key) {
    if (key != last_.key) {
      const std::optional<uint32_t> value = map_->MapForward(key);
      last_ = value ? Pair{key, *value} : Pair{};
    }
    return last_.value;
  }
  uint32_t MapBackward(uint32_t value) {
    if (value != last_.value) {
      const std::optional<uint32_t> key = map_->MapBackward(value);
      last_ = key ? Pair{*key, value} : Pair{};
    }
    return last_.key;
  }

  uint32_t GetCount() {
    if (count_ == 0) count_ = map_->GetCount();
    return count_;
  }

 private:
  struct Pair {
    uint32_t key = kAbsent;
    uint32_t value = kAbsent;
  };

  Counted<CNumberMapI> map_;
  Pair last_;
  uint32_t count_ = 0;
};

}  // namespace jvx
