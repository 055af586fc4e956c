#include "storage/shape/plain_block.h"

#include <algorithm>

namespace jvx {
namespace {

// How far a stored count is believed before the data bears it out.
constexpr uint64_t kMaxReserved = 1 << 16;

}  // namespace

void CBlockShape32Impl::Load(uint32_t record_count, CCompStream& stream) {
  Clear();
  if (record_count == 0) return;
  try {
    record_count_ = record_count;
    LoadShapes(stream);
  } catch (...) {
    Clear();
    throw;
  }
}

void CBlockShape32Impl::Clear() {
  record_count_ = 0;
  records_ = std::vector<Record>();
  shapes_ = ShapeArrays();
}

void CBlockShape32Impl::StartRecords(uint64_t point_count, uint64_t part_count) {
  records_.reserve(std::min(CheckedArrayLength<Record>(record_count_), kMaxReserved));
  shapes_.points.MakeRoom(std::min(point_count, kMaxReserved));
  shapes_.part_starts.MakeRoom(std::min(part_count, kMaxReserved));
}

void CBlockShape32Impl::LoadPoints(CCompStream& stream, RuleGeneration generation) {
  CShpPointDecompDisp dispatcher(generation);
  dispatcher.SetStream(stream);
  dispatcher.Init();
  if (dispatcher.IsAllNull()) return;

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
  CShpLineDecompDisp dispatcher(coding);
  dispatcher.SetStream(stream);
  dispatcher.Init();
  if (dispatcher.IsAllNull()) return;

  const uint32_t total_points = dispatcher.GetTotalPoints();
  const uint32_t total_parts =
      dispatcher.IsSinglePart() ? record_count_ : dispatcher.GetTotalParts();
  ThrowArchiveBadIndexIfFalse(total_points > 0 && dispatcher.GetMaxPoints() > 0);
  StartRecords(total_points, total_parts);
  for (uint32_t i = 0; i < record_count_; ++i) {
    Record& record = records_.emplace_back();
    const size_t first_point = shapes_.points.size();
    const uint32_t first_part = shapes_.part_count();
    const std::optional<Extent32> extent = dispatcher.DecodeShape(shapes_);
    if (!extent) continue;
    ThrowArchiveBadIndexIfFalse(shapes_.points.size() > first_point &&
                                shapes_.points.size() <= total_points &&
                                shapes_.part_count() <= total_parts);
    record = {coding == PolyCoding::kPoly ? WithEndsRaised(*extent) : *extent, first_part,
              shapes_.part_count() - first_part};
  }
}

std::optional<Counted<CShape32I>> CBlockShape32Impl::GetShape(uint32_t index) {
  if (index >= record_count_) return std::nullopt;
  if (IsAllNull() || records_[index].part_count == 0) return Counted<CShape32I>();
  const Record& record = records_[index];
  Counted<CShape32BlockImpl> view = views_.Take();
  view->Bind(type_, holds_points_, record.extent,
             ShapeParts::Of(shapes_, record.first_part, record.part_count));
  return Counted<CShape32I>(std::move(view));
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
