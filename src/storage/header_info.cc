/*
 * Answers questions about a table's groups and fields, and fills the schema as a format's reader
 * adds them. Getters that take an index return an empty value, false or null when it is out of
 * range. Groups must be in place before AddField, which updates the one that the field names. The
 * Describe overloads turn stored parameters into the field's kind, type and length; only the one
 * for shapes also sets the format, the others leave that to the caller.
 */
#include "storage/header_info.h"

#include <algorithm>
#include <utility>

#include "base/text/compare.h"

namespace jvx {
namespace {

// The largest uint32_t, 4294967295, has 10 digits.
constexpr uint32_t kOidDigits = 10;

std::optional<uint32_t> FindById(const auto& entries, const GUID& id) {
  for (uint32_t i = 0; i < entries.size(); ++i) {
    if (entries[i].id == id) return i;
  }
  return std::nullopt;
}

}  // namespace

bool CCfHeaderI::IsGroupVariable(uint32_t group) const {
  return group < GetGroupCount() && groups_[group].variable;
}

std::optional<RuleKind> CCfHeaderI::GetGroupKind(uint32_t group) const {
  return group < GetGroupCount() ? groups_[group].kind : std::nullopt;
}

std::optional<GUID> CCfHeaderI::GetGroupRuleId(uint32_t group) const {
  return group < GetGroupCount() ? groups_[group].rule_id : std::nullopt;
}

std::optional<uint32_t> CCfHeaderI::GetGroupShapeField(uint32_t group) const {
  return group < GetGroupCount() ? groups_[group].shape_field : std::nullopt;
}

std::optional<uint32_t> CCfHeaderI::FindGroupById(const GUID& id) const {
  return FindById(groups_, id);
}

std::optional<GUID> CCfHeaderI::GetFieldId(uint32_t field) const {
  return field < GetFieldCount() ? fields_[field].id : std::nullopt;
}

std::optional<uint32_t> CCfHeaderI::FindFieldById(const GUID& id) const {
  return FindById(fields_, id);
}

bool CCfHeaderI::IsPlainTextField(uint32_t field) const {
  if (field >= GetFieldCount()) return false;
  const Field& entry = fields_[field];
  // A text field qualifies only as the sole field of its group, going by the count that AddField
  // keeps.
  return entry.text && !entry.text->integer_mode && entry.group < GetGroupCount() &&
         groups_[entry.group].field_count < 2;
}

bool CCfHeaderI::HasShapeField() const {
  return std::any_of(fields_.begin(), fields_.end(),
                     [](const Field& field) { return field.shape.has_value(); });
}

std::optional<ShapeType> CCfHeaderI::GetFieldShapeType(uint32_t field) const {
  // The result is empty both for a field that is no shape and for a shape stored without a type.
  const ShapeParams* shape = FindShape(field);
  return shape ? shape->shape_type : std::nullopt;
}

std::optional<Extent32> CCfHeaderI::GetShapeExtent(uint32_t field) const {
  const ShapeParams* shape = FindShape(field);
  return shape ? std::optional(shape->extent) : std::nullopt;
}

std::optional<PointF64> CCfHeaderI::GetShapeOrigin(uint32_t field) const {
  const ShapeParams* shape = FindShape(field);
  return shape ? std::optional(shape->origin) : std::nullopt;
}

std::optional<double> CCfHeaderI::GetShapeScale(uint32_t field) const {
  const ShapeParams* shape = FindShape(field);
  return shape ? std::optional(shape->scale) : std::nullopt;
}

// Points into fields_, so the result must not be kept while fields are added.
const ShapeParams* CCfHeaderI::FindShape(uint32_t field) const {
  return field < GetFieldCount() && fields_[field].shape ? &*fields_[field].shape : nullptr;
}

void CCfHeaderI::AddField(Field field) {
  if (field.group < GetGroupCount()) {
    Group& group = groups_[field.group];
    ++group.field_count;
    // Taken before push_back, the entry count is the index the new field will have. Only the
    // group's first shape field is noted.
    if (field.shape && !group.shape_field) group.shape_field = GetEntryCount();
  }
  fields_.push_back(std::move(field));
}

bool CCfHeaderI::HasFieldNamed(std::u16string_view name) const {
  return std::any_of(fields_.begin(), fields_.end(),
                     [&](const Field& field) { return EqualsNoCase(field.name, name); });
}

void CCfHeaderI::AddOidField(std::u16string_view name, bool hidden) {
  // Also read before the append, so it is the new field's index. The call must follow the last
  // AddField: hides_last_entry_ speaks of the end of the list, not of a given field.
  if (!hidden) oid_field_ = GetEntryCount();
  hides_last_entry_ = hidden;

  Field& field = fields_.emplace_back();
  field.name = name;
  field.type = CUINT32FFact{kOidDigits}.CreateField();
  field.format = std::make_unique<CFieldFormat>();
  field.length = kOidDigits;
  field.span = sizeof(uint32_t);
}

void CCfHeaderI::Field::Describe(FormatKind stored_as, const IntegerParams& params) {
  kind = stored_as;
  length = params.width;
  // kIntegerAsText falls to the last branch and gets the same type as a plain 32-bit integer. A
  // date keeps the stored width as its length, though its type takes none.
  if (kind == FormatKind::kDate) {
    type = CDateFFact().CreateField();
  } else if (kind == FormatKind::kInteger64) {
    type = CFixPNumFFact{.width = params.width}.CreateField();
  } else {
    type = CINT32FFact{params.width}.CreateField();
  }
}

void CCfHeaderI::Field::Describe(FormatKind stored_as, const FloatParams& params) {
  kind = stored_as;
  length = params.width;
  type = CFixPNumFFact{params.width, params.NonNegativeDecimals()}.CreateField();
}

void CCfHeaderI::Field::Describe(const TextParams& params) {
  kind = FormatKind::kText;
  length = params.max_length;
  type = CStringFFact{params.max_length}.CreateField();
  // This is what marks the field as text: IsPlainTextField tests it and not `kind`.
  text = params;
}

void CCfHeaderI::Field::Describe(const ShapeParams& params) {
  kind = FormatKind::kShape;
  if (params.shape_type) {
    type = CShp32TypedFFact{*params.shape_type, params.param1, params.param2, params.scale,
                            params.origin}
               .CreateField();
  } else {
    type = CShp32FFact{params.param1, params.param2, params.scale, params.origin}.CreateField();
  }
  format = std::make_unique<CFieldFormat>();
  // FindShape goes by this and not by `kind`, so the shape getters depend on it.
  shape = params;
}

}  // namespace jvx
