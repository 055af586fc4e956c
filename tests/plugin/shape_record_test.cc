// The shape records handed to the host: their bytes, whether the shape lends its points or copies
// them, and nothing left over from a larger shape written before.

#include "plugin/dataset/shape_record.h"

#include <gmock/gmock.h>

#include <cstring>
#include <limits>
#include <span>
#include <vector>

#include "values/geometry/memory_shape.h"

namespace jvx {
namespace {

// Keeps its points side by side and lends them, as the shapes of a decoded block do.
class LendingShape final : public CShape32I {
 public:
  LendingShape(const CShape32I& source, uint32_t part_count) {
    starts_.push_back(0);
    for (uint32_t part = 0; part < part_count; ++part) {
      const uint32_t size = *source.GetPartPointCount(part);
      points_.resize(points_.size() + size);
      source.GetPoints(part, std::span(points_).last(size));
      starts_.push_back(static_cast<uint32_t>(points_.size()));
    }
  }

  ShapeType GetShapeType() const override { return ShapeType::kLine; }
  std::optional<Extent32> GetExtent() const override { return std::nullopt; }
  std::optional<Point32> GetLabelPoint() const override { return std::nullopt; }
  uint32_t GetPartCount() const override { return static_cast<uint32_t>(starts_.size() - 1); }
  std::optional<uint32_t> GetPartPointCount(uint32_t part) const override {
    return BorrowPoints(part).size();
  }
  bool GetPointsAt(uint32_t, uint32_t, std::span<Point32>) const override { return false; }
  std::span<const Point32> BorrowPoints(uint32_t part) const override {
    return std::span(points_).subspan(starts_[part], starts_[part + 1] - starts_[part]);
  }

 private:
  std::vector<Point32> points_;
  std::vector<uint32_t> starts_;
};

class Bytes {
 public:
  template <typename Number>
  Bytes& Put(Number number) {
    const auto* at = reinterpret_cast<const uint8_t*>(&number);
    bytes_.insert(bytes_.end(), at, at + sizeof number);
    return *this;
  }
  Bytes& Zeros(size_t count) {
    bytes_.resize(bytes_.size() + count, 0);
    return *this;
  }
  const std::vector<uint8_t>& bytes() const { return bytes_; }

