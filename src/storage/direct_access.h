#pragma once

#include <cstdint>
#include <optional>
#include <span>

namespace jvx {

// A table's record and block counts, and the translation between record numbers (0, 1, 2, ...
// through all blocks) and record ids. In format 2 the two are the same, and are not range-checked.
//
// An empty or false answer means "out of range". Every operation throws when the table's block
// directory cannot be read.
class CSMDirectAccessI {
 public:
  virtual ~CSMDirectAccessI() = default;

  virtual uint32_t GetTotalRecordCount() = 0;
  // Block ids run from 0 to this count.
  virtual uint32_t GetBlockCount() = 0;
  virtual std::optional<uint32_t> GetBlockRecordCount(uint32_t block) = 0;
  virtual std::optional<uint32_t> RecordNumberToId(uint32_t number) = 0;
  virtual std::optional<uint32_t> IdToRecordNumber(uint32_t id) = 0;
  // Format 1 answers true for any block.
  virtual bool IsBlockPresent(uint32_t block) = 0;

  // No table has gaps in its numbering.
  bool IsIdentityNumbering() const { return true; }
  uint32_t GetRecordNumberLimit() { return GetTotalRecordCount(); }

  // The same for arrays, which may be one and the same. Each stops with false at the first value
  // out of range. For an empty array these three answer false, ...
  bool GetBlockRecordCounts(std::span<const uint32_t> blocks, std::span<uint32_t> counts);
  bool RecordNumbersToIds(std::span<const uint32_t> numbers, std::span<uint32_t> ids);
  bool IdsToRecordNumbers(std::span<const uint32_t> ids, std::span<uint32_t> numbers);
  // ... these two true, ...
  bool BlockNumbersToIds(std::span<const uint32_t> numbers, std::span<uint32_t> ids);
  bool BlockIdsToNumbers(std::span<const uint32_t> ids, std::span<uint32_t> numbers);
  // ... and these two false in format 1 and true in format 2.
  virtual bool RecordNumbersToIds2(std::span<const uint32_t> numbers, std::span<uint32_t> ids);
  virtual bool IdsToRecordNumbers2(std::span<const uint32_t> ids, std::span<uint32_t> numbers);
};

}  // namespace jvx
