#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

namespace jvx {

// An ordered list of texts.
class CStringSetI {
 public:
  virtual ~CStringSetI() = default;

  virtual uint32_t GetCount() const = 0;
  // Empty when `index` is out of range. The text lives as long as the set.
  virtual std::optional<std::u16string_view> GetAt(uint32_t index) const = 0;
};

class CStringSetImpl : public CStringSetI {
 public:
  uint32_t GetCount() const override { return static_cast<uint32_t>(texts_.size()); }
  std::optional<std::u16string_view> GetAt(uint32_t index) const override {
    if (index >= texts_.size()) return std::nullopt;
    return texts_[index];
  }

  void Add(std::u16string_view text) { texts_.emplace_back(text); }

 private:
  std::deque<std::u16string> texts_;  // growing must not move the texts that were handed out
};

}  // namespace jvx