 private:
  std::vector<uint8_t> bytes_;
};

struct Case {
  const char* name;
  ShapeRecordType type;
  std::vector<uint32_t> part_sizes;
  std::vector<Point32> points;
  std::vector<uint8_t> record;
};

TEST(ShapeRecord, GivesTheSameBytesWhetherPointsAreLentOrCopied) {
  // Real = stored / 2 + (100, 200).
  const CoordinateScale scale = {.scale = 0.5, .origin = {100, 200}};
  const std::vector<Case> cases = {
      {"two-part polyline",
       ShapeRecordType::kPolyline,
       {2, 1},
       {{0, 0}, {4, 2}, {-2, 6}},
       Bytes()
           .Put(3U)
           .Put(99.0)
           .Put(200.0)
           .Put(102.0)
           .Put(203.0)
           .Put(2U)
           .Put(3U)
           .Put(0U)
           .Put(2U)
           .Put(100.0)
           .Put(200.0)
           .Put(102.0)
           .Put(201.0)
           .Put(99.0)
           .Put(203.0)
           .bytes()},
      {"one-part polygon",
       ShapeRecordType::kPolygon,
       {3},
       {{0, 0}, {4, 2}, {0, 0}},
       Bytes()
           .Put(5U)
           .Put(100.0)
           .Put(200.0)
           .Put(102.0)
           .Put(201.0)
           .Put(1U)
           .Put(3U)
           .Put(0U)
           .Put(100.0)
           .Put(200.0)
           .Put(102.0)
           .Put(201.0)
           .Put(100.0)
           .Put(200.0)
           .bytes()},
      // A multipoint keeps no parts; the room counted for them stays zero.
      {"multipoint",
       ShapeRecordType::kMultipoint,
       {2},
       {{2, 2}, {0, 4}},
       Bytes()
           .Put(8U)
           .Put(100.0)
           .Put(201.0)
           .Put(101.0)
           .Put(202.0)
           .Put(2U)
           .Put(101.0)
           .Put(201.0)
           .Put(100.0)
           .Put(202.0)
           .Zeros(8)
           .bytes()},
      // A point keeps its first point only, after its type.
      {"point",
       ShapeRecordType::kPoint,
       {2},
       {{6, 8}, {0, 0}},
       Bytes().Put(1U).Put(103.0).Put(204.0).Zeros(44 + 4 + 32 - 20).bytes()},
  };
  // A larger shape first, so that what it leaves in the buffers would show.
  const std::vector<uint32_t> large_sizes = {20, 20};
  const std::vector<Point32> large_points(40, Point32{-7, 9});
  const CShape32Im1 large(ShapeType::kLine, large_sizes, large_points);

  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    const CShape32Im1 copying(ShapeType::kLine, test.part_sizes, test.points);
    const LendingShape lending(copying, static_cast<uint32_t>(test.part_sizes.size()));
    for (const CShape32I* shape :
         {static_cast<const CShape32I*>(&copying), static_cast<const CShape32I*>(&lending)}) {
      ShapeRecordWriter writer;
      ASSERT_TRUE(writer.Write(large, ShapeRecordType::kPolyline, scale));
      const auto record = writer.Write(*shape, test.type, scale);
      ASSERT_TRUE(record);
      EXPECT_THAT(*record, ::testing::ElementsAreArray(test.record));
    }
  }
}

// The box is that of the converted points: with a negative scale the smallest stored coordinate
// gives the largest real one.
TEST(ShapeRecord, BoxesThePointsWhateverTheSignOfTheScale) {
  const std::vector<uint32_t> sizes = {3};
  const std::vector<Point32> points = {{0, 0}, {4, -2}, {-2, 6}};
  const CShape32Im1 shape(ShapeType::kLine, sizes, points);
  for (const double scale : {2.0, -2.0}) {
    SCOPED_TRACE(scale);
    ShapeRecordWriter writer;
    const auto record =
        writer.Write(shape, ShapeRecordType::kPolyline, {.scale = scale, .origin = {10, 20}});
    ASSERT_TRUE(record);
    const EnvelopeBounds expected =
        scale > 0 ? EnvelopeBounds{6, 16, 18, 32} : EnvelopeBounds{2, 8, 14, 24};
    EXPECT_EQ(writer.bounds(), expected);
    EnvelopeBounds stored;
    std::memcpy(&stored, record->data() + 4, sizeof stored);
    EXPECT_EQ(stored, expected);
  }
}

// A scale that is not finite makes the point at the origin no number; the box is that of the
// others.
TEST(ShapeRecord, BoxesOnlyThePointsThatAreNumbers) {
  const std::vector<uint32_t> sizes = {3};
  const std::vector<Point32> points = {{0, 0}, {1, 2}, {-1, -2}};
  const CShape32Im1 copying(ShapeType::kLine, sizes, points);
  const LendingShape lending(copying, 1);
  const double infinity = std::numeric_limits<double>::infinity();
  for (const CShape32I* shape :
       {static_cast<const CShape32I*>(&copying), static_cast<const CShape32I*>(&lending)}) {
    ShapeRecordWriter writer;
    const auto record = writer.Write(*shape, ShapeRecordType::kPolyline, {.scale = infinity});
    ASSERT_TRUE(record);
    const EnvelopeBounds expected = {-infinity, -infinity, infinity, infinity};
    EXPECT_EQ(writer.bounds(), expected);
    EnvelopeBounds stored;
    std::memcpy(&stored, record->data() + 4, sizeof stored);
    EXPECT_EQ(stored, expected);
  }
}

}  // namespace
}  // namespace jvx
