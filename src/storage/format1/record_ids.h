// The id of a format-1 record is its block in the upper 16 bits and its position in the lower.

#pragma once

#include "storage/id_cracker.h"
#include "storage/table/direct_access_base.h"

namespace jvx {

// Block 2 and position 5 make the id 2 * 65536 + 5 = 131077, and Split takes it apart again. The
// mapping is one to one only while both parts are below 65536.
class CIdCracker final : public CSMIDCrackerI {
 public:
  std::optional<RecordPosition> Split(uint32_t id) override {
    return RecordPosition{id >> kPositionBits, id & kPositionMask};
  }
  std::optional<uint32_t> Join(RecordPosition record) override {
    // The mask keeps the position out of the bits of the block.
    return record.block << kPositionBits | (record.position & kPositionMask);
  }

 private:
  static constexpr uint32_t kPositionBits = 16;
  static constexpr uint32_t kPositionMask = (1U << kPositionBits) - 1;
};

// Converts between ids and running record numbers, with a block and position as the step between.
class CSMDirectAccessImpl : public DirectAccessBase {
 public:
  using DirectAccessBase::DirectAccessBase;

  std::optional<uint32_t> RecordNumberToId(uint32_t number) override {
    const std::optional<RecordPosition> record = numbering().LocateRecord(hint_, number);
    return record ? cracker_.Join(*record) : std::nullopt;
  }
  std::optional<uint32_t> IdToRecordNumber(uint32_t id) override {
    // Split has an answer for every id, so its result is used unchecked; whether such a record
    // exists is left to the numbering.
    return numbering().NumberOf(*cracker_.Split(id));
  }
  bool IsBlockPresent(uint32_t) override { return true; }

 private:
  CIdCracker cracker_;
  uint32_t hint_ = 0;
};

}  // namespace jvx
