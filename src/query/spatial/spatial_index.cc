/*
 * Tells which blocks of a table may hold something in a rectangle, by comparing it with one stored
 * extent for each block. Load reads the extents at the first call, through the ReadExtents of the
 * format, and groups them into runs of 64 with an enclosing box. FindInRect then passes over a
 * whole run whose box misses the rectangle.
 */
#include "query/spatial/spatial_index.h"

#include <algorithm>
#include <utility>

#include "base/exception.h"
#include "storage/stream/structured_reads.h"

namespace jvx {
namespace {

constexpr size_t kBlocksPerRun = 64;
constexpr uint64_t kBoxBits = 4 * 32;
constexpr Extent32 kEverywhere = {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX};
// The start value for Enclose: the first box replaces it, since min and max then keep the sides of
// that box.
constexpr Extent32 kNowhere = {INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};

bool Meets(const Extent32& box, const Extent32& rect) {
  return rect.x_min <= box.x_end && rect.x_end >= box.x_min && rect.y_min <= box.y_end &&
         rect.y_end >= box.y_min;
}

bool Meets(const BlockExtent& extent, const Extent32& rect) {
  return extent.state == ExtentState::kKnown ? Meets(extent.box, rect)
                                             : extent.state == ExtentState::kUnbounded;
}

// One unbounded block widens its run to everywhere, so that the run is never passed over.
Extent32 Enclose(const Extent32& run, const BlockExtent& extent) {
  if (extent.state == ExtentState::kEmpty) return run;
  const Extent32& box = extent.state == ExtentState::kKnown ? extent.box : kEverywhere;
  return {std::min(run.x_min, box.x_min), std::min(run.y_min, box.y_min),
          std::max(run.x_end, box.x_end), std::max(run.y_end, box.y_end)};
}

Extent32 ReadBox(CCompStream& stream) {
  // Braces evaluate from left to right, which keeps the four reads in file order.
  return {ReadInt32FromStream(stream), ReadInt32FromStream(stream), ReadInt32FromStream(stream),
          ReadInt32FromStream(stream)};
}

// A format-1 entry stores the ends one past the largest coordinates.
Extent32 ReadBoxWithEnds(CCompStream& stream) {
  return WithEndsPast(ReadBox(stream), WrappedEnds{});
}

// An entry stores the largest coordinates themselves.
BlockExtent ReadEntry(CCompStream& stream) {
  const uint32_t kind = ReadVarLengthBits(stream, kHeaderVarintWidth);
  if (kind == static_cast<uint32_t>(ExtentState::kEmpty)) return {ExtentState::kEmpty};
  if (kind != static_cast<uint32_t>(ExtentState::kKnown)) return {ExtentState::kUnbounded};
  return {ExtentState::kKnown, WithEndsPast(ReadBox(stream))};
}

}  // namespace

Selection SpatialIndexBase::FindInRect(const Extent32& rect) {
  Load();
  // The embedded browser serves one result at a time. While a caller still holds it, another is
  // made, so that the earlier selection is not overwritten.
  Counted<CSMBlockIDBrowserIm> found = browser_.GetRefCount() == 0
                                           ? browser_.Share(&browser_)
                                           : MakeCounted<CSMBlockIDBrowserIm>(table_);
  found->Reset(static_cast<uint32_t>(extents_.size()));
  for (size_t run = 0; run < runs_.size(); ++run) {
    if (!Meets(runs_[run], rect)) continue;
    const size_t end = std::min((run + 1) * kBlocksPerRun, extents_.size());
    for (size_t block = run * kBlocksPerRun; block < end; ++block) {
      if (Meets(extents_[block], rect)) found->Select(static_cast<uint32_t>(block));
    }
  }
  // Not exact: a box can meet the rectangle where no shape of the block does.
  return {std::move(found), false};
}

std::optional<BlockExtent> SpatialIndexBase::GetBlockExtent(uint32_t block) {
  Load();
  return block < extents_.size() ? std::optional(extents_[block]) : std::nullopt;
}

void SpatialIndexBase::Load() {
  if (loaded_) return;
  try {
    extents_ = ReadExtents(stream_);
  } catch (...) {
    RethrowNamingFile(stream_.GetFileName());
  }
  // Rounded up for a short last run: 130 blocks give (130 + 63) / 64 = 3 runs.
  runs_.assign((extents_.size() + kBlocksPerRun - 1) / kBlocksPerRun, kNowhere);
  for (size_t block = 0; block < extents_.size(); ++block) {
    Extent32& run = runs_[block / kBlocksPerRun];
    run = Enclose(run, extents_[block]);
  }
  // Set last, so that after a failed read the next call reads again.
  loaded_ = true;
}

std::vector<BlockExtent> CSMSpatialIndexImpl::ReadExtents(CCompStream& stream) const {
  stream.SeekByte(0);
  stream.RequireRoomFor(block_count_, kBoxBits);
  std::vector<BlockExtent> extents(block_count_);
  for (BlockExtent& extent : extents) extent = {ExtentState::kKnown, ReadBoxWithEnds(stream)};
  return extents;
}

std::vector<BlockExtent> CSMSpatialIndexImpl2::ReadExtents(CCompStream& stream) const {
  constexpr uint64_t kUnusedHeaderBits = 6 * 32;
  stream.SeekByte(address_);
  SkipStreamBits(stream, kUnusedHeaderBits);
  stream.RequireRoomFor(file_.entry_count, kHeaderVarintWidth + 1);

  std::vector<BlockExtent> extents;
  extents.reserve(file_.block_count);
  uint32_t wanted = 0;  // the block whose entry comes next
  for (uint32_t entry = 0; entry < file_.entry_count; ++entry) {
    const BlockExtent extent = ReadEntry(stream);
    // Entries differ in length, so an unwanted one must be read to reach the next. With
    // block_entries {0, 2}, entry 1 is dropped and entry 2 becomes block 1. The count is compared
    // first, because EntryOf would index past the list once each block has its extent.
    if (wanted == file_.block_count || file_.EntryOf(wanted) != entry) continue;
    extents.push_back(extent);
    ++wanted;
  }
  return extents;
}

}  // namespace jvx
