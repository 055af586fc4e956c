#include "query/browse/id_list_browser.h"

#include <algorithm>
#include <memory>
#include <span>
#include <utility>

#include "base/exception.h"
#include "base/sort_unique.h"

namespace jvx {
namespace {

// Children that are used again once they are released. A held one keeps their owner alive. Most
// browsing holds one at a time, so the first lives in the pool itself rather than on the heap.
template <typename Child>
class ChildPool {
 public:
  explicit ChildPool(CUnkParentI* owner) : owner_(owner), first_(owner) {}

  Counted<Child> Take() {
    if (first_.GetRefCount() == 0) return first_.Share(&first_);
    for (const auto& child : children_) {
      if (child->GetRefCount() == 0) return child->Share(child.get());
    }
    const auto& child = children_.emplace_back(std::make_unique<Child>(owner_));
    return child->Share(child.get());
  }

 private:
  CUnkParentI* owner_;
  Child first_;
  std::vector<std::unique_ptr<Child>> children_;
};

struct Entry {
  uint32_t block = 0;
  std::span<const uint32_t> positions = {};  // none for a whole block
};

class CObjInBlockBrowserImpl final : public CObjInBlockBrowserI, public CountedObject {
 public:
  explicit CObjInBlockBrowserImpl(CUnkParentI* block)
      : CountedObject(block, Residence::kEmbedded) {}

  void Aim(std::span<const uint32_t> positions) {
    positions_ = positions;
    Reset();
  }

  void Reset() override { next_ = 0; }
  std::optional<uint32_t> Next() override {
    return IsEnd() ? std::nullopt : std::optional(positions_[next_++]);
  }
  bool IsEnd() override { return next_ == positions_.size(); }

 private:
  std::span<const uint32_t> positions_;
  size_t next_ = 0;
};

class CSMBrowsedBlockImpl final : public CSMBrowsedBlockI, public CountedObject {
 public:
  explicit CSMBrowsedBlockImpl(CUnkParentI* browser)
      : CountedObject(browser, Residence::kEmbedded) {}

  void Aim(const Entry& entry) { entry_ = entry; }

  uint32_t GetBlockID() const override { return entry_.block; }
  bool IsFullBlock() const override { return entry_.positions.empty(); }
  Counted<CObjInBlockBrowserI> GetObjBrowser() override {
    if (IsFullBlock()) return nullptr;
    Counted<CObjInBlockBrowserImpl> browser = browsers_.Take();
    browser->Aim(entry_.positions);
    return browser;
  }

 private:
  Entry entry_;
  ChildPool<CObjInBlockBrowserImpl> browsers_{this};
};

class CBlockIDBrowserImpl2 final : public CSMBlockIDBrowserI, public CountedObject {
 public:
  explicit CBlockIDBrowserImpl2(std::span<const uint32_t> blocks) {
    if (blocks.size() > 1) many_.reserve(blocks.size());
    for (const uint32_t block : blocks) Add({block});
  }

  // Each id makes way for its position.
  CBlockIDBrowserImpl2(std::vector<uint32_t> ids, CSMIDCrackerI& cracker)
      : positions_(std::move(ids)) {
    for (uint32_t& id : positions_) Place(id, cracker);
  }

  // One record, the fetch of a single one, needs nothing more from the heap.
  explicit CBlockIDBrowserImpl2(RecordPosition record) : single_position_(record.position) {
    Add({record.block, {&single_position_, 1}});
  }

  void Reset() override { next_ = 0; }
  Counted<CSMBrowsedBlockI> Next() override {
    if (IsEnd()) return nullptr;
    Counted<CSMBrowsedBlockImpl> block = blocks_.Take();
    block->Aim(entries()[next_++]);
    return block;
  }
  bool IsEnd() override { return next_ == count_; }
  Counted<CSMBrowsedBlockI> SkipTo(uint32_t block) override {
    const std::span rest = entries().subspan(next_);
    next_ += std::ranges::lower_bound(rest, block, {}, &Entry::block) - rest.begin();
    return Next();
  }

 private:
  // Most selections lie in one block, whose entry is kept here rather than in a vector.
  std::span<const Entry> entries() const {
    return count_ <= 1 ? std::span(&single_, count_) : std::span<const Entry>(many_);
  }

  void Add(const Entry& entry) {
    if (count_ == 0) {
      single_ = entry;
    } else {
      if (count_ == 1) many_.push_back(single_);
      many_.push_back(entry);
    }
    ++count_;
  }

  // Turns `id`, which stays where it is, into its position and adds it to its block's entry.
  void Place(uint32_t& id, CSMIDCrackerI& cracker) {
    const std::optional<RecordPosition> record = cracker.Split(id);
    ThrowExceptionIfFalse(record.has_value());
    id = record->position;
    Entry* last = count_ == 0 ? nullptr : count_ == 1 ? &single_ : &many_.back();
    if (last == nullptr || last->block != record->block) {
      Add({record->block, {&id, 1}});
    } else {
      last->positions = {last->positions.data(), &id + 1};
    }
  }

  std::vector<uint32_t> positions_;
  uint32_t single_position_ = 0;
  Entry single_;
  std::vector<Entry> many_;
  size_t count_ = 0;
  size_t next_ = 0;
  ChildPool<CSMBrowsedBlockImpl> blocks_{this};
};

}  // namespace

Counted<CSMBlockIDBrowserI> BrowseBlockIds(std::vector<uint32_t> blocks) {
  SortUnique(blocks);
  return MakeCounted<CBlockIDBrowserImpl2>(blocks);
}

Counted<CSMBlockIDBrowserI> BrowseRecordIds(std::vector<uint32_t> ids, CSMIDCrackerI& cracker) {
  SortUnique(ids);
  return MakeCounted<CBlockIDBrowserImpl2>(std::move(ids), cracker);
}

Counted<CSMBlockIDBrowserI> BrowseRecord(RecordPosition record) {
  return MakeCounted<CBlockIDBrowserImpl2>(record);
}

}  // namespace jvx
