// What the formulas of a network level can name: the fields of the level's source table, and the
// level's attributes. Names ignore case.

#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/counted.h"
#include "tables/table.h"
#include "values/named_field.h"

namespace jvx {

// A field definition of a network description.
struct LevelAttribute {
  std::u16string name;
  FormulaMode mode = FormulaMode::kGeometry;
  std::u16string value;  // the formula
};

// What formulas need of a network description.
class LevelAttributesI {
 public:
  virtual ~LevelAttributesI() = default;

  virtual uint32_t GetLevelCount() const = 0;
  // Both count from 0. Empty when either is out of range.
  virtual std::optional<LevelAttribute> GetLevelAttribute(uint32_t level, uint32_t index) const = 0;
};

namespace QFormulaParser {

// The attributes of one level.
class CNetAttrInfo {
 public:
  CNetAttrInfo(const LevelAttributesI& description, uint32_t level);

  // The first of that name, or a null pointer.
  const LevelAttribute* FindNetworkAttribute(std::u16string_view name) const;

  // The same names, modes and formulas in the same order.
  bool operator==(const CNetAttrInfo& other) const;

 private:
  std::vector<LevelAttribute> attributes_;
};

// The fields of one table.
class CFieldsInfo {
 public:
  // `table` is a CCommonDatabaseI or a CSMLLDatabaseI.
  template <typename Table>
  static CFieldsInfo Of(Table& table) {
    CFieldsInfo info;
    for (uint32_t i = 0; i < table.GetFieldCount(); ++i) info.fields_.push_back(table.GetField(i));
    return info;
  }

  uint32_t GetCount() const { return static_cast<uint32_t>(fields_.size()); }
  // `field` must be below the count.
  const CAttFieldI& GetField(uint32_t field) const { return *fields_[field]; }
  // The number of the first field of that name from `start` on, wrapping around.
  std::optional<uint32_t> FindFieldByName(std::u16string_view name, uint32_t start = 0) const;

  // The same names and ids in the same order.
  bool operator==(const CFieldsInfo& other) const;

 private:
  std::vector<Counted<CAttFieldI>> fields_;
};

struct FormulaScope {
  std::u16string table_name;
  CFieldsInfo fields;
  CNetAttrInfo attributes;

  // Whether a formula means the same in both.
  bool operator==(const FormulaScope& other) const;
};

struct QualifiedName {
  std::u16string_view table;
  std::u16string_view field;
};

// Splits "table.field" at the first point. Empty when there is none.
std::optional<QualifiedName> SplitQualifiedName(std::u16string_view text);

}  // namespace QFormulaParser
}  // namespace jvx
