#include "storage/shape/shape_block.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <limits>
#include <utility>
#include <variant>
#include <vector>

#include "base/error_matchers.h"
#include "kit/codec/separated.h"
#include "storage/codec/dispatcher_factory.h"
#include "storage/codec/shape_dispatcher.h"
#include "storage/stream_of.h"
#include "values/geometry/shape.h"

namespace jvx {
namespace {

using kit::BitWriter;
using kit::Boxes;
using kit::Format;
using kit::Line;
using kit::ShapeCodec;
using Shapes = std::vector<kit::Shape>;

constexpr int32_t kMax = std::numeric_limits<int32_t>::max();

BitWriter Plain(Format format, ShapeCodec codec, const Shapes& shapes,
                const kit::ShapeRule& rule = {}) {
  BitWriter out;
  kit::MakeShapeEncoder(format, codec, shapes, rule)->WriteAll(out);
  return out;
}

BitWriter Separated(Format format, ShapeCodec codec, const Shapes& shapes, Boxes boxes,
                    const kit::ShapeRule& rule = {}) {
  BitWriter out;
  kit::WriteSeparatedShapes(out, format, codec, shapes, boxes, rule);
  return out;
}

kit::Shape Read(const Counted<CShape32I>& shape) {
  kit::Shape read;
  for (uint32_t part = 0; shape && part < shape->GetPartCount(); ++part) {
    std::vector<Point32> points(shape->GetPartPointCount(part).value());
    EXPECT_TRUE(shape->GetPoints(part, points));
    read.parts.emplace_back();
    for (const Point32 point : points) read.parts.back().push_back({point.x, point.y});
  }
  return read;
}

// Loaded for a first read of the record `first`.
struct Block {
  Block(const auto& coding, const auto& data, size_t count, ShapeType type = ShapeType::kLine,
        size_t first = 0)
      : stream(data), shapes(CreateShapeBlock(coding, type, &link)) {
    if (first > 0) {
      shapes->LoadFor(static_cast<uint32_t>(count), stream, static_cast<uint32_t>(first));
    } else {
      shapes->Load(static_cast<uint32_t>(count), stream);
    }
  }
  Counted<CShape32I> operator[](size_t index) { return shapes->GetShape(index).value(); }

