// A CommonDB table made from literals:
//
//   auto speeds = MakeCounted<MemoryTable>(
//       MemoryTable::Fields{TextField(u"Name"), Float64Field(u"Speed")},
//       MemoryTable::Rows{{TextValue(u"Highway"), Float64Value(65)}});

#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tables/table.h"
#include "values/fake_record.h"

namespace jvx {

struct MemoryField {
  std::u16string name;
  Counted<CDFieldType> type;
};

MemoryField Int32Field(std::u16string_view name);
MemoryField Float64Field(std::u16string_view name);
MemoryField TextField(std::u16string_view name);
MemoryField LineField(std::u16string_view name);

// A field's id is its number, and a record's id its row. It keeps no extents and offers no queries.
class MemoryTable : public CountedObject,
                    public CCommonDatabaseI,
                    public CCommonDBIDCrackerI,
                    public CCommonDBDirectAccessI,
                    public CCommonQueryProcessorI {
 public:
  using Fields = std::vector<MemoryField>;
  using Rows = std::vector<std::vector<Counted<CRDataType>>>;

  // The block size must be above zero, as the block count and the split of an id divide by it.
  explicit MemoryTable(Fields fields, Rows rows = {}, uint32_t block_size = 100);

  // Tells the connected sinks, as a table does whose rows were edited.
  void AnnounceChange() { messages_.OnDataChanged(); }

  void Connect(ConnectLink<CCmnDBMsgI>& link) override { messages_.Connect(link); }
  uint32_t GetFieldCount() const override { return static_cast<uint32_t>(fields_.size()); }
  Counted<CAttFieldI> GetField(uint32_t field) override;
  // Rounds up, so that a last block which is not full counts too: 3 rows in blocks of 2 give (3 +
  // 1) / 2 = 2. A table without rows has no blocks, and then IsBlockPresent is false for every
  // number.
  uint32_t GetBlockCount() override { return (GetRecordCount() + block_size_ - 1) / block_size_; }
  bool AreAllBlocksPresent() override { return true; }
  bool IsBlockPresent(uint32_t block) override { return block < GetBlockCount(); }
  Counted<CCommonDatabaseBlockI> GetBlock(uint32_t block,
                                          std::span<const uint32_t> fields) override;
  std::optional<FieldExtent> GetExtent(uint32_t) override { return std::nullopt; }
  // There is no cache to empty; the call is only counted, for a test to look at.
  void ClearCache() override { ++cache_clears; }
  CCommonDBIDCrackerI& GetIDCracker() override { return *this; }
  CCommonDBDirectAccessI& GetDirectAccess() override { return *this; }
  CCommonQueryProcessorI& GetQueryProcessor() override { return *this; }

  // With blocks of 100, position 3 of block 2 has id 203, and SplitID takes 203 apart into 2 and 3
  // again. Both only calculate, without looking whether such a row exists.
  std::optional<uint32_t> MakeID(RecordPosition record) override {
    return record.block * block_size_ + record.position;
  }
  std::optional<RecordPosition> SplitID(uint32_t id) override {
    return RecordPosition{id / block_size_, id % block_size_};
  }
  // Read from the rows at each call, so a row that a test adds counts at once, in the number of
  // blocks too.
  uint32_t GetRecordCount() override { return static_cast<uint32_t>(rows.size()); }
  std::optional<uint32_t> GetIDAtPosition(uint32_t position) override { return position; }
  std::optional<uint32_t> GetPositionOfID(uint32_t id) override { return id; }

  // Open for tests to edit. Connected sinks learn of an edit only when AnnounceChange is called
  // after it. Each row lists its values in the order of the fields.
  Rows rows;
  int block_reads = 0;
  int cache_clears = 0;

 private:
  Fields fields_;
  uint32_t block_size_;
  CCmnDBMsgSrcIm messages_;
};

}  // namespace jvx
