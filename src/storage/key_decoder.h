#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace jvx {

// Maps the name under which a table or a companion file is configured to its path.
class CKeyDecoderI {
 public:
  // Every path is shorter than this.
  static constexpr size_t kPathUnits = 260;

  virtual ~CKeyDecoderI() = default;

  virtual std::optional<std::u16string> Decode(std::u16string_view name) const = 0;
};

// The name is the path.
class COne2OneKeyDecoder : public CKeyDecoderI {
 public:
  std::optional<std::u16string> Decode(std::u16string_view name) const override;
};

// The name is a key in a section of a profile file. An empty value counts as missing.
class CIniKeyReader : public CKeyDecoderI {
 public:
  CIniKeyReader(std::u16string_view profile_path, std::u16string_view section)
      : profile_path_(profile_path), section_(section) {}

  // The value, cut to what a buffer of `size` units holds.
  std::optional<std::u16string> Read(std::u16string_view key, size_t size) const;
  std::optional<std::u16string> Decode(std::u16string_view name) const override {
    return Read(name, kPathUnits);
  }

 private:
  std::u16string profile_path_;
  std::u16string section_;
};

}  // namespace jvx
