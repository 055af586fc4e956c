#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "storage/table.h"
#include "tables/engine/block.h"
#include "tables/engine/source_table.h"
#include "tables/table.h"

namespace jvx {

// A CommonDB table with the blocks, record ids and extents of an engine table. A derived class adds
// the fields, and says how their values come about. Of the queries, it offers GetBlocksInRect.
class EngineBackedTable : public CCommonDatabaseI,
                          public CCommonDBIDCrackerI,
                          public CCommonDBDirectAccessI,
                          public CCommonQueryProcessorI {
 public:
  uint32_t GetFieldCount() const final { return static_cast<uint32_t>(fields_.size()); }
  Counted<CAttFieldI> GetField(uint32_t field) final;
  uint32_t GetBlockCount() final { return direct_access_->GetBlockCount(); }
  bool AreAllBlocksPresent() final { return direct_access_->IsIdentityNumbering(); }
  bool IsBlockPresent(uint32_t block) final { return direct_access_->IsBlockPresent(block); }
  Counted<CCommonDatabaseBlockI> GetBlock(uint32_t block, std::span<const uint32_t> fields) final;
  // Keeps one block given back, released, for the next block made.
  void GiveBackBlock(Counted<CCommonDatabaseBlockI> block) final;
  std::optional<FieldExtent> GetExtent(uint32_t field) final { return source_->GetExtent(field); }
  void ClearCache() override;
  CCommonDBIDCrackerI& GetIDCracker() final { return *this; }
  CCommonDBDirectAccessI& GetDirectAccess() final { return *this; }
  CCommonQueryProcessorI& GetQueryProcessor() final { return *this; }

  std::optional<uint32_t> MakeID(RecordPosition record) final { return cracker_->Join(record); }
  std::optional<RecordPosition> SplitID(uint32_t id) final { return cracker_->Split(id); }

  uint32_t GetRecordCount() final { return direct_access_->GetTotalRecordCount(); }
  std::optional<uint32_t> GetIDAtPosition(uint32_t position) final {
    return direct_access_->RecordNumberToId(position);
  }
  std::optional<uint32_t> GetPositionOfID(uint32_t id) final {
    return direct_access_->IdToRecordNumber(id);
  }

  Blocks GetBlocksInRect(uint32_t field, const RectF64& rect) final;

 protected:
  // When a request that repeats the last one is answered with the same block.
  enum class BlockReuse { kOnceReleased, kAlways };

  EngineBackedTable(Counted<CSMLLDatabaseI> engine, Counted<CSMBlockSetI> blocks, BlockReuse reuse);

  // `source` is the engine field whose extents and indexes are those of the new field.
  void AppendField(Counted<CAttFieldI> field, std::optional<uint32_t> source);
  // The table has all of `fields`.
  virtual Counted<ReadPlan> MakePlan(std::span<const uint32_t> fields) = 0;

  const SourceTable& source() const { return *source_; }
  const Counted<CSMDirectAccessI>& direct_access() const { return direct_access_; }

 private:
  static constexpr size_t kMaxPlans = 32;

  struct PlanEntry {
    std::vector<uint32_t> fields;
    Counted<ReadPlan> plan;
  };

  // Empty when a field is out of range.
  Counted<ReadPlan> FindPlan(std::span<const uint32_t> fields);

  Counted<SourceTable> source_;
  Counted<CSMBlockSetI> blocks_;
  Counted<CSMDirectAccessI> direct_access_;
  Counted<CSMIDCrackerI> cracker_;
  BlockReuse reuse_;
  std::vector<Counted<CAttFieldI>> fields_;
  std::vector<PlanEntry> plans_;  // oldest first
  Counted<CCmnDbBlockSMImpl> last_block_;
  // A block that nobody else holds and that holds no engine block, for the next one made.
  Counted<CCmnDbBlockSMImpl> spare_block_;
};

}  // namespace jvx
