#include "storage/shape/plain_block.h"

#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <span>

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
  ClearKeepingRoom();
  if (record_count == 0) return Clear();
  try {
    record_count_ = record_count;
    asked_first_ = std::min(position, record_count - 1);
    LoadShapes(stream);
  } catch (...) {
    Clear();
    throw;
  }
}

void CBlockShape32Impl::Clear() {
  ClearKeepingRoom();
  records_ = std::vector<Record>();
  shapes_ = ShapeArrays(ShapeArrays::Unset{});
}

void CBlockShape32Impl::ClearKeepingRoom() {
  holds_points_ = false;
  record_count_ = 0;
  asked_first_ = 0;
  stream_ = nullptr;
  group_address_ = 0;
  passed_over_ = 0;
  records_.clear();
  shapes_.points.Clear();
  shapes_.part_starts.Clear();
}

// A cached block holds the room that its own shapes take, as a block read afresh does: room of
// any other size, lent by the block that came before, is let go rather than kept or grown (growing
// doubles it).
void CBlockShape32Impl::FitRoom(uint64_t records, uint64_t points, uint64_t part_starts) {
  if (shapes_.points.capacity() != points || shapes_.part_starts.capacity() != part_starts) {
    shapes_ = ShapeArrays(ShapeArrays::Unset{});
  }
  if (records_.capacity() != records) records_ = {};
}

void CBlockShape32Impl::StartRecords(uint64_t point_count, uint64_t part_count) {
  const uint64_t records = std::min(CheckedArrayLength<Record>(record_count_), kMaxReserved);
  const uint64_t points = std::min(point_count, kMaxReserved);
  const uint64_t parts = std::min(part_count, kMaxReserved);
  FitRoom(records, points, parts + 1);
  records_.reserve(records);
  shapes_.Reserve(points, parts);
}

void CBlockShape32Impl::LoadPoints(CCompStream& stream, RuleGeneration generation) {
  CShpPointDecompDisp dispatcher(generation);
  dispatcher.SetStream(stream);
  dispatcher.Init();
  if (dispatcher.IsAllNull()) {
    FitRoom(0, 0, 0);
  } else {
    holds_points_ = true;
    StartRecords(record_count_, record_count_);
    for (uint32_t i = 0; i < record_count_; ++i) {
      Record& record = records_.emplace_back();
      const std::optional<Point32> point = dispatcher.DecodePoint();
      if (!point) continue;
      record = {WithEndsRaised({point->x, point->y, point->x, point->y}), shapes_.part_count(), 1};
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
  if (dispatcher->IsAllNull()) {
    FitRoom(0, 0, 0);
  } else {
    ThrowArchiveBadIndexIfFalse(dispatcher->GetTotalPoints() > 0 && dispatcher->GetMaxPoints() > 0);
    DecodePolys(*dispatcher);
  }
  ThrowArchiveBadIndexIfFalse(dispatcher->Done());
  ReturnLines(std::move(dispatcher));
}

// A shape passed over fails where its decoding would (CShpLineDecompDisp::SkipShape), and is
// checked against the totals as a decoded one is, so the load fails where decoding all would.
void CBlockShape32Impl::DecodePolys(CShpLineDecompDisp& dispatcher) {
  const uint64_t total_points = dispatcher.GetTotalPoints();
  const uint64_t total_parts =
      dispatcher.IsSinglePart() ? record_count_ : dispatcher.GetTotalParts();
  // The room is what the totals give, as for a block read from its first shape. Shapes are passed
  // over only where that room is all reserved at once: the shapes passed over fit the totals when
  // they are decoded, so they never move those handed out. A shape kept here that goes beyond them
  // may move the arrays, but fails the load before anything is handed out.
  StartRecords(total_points, total_parts);
  const bool passes_over =
      asked_first_ > 0 && total_points <= kMaxReserved && total_parts <= kMaxReserved;
  CShpLineDecompDisp::ShapeBudget budget = {total_points, total_parts};
  const uint32_t kept = passes_over ? asked_first_ : 0;
  PassOver(dispatcher, kept, budget);
  for (uint32_t i = kept; i < (passes_over ? kept + 1 : record_count_); ++i) {
    Record& record = records_.emplace_back();
    const std::optional<ShapeSize> size = KeepShape(dispatcher, record);
    if (!size) continue;
    ThrowArchiveBadIndexIfFalse(size->points > 0 && size->points <= budget.points &&
                                size->parts <= budget.parts);
    budget.points -= size->points;
    budget.parts -= size->parts;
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
      passed_over_ += size.has_value();
    }
  }
}

std::optional<CBlockShape32Impl::ShapeSize> CBlockShape32Impl::KeepShape(
    CShpLineDecompDisp& dispatcher, Record& record) {
  const uint32_t first_part = shapes_.part_count();
  const size_t first_point = shapes_.points.size();
  const std::optional<Extent32> extent = dispatcher.DecodeShape(shapes_);
  if (!extent) return std::nullopt;
  record = {coding_ == PolyCoding::kPoly ? WithEndsRaised(*extent) : *extent, first_part,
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
      const std::optional<ShapeSize> size = KeepShape(*dispatcher, decoded);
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
