// The id of a format-2 record is its number, counted from 0 through all blocks.

#pragma once

#include "storage/id_cracker.h"
#include "storage/table/direct_access_base.h"

namespace jvx {

class CIdCracker2 final : public CSMIDCrackerI {
 public:
  explicit CIdCracker2(TableDataI& table) : table_(table) {}

  std::optional<RecordPosition> Split(uint32_t id) override {
    return table_.OpenDirectAccess().LocateRecord(hint_, id);
  }
  std::optional<uint32_t> Join(RecordPosition record) override {
    return table_.OpenDirectAccess().NumberOf(record);
  }

 private:
  TableDataI& table_;
  uint32_t hint_ = 0;
};

class CSMDirectAccessImpl2 : public DirectAccessBase {
 public:
  using DirectAccessBase::DirectAccessBase;

  std::optional<uint32_t> RecordNumberToId(uint32_t number) override {
    numbering();  // A table whose data does not open has no ids.
    return number;
  }
  std::optional<uint32_t> IdToRecordNumber(uint32_t id) override { return RecordNumberToId(id); }
  bool IsBlockPresent(uint32_t block) override { return block < GetBlockCount(); }

  bool RecordNumbersToIds2(std::span<const uint32_t> numbers, std::span<uint32_t> ids) override {
    return numbers.empty() || RecordNumbersToIds(numbers, ids);
  }
  bool IdsToRecordNumbers2(std::span<const uint32_t> ids, std::span<uint32_t> numbers) override {
    return RecordNumbersToIds2(ids, numbers);
  }
};

}  // namespace jvx
