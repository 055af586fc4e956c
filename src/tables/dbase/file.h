#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/file/file.h"

namespace jvx {

// A field descriptor of a dBASE file.
struct XBaseField {
  std::u16string name = {};
  char letter = 'C';    // one of "CNLMGDFP"
  uint16_t offset = 0;  // in the record, whose first byte is the deletion flag
  uint8_t width = 0;
  uint8_t decimals = 0;
};

// An open dBASE file, which others may read but not write meanwhile. For one thread at a time.
//
// The header alone says how many records there are, deleted ones included. Their length follows
// from the fields, whatever the header says.
class CxBaseDatabase {
 public:
  // Throws CArchiveException for a malformed header.
  explicit CxBaseDatabase(std::u16string_view path);

  const std::vector<XBaseField>& fields() const { return fields_; }
  uint32_t record_count() const { return record_count_; }
  uint32_t record_length() const { return record_length_; }

  // The bytes of consecutive records, as far as the file holds them.
  std::vector<uint8_t> ReadRecords(uint32_t first, uint32_t count);

 private:
  std::vector<uint8_t> Read(uint64_t position, uint64_t size);
  void AddField(std::span<const uint8_t> descriptor);

  CFile file_;
  uint32_t file_length_;
  uint32_t record_count_ = 0;
  uint32_t data_start_ = 0;
  uint16_t record_length_ = 1;
  std::vector<XBaseField> fields_;
};

// The text of a field's bytes, which are in windows-1252: up to a zero byte, and without the blanks
// at either end. It lies in `buffer`, which must have a unit for each byte.
std::u16string_view DecodeXBaseText(std::span<const uint8_t> bytes, std::span<char16_t> buffer);

}  // namespace jvx
