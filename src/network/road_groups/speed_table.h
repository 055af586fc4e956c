#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/counted.h"
#include "network/road_groups/road_groups.h"
#include "tables/table.h"

namespace jvx {

// A table with the fields "name", "speed" and optionally "query", held in memory. It serves as a
// set of road groups, one for each row, and as a table of one block that shows the edited speeds,
// always as doubles. An edit tells nobody: whoever makes it flushes the network's caches.
class CRoadGroupsSpeedInfoEditor final : public CountedObject,
                                         public CRoadGroupsInfoEditorI,
                                         public CCommonDatabaseI,
                                         private CCommonDBIDCrackerI,
                                         private CCommonDBDirectAccessI,
                                         private CCommonQueryProcessorI {
 public:
  // Throws the plain CException when the table lacks a field, has a value of the wrong kind, or
  // cannot be read.
  explicit CRoadGroupsSpeedInfoEditor(Counted<CCommonDatabaseI> table);

  uint32_t GetCount() const override { return groups_.GetCount(); }
  std::optional<float> GetValue(uint32_t group) const override { return groups_.GetValue(group); }
  std::u16string_view GetName(uint32_t group) const override { return groups_.GetName(group); }
  std::optional<std::u16string_view> GetQuery(uint32_t group) const override;
  bool SetValue(uint32_t group, float value) override { return groups_.SetValue(group, value); }
  bool SetName(uint32_t, std::u16string_view) override { return false; }

  void Connect(ConnectLink<CCmnDBMsgI>& link) override { table_->Connect(link); }
  uint32_t GetFieldCount() const override { return table_->GetFieldCount(); }
  Counted<CAttFieldI> GetField(uint32_t field) override { return table_->GetField(field); }
  bool AddField(std::u16string_view name, FormulaMode mode, std::u16string_view formula) override {
    return table_->AddField(name, mode, formula);
  }
  uint32_t GetBlockCount() override { return 1; }
  bool AreAllBlocksPresent() override { return true; }
  bool IsBlockPresent(uint32_t block) override { return block == 0; }
  // The block number is not looked at. Throws kCheckFailed for a field that some row cannot give.
  Counted<CCommonDatabaseBlockI> GetBlock(uint32_t block,
                                          std::span<const uint32_t> fields) override;
  std::optional<FieldExtent> GetExtent(uint32_t field) override { return table_->GetExtent(field); }
  void ClearCache() override { table_->ClearCache(); }
  CCommonDBIDCrackerI& GetIDCracker() override { return *this; }
  CCommonDBDirectAccessI& GetDirectAccess() override { return *this; }
  CCommonQueryProcessorI& GetQueryProcessor() override { return *this; }

 private:
  using Row = std::vector<Counted<CRDataType>>;

  // A record's id is its row.
  std::optional<uint32_t> MakeID(RecordPosition record) override { return record.position; }
  std::optional<RecordPosition> SplitID(uint32_t id) override { return RecordPosition{0, id}; }
  uint32_t GetRecordCount() override { return GetCount(); }
  std::optional<uint32_t> GetIDAtPosition(uint32_t position) override;
  std::optional<uint32_t> GetPositionOfID(uint32_t id) override { return GetIDAtPosition(id); }

  void LoadRows();
  Counted<CRDataType> GetCell(uint32_t row, uint32_t field) const;

  Counted<CCommonDatabaseI> table_;
  uint32_t speed_field_ = 0;
  CRoadGroupsInfoImpl groups_;
  std::vector<std::u16string> queries_;  // none without that field
  std::vector<Row> rows_;                // as stored; copied when a block is first asked for
};

}  // namespace jvx
