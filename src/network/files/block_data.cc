#include "network/files/block_data.h"

#include <cstring>
#include <limits>
#include <utility>

#include "base/exception.h"
#include "base/text/compare.h"
#include "tables/table.h"
#include "values/convert/conversions.h"
#include "values/geometry/shape.h"

namespace jvx {
namespace {

// Marks every value as not read yet. Bytes of all ones make a NaN, and memset writes them far
// faster than a loop of floats.
void ForgetValues(std::vector<float>& values) {
  static_assert(std::numeric_limits<float>::is_iec559);
  std::memset(values.data(), 0xFF, values.size() * sizeof(float));
}

// Of a block that was loaded for one field.
const CRDataType* BorrowValue(CCommonDatabaseBlockI& block, uint32_t record) {
  IM::CSTRecordI* found = block.BorrowRecord(record);
  return found ? found->BorrowValue(0) : nullptr;
}

}  // namespace

void CSMBlockDataFieldsIm::Add(uint32_t table_field, std::u16string_view name) {
  if (EqualsNoCase(name, u"SHAPE")) {
    shape_field_ = table_field;
  } else {
    entries_.push_back({table_field, std::u16string(name)});
  }
}

std::optional<uint32_t> CSMBlockDataFieldsIm::Find(std::u16string_view name) const {
  for (uint32_t index = 0; index < GetCount(); ++index) {
    if (EqualsNoCase(GetName(index), name)) return index;
  }
  return std::nullopt;
}

CSMBlockData::CSMBlockData(Counted<CCommonDatabaseI> table,
                           Counted<const CSMBlockDataFieldsIm> fields, uint32_t block)
    : table_(std::move(table)), fields_(std::move(fields)), block_(block) {}

void CSMBlockData::Rebind(CSMBlockData&& other) {
  if (other.table_ != table_ || other.fields_ != fields_) {
    *this = std::move(other);
    return;
  }
  block_ = other.block_;
  for (Column& column : columns_) {
    if (!column.block) continue;
    table_->GiveBackBlock(std::move(column.block));
    // Kept at its size, which the next block of the table most likely has too.
    ForgetValues(column.values);
  }
  if (shapes_) table_->GiveBackBlock(std::move(shapes_));
}

std::optional<float> CSMBlockData::ReadFloat(uint32_t record, uint32_t field) {
  if (field >= fields_->GetCount()) return std::nullopt;
  columns_.resize(fields_->GetCount());
  Column& column = columns_[field];
  if (!column.block) {
    Counted<CCommonDatabaseBlockI> block = LoadBlock(fields_->GetFieldNo(field));
    if (column.values.size() != block->GetRecordCount()) {
      column.values.resize(block->GetRecordCount());
      ForgetValues(column.values);
    }
    column.block = std::move(block);
  }
  if (record >= column.values.size()) return std::nullopt;

  const CRDataType* value = BorrowValue(*column.block, record);
  if (!value) return std::nullopt;
  // That is how tables give their real numbers, and the visitor would refuse it; formulas give
  // doubles, which need no visitor either.
  std::optional<float> number;
  if (const auto* fixed = value->AsIf<CRFixedPtType>()) {
    number = static_cast<float>(fixed->GetValue().ToDouble());
  } else if (const auto* real = value->AsIf<CRFLOAT64Type>()) {
    number = static_cast<float>(real->GetValue());
  } else {
    number = CFloat32Visitor().Convert(*value);
  }
  if (number) column.values[record] = *number;
  return number;
}

const CShapeF64I* CSMBlockData::GetShape(uint32_t record) {
  if (!shapes_) {
    const std::optional<uint32_t> field = fields_->GetShapeFieldNo();
    ThrowIMExceptionIfFalse(field.has_value());
    shapes_ = LoadBlock(*field);
  }
  const CRDataType* value = BorrowValue(*shapes_, record);
  const auto* holder = value ? value->AsIf<CRShapeF64IType>() : nullptr;
  const CShapeF64I* shape = holder ? holder->shape() : nullptr;
  const bool is_street =
      shape && shape->GetShapeType() == ShapeType::kLine && shape->GetPartCount() == 1;
  return is_street ? shape : nullptr;
}

Counted<CCommonDatabaseBlockI> CSMBlockData::LoadBlock(uint32_t table_field) const {
  Counted<CCommonDatabaseBlockI> block = table_->GetBlock(block_, {&table_field, 1});
  if (!block) ThrowException();
  return block;
}

}  // namespace jvx
