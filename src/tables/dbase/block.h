#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "tables/dbase/file.h"
#include "tables/table.h"
#include "values/holders.h"
#include "values/ref_count_cache.h"

namespace jvx {

// The requested values of one record. They are its own, so it needs neither block nor file.
class CxBaseCommonDatabaseRecord final : public IM::CSTRecordI, public CountedObject {
 public:
  explicit CxBaseCommonDatabaseRecord(std::span<const XBaseField* const> fields);

  // `fields` are those of the constructor. Throws CArchiveException when `bytes` end before a field
  // does, and CException when a field's text does not convert.
  void Load(std::span<const XBaseField* const> fields, std::span<const uint8_t> bytes);

  uint32_t FieldCount() const override { return static_cast<uint32_t>(values_.size()); }
  Counted<CRDataType> GetValue(uint32_t index) override;
  const CRDataType* BorrowValue(uint32_t index) override;

 private:
  std::vector<std::unique_ptr<CRDTypeImplI>> values_;
};

// Consecutive records of a dBASE file. Their bytes are read in one go, when the first is asked for;
// every record that is held has values of its own.
class CxBaseCommonDatabaseBlock : public CCommonDatabaseBlockI {
 public:
  // The file has all of `fields`.
  CxBaseCommonDatabaseBlock(Counted<CxBaseDatabase> file, uint32_t first_record,
                            uint32_t record_count, std::span<const uint32_t> fields);

  uint32_t GetRecordCount() const override { return record_count_; }
  Counted<IM::CSTRecordI> GetRecord(uint32_t position) override;
  IM::CSTRecordI* BorrowRecord(uint32_t position) override;
  std::optional<FieldExtent> GetExtent(uint32_t) override { return std::nullopt; }

 private:
  Counted<CxBaseDatabase> file_;
  uint32_t first_record_;
  uint32_t record_count_;
  std::vector<const XBaseField*> fields_;
  std::optional<std::vector<uint8_t>> bytes_;  // too few when the file is cut short
  CRefCountCache<CxBaseCommonDatabaseRecord> records_;
  Counted<IM::CSTRecordI> borrowed_;
};

}  // namespace jvx
