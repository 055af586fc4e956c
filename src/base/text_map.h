#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace jvx {

// Texts by number, such as the paths and options with which something is opened.
class CMyURLI {
 public:
  virtual ~CMyURLI() = default;

  // Empty when there is no such entry. The text belongs to the map.
  virtual std::optional<std::u16string_view> GetText(uint32_t key) const = 0;
};

class CMyURLImpl : public CMyURLI {
 public:
  std::optional<std::u16string_view> GetText(uint32_t key) const override {
    const auto entry = texts_.find(key);
    if (entry == texts_.end()) return std::nullopt;
    return entry->second;
  }

  void SetText(uint32_t key, std::u16string_view text) { texts_[key] = text; }

  // Adds the entries of `other`, which replace those of the same keys.
  void CopyAll(const CMyURLImpl& other) {
    for (const auto& [key, text] : other.texts_) SetText(key, text);
  }

 private:
  std::map<uint32_t, std::u16string> texts_;
};

}  // namespace jvx
