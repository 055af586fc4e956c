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

void CBlockShape32Impl::LoadPart(uint32_t record_count, CCompStream& stream, uint32_t first,
                                 uint32_t end) {
  ClearKeepingRoom();
  if (record_count == 0) return Clear();
  try {
    record_count_ = record_count;
    wanted_ = std::min(end, record_count);
    first_wanted_ = std::min(first, wanted_);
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
  ready_ = 0;
  first_wanted_ = 0;
  wanted_ = 0;
  records_.clear();
  shapes_.points.Clear();
  shapes_.part_starts.Clear();
  ReturnLines(std::move(lines_));
  rest_ = {};
}

// The arrays grow by doubling, so this block's own room may come to twice what it needs: only more
// than twice that is let go, lest blocks of much the same size take turns in making room anew.
void CBlockShape32Impl::FitRoom(uint64_t records, uint64_t points, uint64_t part_starts) {
  if (shapes_.points.capacity() > 4 * points || shapes_.part_starts.capacity() > 4 * part_starts) {
    shapes_ = ShapeArrays(ShapeArrays::Unset{});
  }
  if (records_.capacity() > 4 * records) records_ = {};
}

void CBlockShape32Impl::StartRecords(uint64_t point_count, uint64_t part_count) {
  FitRoom(record_count_, point_count, part_count + 1);
  records_.reserve(std::min(CheckedArrayLength<Record>(record_count_), kMaxReserved));
  shapes_.Reserve(std::min(point_count, kMaxReserved), std::min(part_count, kMaxReserved));
}

void CBlockShape32Impl::LoadPoints(CCompStream& stream, RuleGeneration generation) {
  ready_ = record_count_;  // points are decoded at once
  CShpPointDecompDisp dispatcher(generation);
  dispatcher.SetStream(stream);
  dispatcher.Init();
  if (dispatcher.IsAllNull()) return FitRoom(0, 0, 0);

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

void CBlockShape32Impl::LoadPolys(CCompStream& stream, PolyCoding coding) {
  rest_ = {.stream = &stream, .coding = coding, .group_address = stream.bits().GetBitAddress()};
  if (wanted_ < record_count_) {
    lines_ = TakeLines(coding);
    return StartPolys(*lines_);
  }
  std::unique_ptr<CShpLineDecompDisp> dispatcher = TakeLines(coding);
  StartPolys(*dispatcher);
  ReturnLines(std::move(dispatcher));
}

void CBlockShape32Impl::StartPolys(CShpLineDecompDisp& dispatcher) {
  dispatcher.SetStream(*rest_.stream);
  dispatcher.Init();
  if (dispatcher.IsAllNull()) {
    ReturnLines(std::move(lines_));
    ready_ = record_count_;
    return FitRoom(0, 0, 0);
  }

  const uint64_t total_points = dispatcher.GetTotalPoints();
  const uint64_t total_parts =
      dispatcher.IsSinglePart() ? record_count_ : dispatcher.GetTotalParts();
  ThrowArchiveBadIndexIfFalse(total_points > 0 && dispatcher.GetMaxPoints() > 0);
  // A shape is checked against the totals once it is read, so the arrays never hold more than
  // the totals and one largest shape. Only where that fits in what is believed at once are shapes
  // left for later.
  const uint64_t most_points = total_points + dispatcher.GetMaxPoints();
  const uint64_t most_part_starts = 1 + total_parts + dispatcher.GetMaxParts();
  if ((wanted_ < record_count_ || first_wanted_ > 0) && most_points <= kMaxReserved &&
      most_part_starts <= kMaxReserved) {
    FitRoom(record_count_, most_points, most_part_starts);
    records_.reserve(record_count_);
    shapes_.Reserve(most_points, most_part_starts);
  } else {
    first_wanted_ = 0;
    wanted_ = record_count_;
    StartRecords(total_points, total_parts);
  }
  DecodePolys(dispatcher, first_wanted_, wanted_);
}

void CBlockShape32Impl::DecodePolys(CShpLineDecompDisp& dispatcher, uint32_t keep, uint32_t end) {
  const uint64_t total_points = dispatcher.GetTotalPoints();
  const uint64_t total_parts =
      dispatcher.IsSinglePart() ? record_count_ : dispatcher.GetTotalParts();
  const auto add = [this](const Record& record, uint64_t points, uint64_t parts) {
    rest_.points_read += points;
    rest_.parts_read += parts;
    rest_.passed_over += record.passed_over;
    records_.push_back(record);
    ++ready_;
    rest_.points = shapes_.points.size();
    rest_.part_starts = shapes_.part_starts.size();
  };
  // The shapes passed over go in batches. A failure within one leaves the shapes before it in the
  // batch unread, which is as far as the records go: they are read again with the rest.
  constexpr uint32_t kBatch = 32;
  while (ready_ < std::min(keep, end)) {
    std::array<std::optional<CShpLineDecompDisp::ShapeSize>, kBatch> sizes;
    const uint32_t count = std::min(std::min(keep, end) - ready_, kBatch);
    CShpLineDecompDisp::ShapeBudget budget = {total_points - rest_.points_read,
                                              total_parts - rest_.parts_read};
    dispatcher.SkipShapes(std::span(sizes).first(count), budget);
    // The batch's sums are added once, where the shapes kept below are added one by one.
    uint64_t points = 0;
    uint64_t parts = 0;
    uint32_t passed_over = 0;
    for (const std::optional<CShpLineDecompDisp::ShapeSize>& size : std::span(sizes).first(count)) {
      records_.emplace_back().passed_over = size.has_value();
      if (!size) continue;
      points += size->points;
      parts += size->parts;
      ++passed_over;
    }
    rest_.points_read += points;
    rest_.parts_read += parts;
    rest_.passed_over += passed_over;
    ready_ += count;
    rest_.points = shapes_.points.size();
    rest_.part_starts = shapes_.part_starts.size();
  }
  while (ready_ < end) {
    Record record;
    const size_t first_point = shapes_.points.size();
    const bool is_null = !KeepShape(dispatcher, record);
    const uint64_t points = shapes_.points.size() - first_point;
    const uint64_t parts = record.part_count;
    ThrowArchiveBadIndexIfFalse((is_null || points > 0) &&
                                rest_.points_read + points <= total_points &&
                                rest_.parts_read + parts <= total_parts);
    add(record, points, parts);
  }
  if (ready_ == record_count_) {
    ReturnLines(std::move(lines_));
    return;
  }
  rest_.address = rest_.stream->bits().GetBitAddress();
}

bool CBlockShape32Impl::KeepShape(CShpLineDecompDisp& dispatcher, Record& record) {
  const uint32_t first_part = shapes_.part_count();
  const std::optional<Extent32> extent = dispatcher.DecodeShape(shapes_);
  if (!extent) return false;
  record = {rest_.coding == PolyCoding::kPoly ? WithEndsRaised(*extent) : *extent, first_part,
            shapes_.part_count() - first_part};
  return true;
}

void CBlockShape32Impl::DecodeFurther(uint32_t index) {
  if (index < ready_) return DecodePassedOver();
  CCompStream& stream = *rest_.stream;
  if (rest_.lost) {
    // The dispatcher's state went with the failure: read the shapes before again to rebuild it.
    stream.SeekByte(static_cast<uint32_t>(rest_.group_address / 8));
    stream.bits().Skip(rest_.group_address % 8);
    ReturnLines(std::move(lines_));
    lines_ = TakeLines(rest_.coding);
    lines_->SetStream(stream);
    lines_->Init();
    for (uint32_t i = 0; i < ready_; ++i) lines_->Skip();
    shapes_.points.Shrink(rest_.points);
    shapes_.part_starts.Shrink(rest_.part_starts);
    records_.resize(ready_);
  } else {
    stream.SeekByte(static_cast<uint32_t>(rest_.address / 8));
    stream.bits().Skip(rest_.address % 8);
    lines_->SetStream(stream);
  }
  rest_.lost = true;
  DecodePolys(*lines_, index, DecodingEnd(index, ready_, record_count_));
  rest_.lost = false;
}

// The shapes passed over are read again from the group's start, with a dispatcher of their own so
// that the one left for the later shapes keeps its place.
void CBlockShape32Impl::DecodePassedOver() {
  CCompStream& stream = *rest_.stream;
  stream.SeekByte(static_cast<uint32_t>(rest_.group_address / 8));
  stream.bits().Skip(rest_.group_address % 8);
  std::unique_ptr<CShpLineDecompDisp> taken = TakeLines(rest_.coding);
  CShpLineDecompDisp& dispatcher = *taken;
  dispatcher.SetStream(stream);
  dispatcher.Init();
  // What a failure before left in them belongs to no shape.
  shapes_.points.Shrink(rest_.points);
  shapes_.part_starts.Shrink(rest_.part_starts);
  for (uint32_t i = 0; i < ready_ && rest_.passed_over > 0; ++i) {
    Record& record = records_[i];
    if (!record.passed_over) {
      dispatcher.SkipShape();
      continue;
    }
    const size_t first_point = shapes_.points.size();
    Record decoded;
    ThrowArchiveBadIndexIfFalse(KeepShape(dispatcher, decoded) &&
                                shapes_.points.size() > first_point);
    record = decoded;
    --rest_.passed_over;
    rest_.points = shapes_.points.size();
    rest_.part_starts = shapes_.part_starts.size();
  }
  ReturnLines(std::move(taken));
}

std::unique_ptr<CShpLineDecompDisp> CBlockShape32Impl::TakeLines(PolyCoding coding) {
  if (spares_) return spares_->Take(coding);
  return std::make_unique<CShpLineDecompDisp>(coding);
}

void CBlockShape32Impl::ReturnLines(std::unique_ptr<CShpLineDecompDisp> lines) {
  if (spares_) spares_->GiveBack(std::move(lines));
}

inline const CBlockShape32Impl::Record* CBlockShape32Impl::ReadyRecord(uint32_t index) {
  if (index >= ready_ || (!IsAllNull() && records_[index].passed_over)) DecodeFurther(index);
  if (IsAllNull() || records_[index].part_count == 0) return nullptr;
  return &records_[index];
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

// Those decoded with the first, and not passed over, are known.
size_t CBlockShape32Impl::GetExtents(uint32_t first, std::span<std::optional<Extent32>> extents) {
  if (extents.empty()) return 0;
  extents[0] = GetExtent(first);
  if (first >= record_count_) return 1;
  const size_t room = std::min<size_t>(extents.size(), record_count_ - first);
  size_t count = 1;
  if (IsAllNull()) {
    std::fill(extents.begin() + 1, extents.begin() + static_cast<ptrdiff_t>(room), std::nullopt);
    return room;
  }
  for (; count < room && first + count < ready_; ++count) {
    const Record& record = records_[first + count];
    if (record.passed_over) break;
    extents[count] = record.part_count == 0 ? std::nullopt : std::optional(record.extent);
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