  CMyUnknownSmpl owner;
  CUnkPIm2 link{&owner};
  StreamOf stream;
  std::unique_ptr<CBlockShape32I> shapes;
};

std::optional<Extent32> ExtentOf(const Counted<CShape32I>& shape) {
  return shape ? shape->GetExtent() : std::nullopt;
}

// The extents that a block gives without its shapes, from `first` on, are those of its shapes.
void ExpectExtentsOfShapes(const auto& coding, const BitWriter& data, size_t count, size_t first) {
  Block block(coding, data, count);
  std::vector<std::optional<Extent32>> extents(count + 1, Extent32{1, 2, 3, 4});
  const size_t read = block.shapes->GetExtents(static_cast<uint32_t>(first), extents);
  EXPECT_GE(read, std::min<size_t>(1, count - first));
  EXPECT_LE(read, count - first);
  for (size_t i = 0; i < read; ++i) {
    EXPECT_EQ(extents[i], ExtentOf(block[first + i])) << "record " << first + i;
  }
  for (size_t i = count; i-- > 0;) {
    EXPECT_EQ(block.shapes->GetExtent(static_cast<uint32_t>(i)), ExtentOf(block[i]))
        << "record " << i;
  }
  EXPECT_FALSE(block.shapes->GetExtent(static_cast<uint32_t>(count)));
}

// Holds all shapes at once, and reads them last to first; so do their extents.
void ExpectHolds(const auto& coding, const BitWriter& data, const Shapes& shapes) {
  for (const size_t first : {size_t{0}, shapes.size() / 2}) {
    ExpectExtentsOfShapes(coding, data, shapes.size(), first);
  }
  Block block(coding, data, shapes.size());
  std::vector<Counted<CShape32I>> held;
  for (size_t i = 0; i < shapes.size(); ++i) held.push_back(block[i]);
  for (size_t i = shapes.size(); i-- > 0;) EXPECT_EQ(Read(held[i]), shapes[i]) << "record " << i;
  EXPECT_FALSE(block.shapes->GetShape(shapes.size()));
  EXPECT_GT(block.owner.GetRefCount(), 0u);
  held.clear();
  EXPECT_EQ(block.owner.GetRefCount(), 0u);
}

// More shapes than any pool has; each starts where the one before ends.
Shapes Chain(bool multi_part) {
  Shapes shapes;
  for (int32_t i = 0; i < 20; ++i) {
    shapes.push_back(Line({{i, -i}, {kMax - i, -kMax}, {i + 1, -i - 1}}));
    if (multi_part && i % 3 == 1) shapes.back().parts.push_back({{7, 7}, {i + 1, -i - 1}});
  }
  return shapes;
}

// Single parts whose coordinates step from one end of their range to the other, so that each
// difference wraps around.
Shapes Wrapping() {
  constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
  Shapes shapes;
  for (int32_t i = 0; i < 20; ++i) shapes.push_back(Line({{kMax - i, kMin + i}, {kMin + i, kMax}}));
  return shapes;
}

TEST(ShapeBlock, HoldsLinesAndPolygonsOfEveryCoding) {
  for (const bool multi_part : {false, true}) {
    const Shapes shapes = Chain(multi_part);
    Shapes with_nulls = shapes;
    with_nulls[0] = with_nulls[5] = {};
    for (const kit::ShapeRule& rule : {kit::ShapeRule{.repeat_first = true, .option = 40},
                                       {.keep_origin = true, .origin = kit::Point{-4, 9}}}) {
      ExpectHolds(RuleKind::kLine, Plain(Format::k1, ShapeCodec::kLine, shapes, rule), shapes);
      ExpectHolds(kPolyRule, Plain(Format::k2, ShapeCodec::kLine, with_nulls, rule), with_nulls);
    }
    ExpectHolds(RuleKind::kBoundary, Plain(Format::k1, ShapeCodec::kBoundary, shapes), shapes);

    const std::tuple<RuleKind, ShapeCodec, Boxes> kSeparated[] = {
        {RuleKind::kSeparatedLine, ShapeCodec::kLine, Boxes::kAbsent},
        {RuleKind::kSeparatedLineWithBoxes, ShapeCodec::kLine, Boxes::kStored},
        {RuleKind::kSeparatedBoundary, ShapeCodec::kBoundary, Boxes::kAbsent},
        {RuleKind::kSeparatedBoundaryWithBoxes, ShapeCodec::kBoundary, Boxes::kStored}};
    for (const auto& [kind, codec, boxes] : kSeparated) {
      ExpectHolds(kind, Separated(Format::k1, codec, shapes, boxes), shapes);
      ExpectHolds(boxes == Boxes::kStored ? kSeparatedPolyWithBoxesRule : kSeparatedPolyRule,
                  Separated(Format::k2, codec, with_nulls, boxes), with_nulls);
    }
  }
}

// Each shape builds on those before it, and a block holds all or none of them, whichever record
// is read first; those passed over are decoded when they are asked for.
TEST(ShapeBlock, ReadsItsShapesInAnyOrderAndFailsWholeWhereItsDataEnds) {
  Shapes with_nulls = Chain(true);
  with_nulls[0] = with_nulls[4] = {};
  // Numbers that repeat and build on the one before, coordinates that build on the one before, and
  // coordinates from a base; single parts without nulls.
  for (const kit::ShapeRule& rule :
       {kit::ShapeRule{.repeat_first = true},
        {.keep_origin = true, .origin = kit::Point{-4, 9}},
        {.coordinates = {.repeat = true, .delta = true}, .counts = {.repeat = true}},
        {.coordinates = {.delta = true}},
        {.coordinates = {.base = -3}}}) {
    for (const Shapes& shapes : {Chain(true), with_nulls, Chain(false), Wrapping()}) {
      const BitWriter data = Plain(Format::k2, ShapeCodec::kLine, shapes, rule);
      for (const size_t first : {1, 5, 19}) {
        Block block(kPolyRule, data, shapes.size(), ShapeType::kLine, first);
        std::vector<std::optional<Extent32>> from_first(shapes.size());
        std::vector<std::optional<Extent32>> from_0(shapes.size());
        const size_t known = block.shapes->GetExtents(first, from_first);
        const Counted<CShape32I> held = block[first];
        // The records passed over are decoded for their extents as for their shapes.
        const size_t known_from_0 = block.shapes->GetExtents(0, from_0);
        for (const size_t i : {3, 2, 19, 0, 11, 18, 4}) {
          EXPECT_EQ(Read(block[i]), shapes[i]) << "record " << i << " after " << first;
        }
        EXPECT_EQ(Read(held), shapes[first]);
        EXPECT_GE(known, 1u);
        for (size_t i = 0; i < known; ++i) EXPECT_EQ(from_first[i], ExtentOf(block[first + i]));
        for (size_t i = 0; i < known_from_0; ++i) EXPECT_EQ(from_0[i], ExtentOf(block[i]));
      }
    }
  }

  // Where the data ends among the later shapes, the block fails to load, and then holds nothing.
  for (const bool multi_part : {true, false}) {
    SCOPED_TRACE(multi_part);
    const Shapes shapes = Chain(multi_part);
    const BitWriter data = Plain(Format::k2, ShapeCodec::kLine, shapes);
    const std::string& bytes = data.bytes();
    StreamOf cut(std::string_view(bytes).substr(0, bytes.size() / 8 * 4));
    CMyUnknownSmpl owner;
    CUnkPIm2 link{&owner};
    const auto block = CreateShapeBlock(kPolyRule, ShapeType::kLine, &link);
    for (const uint32_t first : {0, 1, 19}) {
      cut.SeekByte(0);
      EXPECT_THAT([&] { block->LoadFor(static_cast<uint32_t>(shapes.size()), cut, first); },
                  FailsWith(ErrorCode::kFile));
      EXPECT_FALSE(block->GetShape(0));
    }
  }
}

TEST(ShapeBlock, HoldsPoints) {
  const Shapes points = {Line({{11, 11}}), Line({{-13, 11}}), Line({{kMax, 0}})};
  const Shapes with_null = {points[0], {}, points[1]};
  for (const bool keep_origin : {false, true}) {
    const kit::ShapeRule rule = {.keep_origin = keep_origin, .origin = kit::Point{10, 10}};
    ExpectHolds(RuleKind::kPoint, Plain(Format::k1, ShapeCodec::kPoint, points, rule), points);
    ExpectHolds(kPointRule, Plain(Format::k2, ShapeCodec::kPoint, with_null, rule), with_null);
  }

  // What was stored decides, although the field claims to hold lines.
  Block block(kPointRule, Plain(Format::k2, ShapeCodec::kPoint, points), 3, ShapeType::kLine);
  EXPECT_EQ(block[1]->GetExtent(), (Extent32{-13, 11, -12, 12}));
  EXPECT_EQ(block[1]->GetLabelPoint(), (Point32{-13, 11}));
}

TEST(ShapeBlock, AllNullDataIsOnlyItsTwoFlags) {
  for (const GUID& rule : {kPointRule, kPolyRule}) {
    Block block(rule, BitWriter().Bits(0b11, 2), 100);
    EXPECT_TRUE(block.shapes->IsAllNull());
    EXPECT_FALSE(block[99]);
    std::vector<std::optional<Extent32>> extents(120, Extent32{});
    EXPECT_EQ(block.shapes->GetExtents(90, extents), 10u);
    EXPECT_EQ(std::count(extents.begin(), extents.begin() + 10, std::nullopt), 10);
  }
}

TEST(ShapeBlock, OnlyPlainFormat2ExtentsEndTwoPastTheShape) {
  const Shapes line = {Line({{0, 0}, {5, -3}})};
  const auto extent = [](const auto& coding, const BitWriter& data) {
    return Block(coding, data, 1)[0]->GetExtent();
  };
  constexpr ShapeCodec kCodec = ShapeCodec::kLine;
  constexpr Extent32 kExact = {0, -3, 6, 1};
  EXPECT_EQ(extent(kPolyRule, Plain(Format::k2, kCodec, line)), (Extent32{0, -3, 7, 2}));
  EXPECT_EQ(extent(RuleKind::kLine, Plain(Format::k1, kCodec, line)), kExact);
  EXPECT_EQ(extent(kSeparatedPolyRule, Separated(Format::k2, kCodec, line, Boxes::kAbsent)),
            kExact);
  EXPECT_EQ(
      extent(kSeparatedPolyWithBoxesRule, Separated(Format::k2, kCodec, line, Boxes::kStored)),
      kExact);
  EXPECT_EQ(extent(RuleKind::kSeparatedLineWithBoxes,
                   Separated(Format::k1, kCodec, line, Boxes::kStored)),
            kExact);
}

TEST(ShapeBlock, ShapesCheckTheirArgumentsAndLabelLargeCoordinates) {
  const Shapes far = {Line({{kMax - 9, 0}, {kMax - 1, -8}})};
  Block block(RuleKind::kLine, Plain(Format::k1, ShapeCodec::kLine, far), 1);
  const Counted<CShape32I> shape = block[0];
  std::array<Point32, 2> two;
  EXPECT_EQ(shape->GetLabelPoint(), (Point32{kMax - 5, -3}));
  EXPECT_EQ(shape->GetPoint(0, 1), (Point32{kMax - 1, -8}));
  EXPECT_FALSE(shape->GetPartPointCount(1));
  EXPECT_FALSE(shape->GetPoints(0, {}));
  EXPECT_FALSE(shape->GetPointsAt(0, 1, two));
  EXPECT_FALSE(shape->GetPointsAt(0, ~0u, two));
}

TEST(ShapeBlock, ABadSeparatedShapeLeavesItsNeighboursIntact) {
  const Shapes shapes = {Line({{0, 0}, {4, 0}, {0, 4}}), Line({{7, 7}, {8, 8}}),
                         Line({{1, 1}, {2, 5}, {3, 1}})};
  BitWriter data = Separated(Format::k2, ShapeCodec::kLine, shapes, Boxes::kAbsent);
  data.PatchU32(12, 1000);  // the third offset
  Block block(kSeparatedPolyRule, data, 3, ShapeType::kPolygon);
  EXPECT_EQ(Read(block[0]), shapes[0]);
  EXPECT_EQ(block[1]->GetPartCount(), 0u);
  EXPECT_FALSE(block[1]->GetExtent());
  EXPECT_EQ(Read(block[0]), shapes[0]);
  EXPECT_THAT([&] { block[2]->GetPartCount(); }, FailsWith(ErrorCode::kFile));
  EXPECT_EQ(Read(block[0]), shapes[0]);
  EXPECT_THROW(Block(kSeparatedPolyRule, data, 2), CNotSupportedException);
}

TEST(ShapeBlock, ReadsASeparatedShapeAlikeWhicheverWasReadBeforeItDamagedOrNot) {
  // A value may repeat the one before it, which builds it on the shape read before unless each
  // shape starts afresh. Here values repeat within a shape, and the first shape's first value the
  // 0 that decoding starts from, but no shape starts with the last value of the one before: each
  // stands alone from the state that decoding starts in, as the writer's shapes do. Damage to any
  // bit must then read alike in every order.
  const Shapes shapes = {Line({{1, 2}, {3, 4}, {5, 6}}), Line({{7, 8}, {9, 10}}),
                         Line({{11, 12}, {13, 14}, {15, 16}})};
  const BitWriter intact = Separated(Format::k2, ShapeCodec::kLine, shapes, Boxes::kAbsent,
                                     {.multi_part = true, .coordinates = {.repeat = true}});
  // Each record's extent and shape, or the code of its failure, in the order given.
  using Outcome = std::variant<std::pair<std::optional<Extent32>, kit::Shape>, ErrorCode>;
  const auto read = [](const std::string& bytes,
                       std::vector<size_t> order) -> std::optional<std::vector<Outcome>> {
    std::optional<Block> block;
    try {
      block.emplace(kSeparatedPolyRule, BitWriter().Bytes(bytes), 3);
    } catch (const std::exception&) {
      return std::nullopt;  // damage to the offsets or the header
    }
    std::vector<Outcome> outcomes(3);
    for (const size_t i : order) {
      try {
        const Counted<CShape32I> shape = (*block)[i];
        kit::Shape read;
        for (uint32_t part = 0; part < shape->GetPartCount(); ++part) {
          read.parts.emplace_back();
          for (const Point32 point : shape->BorrowPoints(part)) {
            read.parts.back().push_back({point.x, point.y});
          }
        }
        outcomes[i] = std::pair(shape->GetExtent(), read);
      } catch (const std::exception& exception) {
        outcomes[i] = ErrorOf(exception).code();
      }
    }
    return outcomes;
  };
  const std::vector<Outcome> read_intact = read(intact.bytes(), {2, 0, 1}).value();
  for (size_t i = 0; i < shapes.size(); ++i) {
    EXPECT_EQ(std::get<0>(read_intact[i]).second, shapes[i]) << "record " << i;
  }

  for (size_t bit = 0; bit < 8 * intact.bytes().size(); ++bit) {
    std::string damaged = intact.bytes();
    damaged[bit / 8] = static_cast<char>(damaged[bit / 8] ^ (1 << bit % 8));
    const std::optional<std::vector<Outcome>> forward = read(damaged, {0, 1, 2});
    if (!forward) continue;
    std::vector<Outcome> alone;
    for (const size_t i : {0, 1, 2}) alone.push_back(read(damaged, {i}).value()[i]);
    EXPECT_EQ(forward, alone) << "bit " << bit;
    EXPECT_EQ(read(damaged, {2, 1, 0}), alone) << "bit " << bit;
  }
}

TEST(ShapeBlock, RefusesCountsThatContradictTheHeader) {
  // One multi-part shape after a header with total and largest points, total and largest parts.
  // Its coordinates and its part count cost no bits.
  const auto load = [](std::array<uint32_t, 4> counts, const kit::Numbers& part_sizes) {
    BitWriter out = BitWriter().Bits(0, 4).I32(0).I32(0);
    for (const uint32_t count : counts) out.Varint(5, count);
    kit::NumLenEncoder(Format::k2, {1}).WriteHeader(out);
    kit::NumLenEncoder(Format::k2, {std::ssize(part_sizes)}).WriteHeader(out);
    kit::NumLenEncoder sizes(Format::k2, part_sizes);
    sizes.WriteHeader(out);
    for (size_t i = 0; i < part_sizes.size(); ++i) sizes.WriteNext(out);
    Block(kPolyRule, out, 1);
  };
  EXPECT_NO_THROW(load({5, 5, 2, 2}, {3, 2}));
  EXPECT_THROW(load({4, 5, 2, 2}, {3, 2}), CArchiveException);
  EXPECT_THROW(load({5, 4, 2, 2}, {3, 2}), CArchiveException);
  EXPECT_THROW(load({5, 5, 1, 2}, {3, 2}), CArchiveException);
  EXPECT_THROW(load({5, 5, 2, 1}, {3, 2}), CArchiveException);
  EXPECT_THROW(load({5, 5, 2, 2}, {0, 0}), CArchiveException);
  EXPECT_THROW(load({5, 5, 2, 2}, {0xFFFFFFFF, 3}), CArchiveException);
  EXPECT_THROW(load({~0u, ~0u, 2, 2}, {1 << 30, 3}), CArchiveException);

  const BitWriter flagged =
      Plain(Format::k1, ShapeCodec::kBoundary, Chain(false), {.boundary_bits = 2});
  EXPECT_THAT([&] { Block(RuleKind::kBoundary, flagged, 1); }, FailsWith(ErrorCode::kUnspecified));
  EXPECT_THROW(Block(RuleKind::kNumLen, flagged, 1), CNotSupportedException);
}

// Three lines of a header that gives 40 points and 3 parts in all: the first has 2 points, the
// second `count` parts or points, which the header's largest shape allows. The data ends after
// that count, each coordinate taking a bit, so a reader that went on to the points would meet the
// end of the file.
BitWriter LinesPastTheirTotals(bool multi_part, uint32_t count) {
  BitWriter out = BitWriter().Bits(multi_part ? 0 : 0b1000, 4).I32(0).I32(0).Varint(5, 40);
  out.Varint(5, multi_part ? 2 : count);
  if (multi_part) out.Varint(5, 3).Varint(5, count);
  kit::NumLenEncoder coordinates(Format::k2, {0, 1, 1, 0});
  kit::NumLenEncoder part_counts(Format::k2, {1, count});
  kit::NumLenEncoder sizes(Format::k2, {2, count});
  coordinates.WriteHeader(out);
  if (multi_part) part_counts.WriteHeader(out);
  sizes.WriteHeader(out);
  if (multi_part) part_counts.WriteNext(out);
  sizes.WriteNext(out);
  for (int i = 0; i < 4; ++i) coordinates.WriteNext(out);
  (multi_part ? part_counts : sizes).WriteNext(out);
  return out;
}

TEST(ShapeBlock, RefusesACountBeyondTheTotalsBeforeReadingItsPointsWhicheverRecordComesFirst) {
  struct Case {
    bool multi_part;
    uint32_t count;
  };
  for (const Case c : {Case{false, 1u << 25}, Case{false, 1000}, Case{true, 1u << 20}}) {
    const BitWriter data = LinesPastTheirTotals(c.multi_part, c.count);
    for (const size_t first : {0, 1, 2}) {
      EXPECT_THAT([&] { Block(kPolyRule, data, 3, ShapeType::kLine, first); },
                  FailsWith(ErrorCode::kArchive))
          << c.multi_part << " " << c.count << " read first at " << first;
    }
  }
}

TEST(ShapeDispatcher, SkipMovesTheRunningPoint) {
  StreamOf points(
      Plain(Format::k1, ShapeCodec::kPoint, {Line({{1, 1}}), Line({{5, 0}}), Line({{3, -4}})}));
  const auto point_dispatcher = CreateDispatcherByKind(RuleKind::kPoint, points);
  point_dispatcher->Init();
  point_dispatcher->Skip();
  point_dispatcher->Skip();
  EXPECT_THAT((point_dispatcher->DecodeAs<std::array<int32_t, 3>>()),
              testing::ElementsAre(0, 3, -4));

  StreamOf lines(Plain(Format::k2, ShapeCodec::kLine, Chain(true), {.repeat_first = true}));
  CShpPolyDecompDispatcher2 line_dispatcher;
  line_dispatcher.SetStream(lines);
  line_dispatcher.Init();
  line_dispatcher.Skip();
  line_dispatcher.Skip();
  ShapeArrays third;
  line_dispatcher.DecodeShape(third);
  EXPECT_EQ(third.points.items().front(), (Point32{2, -2}));
}

TEST(ShapeDispatcher, SkipRefusesAShapeThatDecodingCouldNotHoldBeforeReadingItsPoints) {
  StreamOf data(LinesPastTheirTotals(false, 1u << 25));
  CShpPolyDecompDispatcher2 lines;
  lines.SetStream(data);
  for (const bool skips : {false, true}) {
    data.SeekByte(0);
    lines.Init();
    lines.SkipShape();
    ShapeArrays shapes;
    EXPECT_THAT([&] { skips ? void(lines.SkipShape()) : void(lines.DecodeShape(shapes)); },
                FailsWith(ErrorCode::kArchive));
  }
}

}  // namespace
}  // namespace jvx
