#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/counted.h"
#include "platform/registry.h"

namespace jvx {

// An open registry key, used by one thread at a time. A failure is false or nothing.
class CVdRegKeyI {
 public:
  using NameSink = std::function<void(std::u16string_view name)>;

  virtual ~CVdRegKeyI() = default;

  virtual bool SetBinaryValue(std::u16string_view name, std::span<const uint8_t> bytes) = 0;
  virtual bool SetStringValue(std::u16string_view name, std::u16string_view text) = 0;
  virtual bool SetDWORDValue(std::u16string_view name, uint32_t number) = 0;
  bool SetLongValue(std::u16string_view name, int32_t number) {
    return SetDWORDValue(name, static_cast<uint32_t>(number));
  }

  // A value of another type counts as absent.
  virtual std::optional<std::vector<uint8_t>> QueryBinaryValue(std::u16string_view name) const = 0;
  // So does one that is stored in more than `size` units. Nothing is expanded, and of a
  // multi-string only the first text is given.
  virtual std::optional<std::u16string> QueryStringValue(std::u16string_view name,
                                                         size_t size) const = 0;
  virtual std::optional<uint32_t> QueryDWORDValue(std::u16string_view name) const = 0;
  std::optional<int32_t> QueryLongValue(std::u16string_view name) const {
    return QueryDWORDValue(name);
  }

  // A CException from the sink ends the enumeration with false.
  virtual bool EnumSubKeyNames(const NameSink& sink) const = 0;
  virtual bool EnumValueNames(const NameSink& sink) const = 0;

  virtual Counted<CVdRegKeyI> CreateSubKey(std::u16string_view name, RegistryAccess access) = 0;
  virtual Counted<CVdRegKeyI> OpenSubKey(std::u16string_view name, RegistryAccess access) const = 0;
  virtual bool DeleteSubKey(std::u16string_view name) = 0;
  virtual bool DeleteSubKeyTree(std::u16string_view name) = 0;
  virtual bool DeleteValue(std::u16string_view name) = 0;
};

// Paths that are opened or created go through MapRegistryRoot. While the object is closed, every
// operation fails.
class CVdRegKeyIm : public CVdRegKeyI {
 public:
  CVdRegKeyIm() = default;
  explicit CVdRegKeyIm(RegistryKey key) : key_(std::move(key)) {}

  // Opens a path such as "HKEY_LOCAL_MACHINE\SOFTWARE\a" for reading. A key of the host's
  // installation that the machine lacks is looked for among the user's.
  bool OpenKeyPath(std::u16string_view path);

  bool SetBinaryValue(std::u16string_view name, std::span<const uint8_t> bytes) override;
  bool SetStringValue(std::u16string_view name, std::u16string_view text) override;
  bool SetDWORDValue(std::u16string_view name, uint32_t number) override;
  std::optional<std::vector<uint8_t>> QueryBinaryValue(std::u16string_view name) const override;
  std::optional<std::u16string> QueryStringValue(std::u16string_view name,
                                                 size_t size) const override;
  std::optional<uint32_t> QueryDWORDValue(std::u16string_view name) const override;
  bool EnumSubKeyNames(const NameSink& sink) const override;
  bool EnumValueNames(const NameSink& sink) const override;
  Counted<CVdRegKeyI> CreateSubKey(std::u16string_view name, RegistryAccess access) override;
  Counted<CVdRegKeyI> OpenSubKey(std::u16string_view name, RegistryAccess access) const override;
  bool DeleteSubKey(std::u16string_view name) override;
  bool DeleteSubKeyTree(std::u16string_view name) override;
  bool DeleteValue(std::u16string_view name) override;

 private:
  std::optional<RegistryValue> Query(std::u16string_view name) const;

  std::optional<RegistryKey> key_;
};

}  // namespace jvx
