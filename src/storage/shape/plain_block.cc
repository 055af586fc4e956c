#include "storage/shape/plain_block.h"

#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <span>

#include "storage/codec/room.h"

namespace jvx {
namespace {

// How far a stored count is believed before the data bears it out.
constexpr uint64_t kMaxReserved = 1 << 16;

}  // namespace

std::unique_ptr<CShpLineDecompDisp> ShapeDecoderSpares::Take(PolyCoding coding) {
  std::unique_ptr<CShpLineDecompDisp>& spare = spares_[static_cast<size_t>(coding)];
  if (spare) return std::move(spare);
  return std::make_unique<CShpLineDecompDisp>(coding);
}

void ShapeDecoderSpares::GiveBack(std::unique_ptr<CShpLineDecompDisp> lines) {
  if (lines) spares_[static_cast<size_t>(lines->coding())] = std::move(lines);
}

void CBlockShape32Impl::LoadFor(uint32_t record_count, CCompStream& stream, uint32_t position) {
  Clear();
  if (record_count == 0) return;
  try {
    record_count_ = record_count;
    asked_first_ = std::min(position, record_count - 1);
    LoadShapes(stream);
    FitRoomToShapes();
  } catch (...) {
    Clear();
    throw;
  }
}

void CBlockShape32Impl::Clear() {
  holds_points_ = false;
  record_count_ = 0;
  asked_first_ = 0;
  stream_ = nullptr;
  group_address_ = 0;
  passed_over_ = 0;
  passed_over_room_ = {};
  records_ = std::vector<Record>();
  shapes_ = ShapeArrays(ShapeArrays::Unset{});
}

// Only as much as the totals bear out is reserved; beyond it the arrays grow as the shapes are
// read.
void CBlockShape32Impl::StartRecords(uint64_t point_count, uint64_t part_count) {
  records_.reserve(std::min(CheckedArrayLength<Record>(record_count_), kMaxReserved));
  shapes_.Reserve(std::min(point_count, kMaxReserved), std::min(part_count, kMaxReserved));
}

void CBlockShape32Impl::FitRoomToShapes() {
  FitTo(records_, records_.size());
  FitTo(shapes_.points, shapes_.points.size() + passed_over_room_.points);
  FitTo(shapes_.part_starts, shapes_.part_starts.size() + passed_over_room_.parts);
}

void CBlockShape32Impl::LoadPoints(CCompStream& stream, RuleGeneration generation) {
  CShpPointDecompDisp dispatcher(generation);
  dispatcher.SetStream(stream);
  dispatcher.Init();
  if (!dispatcher.IsAllNull()) {
    holds_points_ = true;
    StartRecords(record_count_, record_count_);
    for (uint32_t i = 0; i < record_count_; ++i) {
      Record& record = records_.emplace_back();
      const std::optional<Point32> point = dispatcher.DecodePoint();
      if (!point) continue;
      record = {WithEndsPast({point->x, point->y, point->x, point->y}), shapes_.part_count(), 1};
      *shapes_.points.Extend(1) = *point;
      *shapes_.part_starts.Extend(1) = record.first_part + 1;
    }
  }
  ThrowArchiveBadIndexIfFalse(dispatcher.Done());
}

void CBlockShape32Impl::LoadPolys(CCompStream& stream, PolyCoding coding) {
  stream_ = &stream;
  coding_ = coding;
  group_address_ = stream.bits().GetBitAddress();
  std::unique_ptr<CShpLineDecompDisp> dispatcher = TakeLines(coding);
  dispatcher->SetStream(stream);
  dispatcher->Init();
  if (!dispatcher->IsAllNull()) {
    ThrowArchiveBadIndexIfFalse(dispatcher->GetTotalPoints() > 0 && dispatcher->GetMaxPoints() > 0);
    DecodePolys(*dispatcher);
  }
  ThrowArchiveBadIndexIfFalse(dispatcher->Done());
  ReturnLines(std::move(dispatcher));
}

// A shape passed over fails where its decoding would (CShpLineDecompDisp::SkipShape), and is
// charged to the totals as a decoded one is, before its points are read; so the load fails where,
// and as soon as, decoding all would.
void CBlockShape32Impl::DecodePolys(CShpLineDecompDisp& dispatcher) {
  const uint64_t total_points = dispatcher.GetTotalPoints();
  const uint64_t total_parts =
      dispatcher.IsSinglePart() ? record_count_ : dispatcher.GetTotalParts();
  // The room is what the totals give, as for a block read from its first shape. Shapes are passed
  // over only where that room is all reserved at once: the shapes passed over fit the totals when
  // they are decoded, so they never move those handed out. A shape kept here may move the arrays
  // as they grow, but nothing is handed out before the load ends.
  StartRecords(total_points, total_parts);
  const bool passes_over =
      asked_first_ > 0 && total_points <= kMaxReserved && total_parts <= kMaxReserved;
  CShpLineDecompDisp::ShapeBudget budget = {total_points, total_parts};
  const uint32_t kept = passes_over ? asked_first_ : 0;
  PassOver(dispatcher, kept, budget);
  for (uint32_t i = kept; i < (passes_over ? kept + 1 : record_count_); ++i) {
    KeepShape(dispatcher, records_.emplace_back(), &budget);
  }
  PassOver(dispatcher, record_count_, budget);
}

// The shapes are passed over in batches; a failure within one fails the load.
void CBlockShape32Impl::PassOver(CShpLineDecompDisp& dispatcher, uint32_t end,
                                 CShpLineDecompDisp::ShapeBudget& budget) {
  constexpr uint32_t kBatch = 32;
  while (records_.size() < end) {
    std::array<std::optional<ShapeSize>, kBatch> sizes;
    const auto count = static_cast<uint32_t>(std::min<size_t>(end - records_.size(), kBatch));
    dispatcher.SkipShapes(std::span(sizes).first(count), budget);
    for (const std::optional<ShapeSize>& size : std::span(sizes).first(count)) {
      records_.emplace_back().passed_over = size.has_value();
      if (!size) continue;
      ++passed_over_;
      passed_over_room_.points += size->points;
      passed_over_room_.parts += size->parts;
    }
  }
}

std::optional<CBlockShape32Impl::ShapeSize> CBlockShape32Impl::KeepShape(
    CShpLineDecompDisp& dispatcher, Record& record, CShpLineDecompDisp::ShapeBudget* budget) {
  const uint32_t first_part = shapes_.part_count();
  const size_t first_point = shapes_.points.size();
  const std::optional<Extent32> extent = dispatcher.DecodeShape(shapes_, budget);
  if (!extent) return std::nullopt;
  record = {coding_ == PolyCoding::kPoly ? WithEndsPast(*extent) : *extent, first_part,
            shapes_.part_count() - first_part};
  return ShapeSize{static_cast<uint32_t>(shapes_.points.size() - first_point), record.part_count};
}

// The shapes passed over are read again from the group's start, with a dispatcher of their own.
void CBlockShape32Impl::DecodePassedOver() {
  CCompStream& stream = *stream_;
  stream.SeekByte(static_cast<uint32_t>(group_address_ / 8));
  stream.bits().Skip(group_address_ % 8);
  std::unique_ptr<CShpLineDecompDisp> dispatcher = TakeLines(coding_);
  dispatcher->SetStream(stream);
  dispatcher->Init();
  // The arrays' sizes after the last shape kept: what a failure leaves beyond belongs to no shape.
  size_t points = shapes_.points.size();
  size_t part_starts = shapes_.part_starts.size();
  try {
    for (uint32_t i = 0; i < record_count_ && passed_over_ > 0; ++i) {
      Record& record = records_[i];
      if (!record.passed_over) {
        dispatcher->SkipShape();
        continue;
      }
      Record decoded;
      const std::optional<ShapeSize> size = KeepShape(*dispatcher, decoded, nullptr);
      ThrowArchiveBadIndexIfFalse(size && size->points > 0);
      record = decoded;
      --passed_over_;
      points = shapes_.points.size();
      part_starts = shapes_.part_starts.size();
    }
  } catch (...) {
    shapes_.points.Shrink(points);
    shapes_.part_starts.Shrink(part_starts);
    throw;
  }
  ReturnLines(std::move(dispatcher));
}

std::unique_ptr<CShpLineDecompDisp> CBlockShape32Impl::TakeLines(PolyCoding coding) {
  if (spares_) return spares_->Take(coding);
  return std::make_unique<CShpLineDecompDisp>(coding);
}

void CBlockShape32Impl::ReturnLines(std::unique_ptr<CShpLineDecompDisp> lines) {
  if (spares_) spares_->GiveBack(std::move(lines));
}

inline const CBlockShape32Impl::Record* CBlockShape32Impl::ReadyRecord(uint32_t index) {
  if (IsAllNull()) return nullptr;
  if (records_[index].passed_over) DecodePassedOver();
  return records_[index].part_count == 0 ? nullptr : &records_[index];
}

std::optional<Counted<CShape32I>> CBlockShape32Impl::GetShape(uint32_t index) {
  if (index >= record_count_) return std::nullopt;
  const Record* record = ReadyRecord(index);
  if (!record) return Counted<CShape32I>();
  Counted<CShape32BlockImpl> view = views_.Take();
  view->Bind(type_, holds_points_, record->extent,
             ShapeParts::Of(shapes_, record->first_part, record->part_count));
  return Counted<CShape32I>(std::move(view));
}

// A view's extent is the record's, whatever its type.
std::optional<Extent32> CBlockShape32Impl::GetExtent(uint32_t index) {
  if (index >= record_count_) return std::nullopt;
  const Record* record = ReadyRecord(index);
  return record ? std::optional(record->extent) : std::nullopt;
}

// Those passed over after the first are not known.
size_t CBlockShape32Impl::GetExtents(uint32_t first, std::span<std::optional<Extent32>> extents) {
  if (extents.empty()) return 0;
  extents[0] = GetExtent(first);
  if (first >= record_count_) return 1;
  const size_t room = std::min<size_t>(extents.size(), record_count_ - first);
  size_t count = 1;
  for (; count < room; ++count) {
    if (!IsAllNull() && records_[first + count].passed_over) break;
    const Record* record = ReadyRecord(static_cast<uint32_t>(first + count));
    extents[count] = record ? std::optional(record->extent) : std::nullopt;
  }
  return count;
}

void CBlockShape32Impl1::LoadShapes(CCompStream& stream) {
  if (kind_ == RuleKind::kPoint) return LoadPoints(stream, RuleGeneration::k1);
  if (kind_ == RuleKind::kLine) return LoadPolys(stream, PolyCoding::kLine);
  if (kind_ == RuleKind::kBoundary) return LoadPolys(stream, PolyCoding::kBoundary);
  ThrowNotSupportedException();
}

void CBlockShape32Impl2::LoadShapes(CCompStream& stream) {
  if (rule_ == kPointRule) return LoadPoints(stream, RuleGeneration::k2);
  if (rule_ == kPolyRule) return LoadPolys(stream, PolyCoding::kPoly);
  ThrowNotSupportedException();
}

}  // namespace jvx
