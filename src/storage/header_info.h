#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/counted.h"
#include "platform/guid.h"
#include "storage/codec/rule_ids.h"
#include "storage/field/field_format.h"
#include "storage/field/format_params.h"
#include "values/field_type.h"

namespace jvx {

// The code pages of a format-2 table, as packed codes.
class CDataEncXI {
 public:
  virtual ~CDataEncXI() = default;

  virtual uint32_t GetTableCodePage() const = 0;
  // Empty unless the table has this field, and it holds texts.
  virtual std::optional<uint32_t> GetFieldCodePage(uint32_t field) const = 0;
};

// The schema of a table of either format: its groups, each a set of fields that are decoded
// together, and its fields. Immutable once read.
//
// A group or field number must be below its count, except where an answer is optional or a truth
// value.
class CCfHeaderI {
 public:
  // The group and the offset of the object-id field.
  static constexpr uint32_t kNotStored = 0xFFFFFFFF;

  CCfHeaderI(const CCfHeaderI&) = delete;
  CCfHeaderI& operator=(const CCfHeaderI&) = delete;

  // 1 or 2.
  uint32_t GetFormatGeneration() const { return code_page_ ? 2 : 1; }
  // Empty in format 1.
  std::optional<uint32_t> GetCodePage() const { return code_page_; }

  uint32_t GetGroupCount() const { return static_cast<uint32_t>(groups_.size()); }
  // In bytes; in a variable group, the largest.
  uint32_t GetGroupRecordLength(uint32_t group) const { return groups_[group].record_length; }
  bool IsGroupVariable(uint32_t group) const;
  // Format 1 names a group's coding by a kind, format 2 by a rule id.
  std::optional<RuleKind> GetGroupKind(uint32_t group) const;
  std::optional<GUID> GetGroupRuleId(uint32_t group) const;
  // The first shape field that the group holds.
  std::optional<uint32_t> GetGroupShapeField(uint32_t group) const;
  std::optional<uint32_t> FindGroupById(const GUID& id) const;

  uint32_t GetFieldCount() const { return GetEntryCount() - (hides_last_entry_ ? 1 : 0); }
  // The fields, and after them a hidden object-id field. These have a name and a type too.
  uint32_t GetEntryCount() const { return static_cast<uint32_t>(fields_.size()); }
  std::u16string_view GetFieldName(uint32_t field) const { return fields_[field].name; }
  const Counted<CDFieldType>& GetFieldType(uint32_t field) const { return fields_[field].type; }
  FormatKind GetFieldKind(uint32_t field) const { return fields_[field].kind; }
  CFieldFormat& GetFieldFormat(uint32_t field) const { return *fields_[field].format; }
  // In format 1 this can be a group that the table does not have.
  uint32_t GetFieldGroup(uint32_t field) const { return fields_[field].group; }
  // Where the field's bytes start in a record of its group, and how many they are at most.
  uint32_t GetFieldOffset(uint32_t field) const { return fields_[field].offset; }
  uint32_t GetFieldSpan(uint32_t field) const { return fields_[field].span; }
  // The declared width: digits or characters.
  uint32_t GetFieldLength(uint32_t field) const { return fields_[field].length; }
  // Only format 2 has ids.
  std::optional<GUID> GetFieldId(uint32_t field) const;
  std::optional<uint32_t> FindFieldById(const GUID& id) const;

  std::optional<uint32_t> GetOidField() const { return oid_field_; }
  // Whether the field is stored as text and has its group to itself.
  bool IsPlainTextField(uint32_t field) const;

  bool HasShapeField() const;
  bool IsShapeField(uint32_t field) const { return FindShape(field) != nullptr; }
  // These are empty for a field that holds no shapes, and the first also when it names no type.
  std::optional<ShapeType> GetFieldShapeType(uint32_t field) const;
  std::optional<Extent32> GetShapeExtent(uint32_t field) const;
  std::optional<PointF64> GetShapeOrigin(uint32_t field) const;
  std::optional<double> GetShapeScale(uint32_t field) const;

 protected:
  struct Group {
    std::optional<GUID> id = {};
    std::optional<GUID> rule_id = {};
    std::optional<RuleKind> kind = {};
    uint32_t record_length = 0;
    bool variable = false;
    uint32_t field_count = 0;
    std::optional<uint32_t> shape_field = {};
  };

  struct Field {
    // Each sets the kind, the type and what else the parameters say.
    void Describe(FormatKind stored_as, const IntegerParams& params);
    void Describe(FormatKind stored_as, const FloatParams& params);
    void Describe(const TextParams& params);
    void Describe(const ShapeParams& params);

    std::optional<GUID> id;
    std::u16string name;
    FormatKind kind = FormatKind::kInteger;
    Counted<CDFieldType> type;
    std::unique_ptr<CFieldFormat> format;
    uint32_t group = kNotStored;
    uint32_t offset = kNotStored;
    uint32_t span = 0;
    uint32_t length = 0;
    std::optional<TextParams> text;
    std::optional<ShapeParams> shape;
  };

  explicit CCfHeaderI(std::optional<uint32_t> code_page) : code_page_(code_page) {}
  ~CCfHeaderI() = default;

  // After all groups.
  void AddField(Field field);
  bool HasFieldNamed(std::u16string_view name) const;
  // After all other fields.
  void AddOidField(std::u16string_view name, bool hidden);

  std::vector<Group> groups_;
  std::vector<Field> fields_;

 private:
  const ShapeParams* FindShape(uint32_t field) const;

  std::optional<uint32_t> code_page_;
  std::optional<uint32_t> oid_field_;
  bool hides_last_entry_ = false;
};

}  // namespace jvx
