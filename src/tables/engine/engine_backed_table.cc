#include "tables/engine/engine_backed_table.h"

#include <algorithm>
#include <utility>

#include "tables/engine/browsers.h"

namespace jvx {

EngineBackedTable::EngineBackedTable(Counted<CSMLLDatabaseI> engine, Counted<CSMBlockSetI> blocks,
                                     BlockReuse reuse)
    : source_(MakeCounted<SourceTable>(engine)),
      blocks_(std::move(blocks)),
      direct_access_(engine->CreateDirectAccess()),
      cracker_(engine->GetIdCracker()),
      reuse_(reuse) {}

void EngineBackedTable::AppendField(Counted<CAttFieldI> field, std::optional<uint32_t> source) {
  fields_.push_back(std::move(field));
  source_->AddField(source);
}

Counted<CAttFieldI> EngineBackedTable::GetField(uint32_t field) {
  return field < fields_.size() ? fields_[field] : nullptr;
}

Counted<ReadPlan> EngineBackedTable::FindPlan(std::span<const uint32_t> fields) {
  for (const PlanEntry& entry : plans_) {
    if (std::ranges::equal(entry.fields, fields)) return entry.plan;
  }
  if (!fields.empty() && std::ranges::max(fields) >= GetFieldCount()) return nullptr;
  if (plans_.size() == kMaxPlans) plans_.erase(plans_.begin());
  plans_.push_back({{fields.begin(), fields.end()}, MakePlan(fields)});
  return plans_.back().plan;
}

Counted<CCommonDatabaseBlockI> EngineBackedTable::GetBlock(uint32_t block,
                                                           std::span<const uint32_t> fields) {
  Counted<ReadPlan> plan = FindPlan(fields);
  if (!plan) return nullptr;
  if (last_block_ && last_block_->WasReadFor(block, *plan) &&
      (reuse_ == BlockReuse::kAlways || last_block_.GetUnknown()->GetRefCount() == 1)) {
    return last_block_;
  }
  if (block >= GetBlockCount()) return nullptr;

  // The last block lets go of its engine block first, so that this can make room in the block
  // set. Where nobody else holds it, or a block was given back, that room serves the new one.
  if (last_block_ && last_block_.GetUnknown()->GetRefCount() == 1) {
    last_block_->Release();
    spare_block_ = std::move(last_block_);
  }
  last_block_.Reset();
  if (spare_block_) {
    Counted<CCmnDbBlockSMImpl> reused = std::move(spare_block_);
    reused->Rebind(*blocks_->GetBlock(block), std::move(plan));
    last_block_ = std::move(reused);
  } else {
    last_block_ =
        MakeCounted<CCmnDbBlockSMImpl>(source_, *blocks_->GetBlock(block), std::move(plan));
  }
  return last_block_;
}

void EngineBackedTable::GiveBackBlock(Counted<CCommonDatabaseBlockI> block) {
  // One that anybody else holds, the last block among them, stays theirs.
  if (!block || block->GetOwnerTag() != source_.get() || block.GetUnknown()->GetRefCount() != 1) {
    return;
  }
  // Only the blocks that this table makes carry its source table.
  auto* given = static_cast<CCmnDbBlockSMImpl*>(block.get());
  // Its engine block goes now, as it would if the block ended.
  given->Release();
  spare_block_ = {block.GetUnknown(), given};
}

void EngineBackedTable::ClearCache() {
  spare_block_.Reset();
  last_block_.Reset();
  blocks_->ClearCache();
}

EngineBackedTable::Blocks EngineBackedTable::GetBlocksInRect(uint32_t field, const RectF64& rect) {
  return MakeCounted<CBlockIDBrowserWrap>(source_->FindBlocks(field, rect));
}

}  // namespace jvx
