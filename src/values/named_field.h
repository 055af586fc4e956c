#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/counted.h"
#include "base/utf16.h"
#include "values/field_type.h"

namespace jvx {

// One column of a table.
class CAttFieldI {
 public:
  virtual ~CAttFieldI() = default;

  // Zero-terminated. A null pointer for a field that has no name yet.
  virtual const char16_t* GetNamePtr() const = 0;
  virtual uint32_t GetId() const = 0;
  virtual Counted<CDFieldType> GetFieldType() const = 0;

  // At most `max_units` of the name, without splitting a character.
  std::u16string_view GetName(size_t max_units = std::u16string_view::npos) const {
    const char16_t* name = GetNamePtr();
    return CutToUnits(name ? name : u"", max_units);
  }
};

class CAttFieldImpl : public CAttFieldI {
 public:
  CAttFieldImpl() = default;
  CAttFieldImpl(std::u16string_view name, uint32_t id, Counted<CDFieldType> type)
      : name_(name), id_(id), type_(std::move(type)) {}

  void SetName(std::u16string_view name) { name_ = std::u16string(name); }

  const char16_t* GetNamePtr() const override { return name_ ? name_->c_str() : nullptr; }
  uint32_t GetId() const override { return id_; }
  Counted<CDFieldType> GetFieldType() const override { return type_; }

 private:
  std::optional<std::u16string> name_;
  uint32_t id_ = 0;
  Counted<CDFieldType> type_;
};

// The names in a list, between runs of commas and spaces.
std::vector<std::u16string> SplitFieldList(std::u16string_view list);

}  // namespace jvx
