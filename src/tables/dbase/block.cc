/*
 * Turns the raw bytes of dBASE records into typed values on demand. A block reads its whole run of
 * records once, then cuts the requested record out of those bytes and converts its fields into a
 * record from a cache. The block's field list drives both the creation of the holders and each
 * later load, which keeps the two in step.
 */
#include "tables/dbase/block.h"

#include <algorithm>
#include <array>
#include <limits>
#include <utility>

#include "base/exception.h"
#include "tables/dbase/values.h"

namespace jvx {

CxBaseCommonDatabaseRecord::CxBaseCommonDatabaseRecord(std::span<const XBaseField* const> fields) {
  for (const XBaseField* field : fields) {
    values_.push_back(CxBaseTypeFact::Create(*field, GetUnknown()));
  }
}

void CxBaseCommonDatabaseRecord::Load(std::span<const XBaseField* const> fields,
                                      std::span<const uint8_t> bytes) {
  // A width is one byte, so 255 units hold the text of the widest field.
  std::array<char16_t, std::numeric_limits<decltype(XBaseField::width)>::max()> buffer;
  for (size_t i = 0; i < fields.size(); ++i) {
    const XBaseField& field = *fields[i];
    ThrowArchiveBadIndexIfFalse(size_t{field.offset} + field.width <= bytes.size());
    const std::u16string_view text =
        DecodeXBaseText(bytes.subspan(field.offset, field.width), buffer);
    ThrowExceptionIfFalse(ConvertXBaseText(*values_[i], field.width, field.decimals, text));
  }
}

Counted<CRDataType> CxBaseCommonDatabaseRecord::GetValue(uint32_t index) {
  return index < values_.size() ? values_[index]->GetCountedPair() : nullptr;
}

const CRDataType* CxBaseCommonDatabaseRecord::BorrowValue(uint32_t index) {
  return index < values_.size() ? &values_[index]->GetDataType() : nullptr;
}

CxBaseCommonDatabaseBlock::CxBaseCommonDatabaseBlock(Counted<CxBaseDatabase> file,
                                                     uint32_t first_record, uint32_t record_count,
                                                     std::span<const uint32_t> fields)
    : file_(std::move(file)), first_record_(first_record), record_count_(record_count) {
  // The pointers reach into the file's own field list, so file_ must be held as long as they are.
  for (const uint32_t field : fields) fields_.push_back(&file_->fields()[field]);
}

Counted<IM::CSTRecordI> CxBaseCommonDatabaseBlock::GetRecord(uint32_t position) {
  if (position >= record_count_) return nullptr;
  if (!bytes_) bytes_ = file_->ReadRecords(first_record_, record_count_);
  // The clamp keeps subspan within the bytes of a file cut short. With 70 bytes held and records
  // of 20, position 5 starts at 70 instead of 100, gets an empty span, and Load throws.
  const size_t start = std::min(size_t{position} * file_->record_length(), bytes_->size());

  Counted<CxBaseCommonDatabaseRecord> record = records_.Acquire(fields_);
  record->Load(fields_, std::span(*bytes_).subspan(start));
  return record;
}

IM::CSTRecordI* CxBaseCommonDatabaseBlock::BorrowRecord(uint32_t position) {
  borrowed_.Reset();  // first, so that it can be used again
  borrowed_ = GetRecord(position);
  return borrowed_.get();
}

}  // namespace jvx
