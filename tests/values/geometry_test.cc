/*
 * Checks the geometry code from single predicates up to whole shapes, label points, search regions
 * and distances. The predicates run against simple oracles on thousands of random cases with fixed
 * seeds, so a failure repeats. The other tests use small shapes whose answers can be worked out by
 * hand. Integer extents have exclusive ends, whereas real-unit extents end on the last point, and
 * several tests guard the step between the two.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <limits>
#include <numbers>
#include <random>

#include "base/exception.h"
#include "values/geometry/distance_calculator.h"
#include "values/geometry/label_point.h"
#include "values/geometry/memory_shape.h"
#include "values/geometry/predicates.h"
#include "values/geometry/search_region.h"
#include "values/geometry/shape_view.h"
#include "values/shape_builders.h"

namespace jvx {
namespace {

using std::nullopt;
using enum ShapeType;
using Points = std::vector<PointF64>;

// The tests against these oracles use a small grid, on which most cases are degenerate.
double Side(PointF64 a, PointF64 b, PointF64 p) {
  // Positive when the point lies to the left of the way from a to b, zero when the three are in
  // line. For (0, 0), (4, 0) and (1, 2) it is 8, and with small whole coordinates it is exact.
  return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
}

// The extent is needed besides the side: points beyond an end are in line too, and if both ends
// coincide the side is zero for every point.
bool IsOnSegment(PointF64 a, PointF64 b, PointF64 p) {
  return Side(a, b, p) == 0 && ExtentOf(Points{a, b}).Contains(p);
}

Points GridPoints(std::mt19937& random, size_t count) {
  Points points(count);
  // Braces evaluate from left to right, so x is drawn before y everywhere and a seed gives the
  // same points.
  for (PointF64& point : points) point = {double(random() % 5), double(random() % 5)};
  return points;
}

TEST(Predicates, SegmentsMeetAsOrientationTestsSay) {
  std::mt19937 random(1);
  for (int round = 0; round < 20000; ++round) {
    const Points points = GridPoints(random, 4);
    const PointF64 a = points[0], b = points[1], c = points[2], d = points[3];
    // A proper crossing has the ends of each segment strictly on opposite sides of the other; a
    // zero product is left to the touch test.
    const bool cross = Side(a, b, c) * Side(a, b, d) < 0 && Side(c, d, a) * Side(c, d, b) < 0;
    const bool touch = IsOnSegment(a, b, c) || IsOnSegment(a, b, d) || IsOnSegment(c, d, a) ||
                       IsOnSegment(c, d, b);
    ASSERT_EQ(SegmentsMeet(a, b, c, d), cross || touch) << testing::PrintToString(points);
  }
}

TEST(Predicates, PointInRingAgreesWithTheWindingNumber) {
  std::mt19937 random(2);
  for (int round = 0; round < 20000; ++round) {
    // Rings have 2 to 8 points, so degenerate ones with no area are included.
    const Points ring = GridPoints(random, 2 + random() % 7);
    const PointF64 point = GridPoints(random, 1)[0];
    bool on_boundary = false;
    int winding = 0;
    for (size_t i = 0; i < ring.size(); ++i) {
      // The remainder joins the last point to the first, closing the ring.
      const PointF64 a = ring[i], b = ring[(i + 1) % ring.size()];
      on_boundary |= IsOnSegment(a, b, point);
      // An upward edge includes its lower end and excludes its upper one, and a downward edge does
      // likewise, so a vertex level with the point is not counted twice.
      winding += a.y <= point.y && b.y > point.y && Side(a, b, point) > 0;
      winding -= a.y > point.y && b.y <= point.y && Side(a, b, point) < 0;
    }
    // Four rounds in a row go through the four combinations of the two flags.
    const RingMode mode{round % 2 == 0, round % 4 < 2};
    const bool inside =
        on_boundary ? mode.boundary_inside : (mode.even_odd ? winding % 2 : winding) != 0;
    ASSERT_EQ(PointInRing(mode, ring, point), inside)
        << testing::PrintToString(ring) << testing::PrintToString(point);
  }
  // An empty ring holds nothing even if its boundary counts as inside, while a ring of one point
  // holds that point.
  EXPECT_FALSE(PointInRing({.boundary_inside = true}, {}, {}));
  EXPECT_TRUE(PointInRing({}, Points{{1, 2}}, {1, 2}));
}

// The point (1, 1) is 1 away from both edges, and the first gives (1, 0), which is 1 of 4 along
// the line, hence 0.25. Points beyond an end are measured to that end, and a single point is no
// line.
TEST(Predicates, TheFirstOfTwoEquallyNearEdgesWins) {
  const Points line = {{0, 0}, {2, 0}, {2, 2}};
  const NearestOnPolyline nearest = DistancePointToPolyline({1, 1}, line).value();
  EXPECT_EQ(nearest.point, (PointF64{1, 0}));
  EXPECT_EQ(nearest.distance, 1);
  EXPECT_EQ(nearest.fraction, 0.25);
  EXPECT_EQ(DistancePointToPolyline({5, 6}, line)->distance, 5);
  EXPECT_EQ(DistancePointToPolyline({-3, -4}, line)->fraction, 0);
  EXPECT_EQ(DistancePointToPolyline({}, Points{{1, 1}}), nullopt);
}

TEST(Predicates, ExtentsOverlapWhenTheyTouch) {
  // The corner (3, 2) is not among the points of the first set, so it is the boxes that are
  // compared.
  EXPECT_TRUE(PointSetExtentsOverlap(Points{{1, 2}, {3, -1}}, Points{{3, 2}}));
  EXPECT_FALSE(PointSetExtentsOverlap(Points{{0, 0}, {1, 1}}, {}));
}

// A file of wrapping ends keeps the end past the largest coordinate of all as the smallest; each
// form reads as an end held at that coordinate, which a box from there on reaches.
TEST(Extent, HoldsAnEndPastTheLargestCoordinateAtIt) {
  constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
  constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
  // The end moves one past the last coordinate, from 5 to 6, and stays put where adding one would
  // overflow.
  EXPECT_EQ(WithEndsPast({-3, kMin, 5, kMax - 1}), (Extent32{-3, kMin, 6, kMax}));
  EXPECT_EQ(WithEndsPast({0, 0, kMax, kMax}), (Extent32{0, 0, kMax, kMax}));
  // In the wrapping form the ends are already past, and only the smallest number stands for a
  // wrapped end; one above it is left alone.
  EXPECT_EQ(WithEndsPast({0, 0, 6, kMin}, WrappedEnds{}), (Extent32{0, 0, 6, kMax}));
  EXPECT_EQ(WithEndsPast({0, 0, kMax, kMin + 1}, WrappedEnds{}), (Extent32{0, 0, kMax, kMin + 1}));
  EXPECT_EQ(MakeShape32(kLine, {{{0, 0}, {kMax, 5}}})->GetExtent(), (Extent32{0, 0, kMax, 6}));

  EXPECT_TRUE(EndReaches(6, 5));
  EXPECT_FALSE(EndReaches(6, 6));
  // An end held at the largest coordinate counts as reaching it, unlike an ordinary end, which
  // excludes its own coordinate.
  EXPECT_TRUE(EndReaches(kMax, kMax));
  EXPECT_FALSE(EndReaches(kMin, kMin));
}

TEST(IntegerShape, KnowsItsExtentAndRefusesReadsOutsideAPart) {
  const auto shape = MakeShape32(kLine, {{{2, 3}, {5, 1}}, {{4, 7}}});
  EXPECT_EQ(shape->GetExtent(), (Extent32{2, 1, 6, 8}));
  // Midway to the exclusive ends, with halves dropped: (2 + 6) / 2 = 4 and (1 + 8) / 2 = 4.
  EXPECT_EQ(shape->GetLabelPoint(), (Point32{4, 4}));
  EXPECT_EQ(shape->GetPoint(1, 0), (Point32{4, 7}));
  EXPECT_EQ(shape->GetPoint(0, 2), nullopt);
  // A bounds check that added one to this index in 32 bits would wrap to 0 and accept it.
  EXPECT_EQ(shape->GetPoint(0, 0xFFFFFFFF), nullopt);
  EXPECT_EQ(shape->GetPoint(2, 0), nullopt);
  EXPECT_FALSE(shape->GetPoints(0, {}));

  constexpr int32_t kFar = std::numeric_limits<int32_t>::max();
  // The sum of the two ends does not fit in 32 bits, so the middle has to be found without
  // overflowing.
  EXPECT_EQ(MakeShape32(kLine, {{{kFar, 0}, {kFar - 3, 0}}})->GetLabelPoint(),
            (Point32{kFar - 1, 0}));
  EXPECT_EQ(MakeShape32(kPoint, {})->GetLabelPoint(), nullopt);
}

// The point counts must add up to the number of points, and no part may be empty. A refused call
// leaves the earlier shape in place.
TEST(DoubleShape, RefusesPartsThatDoNotFitAndForgetsItsLabel) {
  CStShpF64Im shape(kLine, {1}, {{1, 1}});
  EXPECT_THROW(shape.SetShape(kLine, {2}, {{0, 0}}), CNotSupportedException);
  EXPECT_THROW(shape.SetShape(kLine, {1, 0}, {{0, 0}}), CNotSupportedException);
  // Asking for the label here matters: an answer kept from this call would be wrong after the next
  // SetShape.
  EXPECT_EQ(shape.GetLabelPoint(), (PointF64{1, 1}));
  shape.SetShape(kMultipoint, {3}, {{0, 0}, {0, 1}, {4, 6}});
  EXPECT_EQ(shape.GetLabelPoint(), (PointF64{2, 3}));
}

Counted<CShape32I2ShapeF64I> ViewOf(Counted<CShape32I> source, const CoordinateScale& scale = {}) {
  auto view = MakeCounted<CShape32I2ShapeF64I>(scale);
  EXPECT_TRUE(view->SetShape(source));
  return view;
}

TEST(ShapeView, ShowsRealUnitsAcrossParts) {
  const auto view = ViewOf(MakeShape32(kLine, {{{2, 3}, {5, 1}}, {{4, 7}}}), {0.5, {10, 20}});
  // Rectangles list left, top, right, bottom. The right side is 5 * 0.5 + 10 = 12.5, from the last
  // point and not from the exclusive end 6.
  EXPECT_EQ(view->GetExtent(), (RectF64{11, 23.5, 12.5, 20.5}));
  Points points(5);
  // Positions run on across parts, so reading from 1 gives the second point of the first part and
  // then the second part. The buffer has room for more, and the count tells how much was filled; a
  // start equal to the total of 3 gives nothing.
  EXPECT_EQ(view->ReadPoints(1, points), 2u);
  EXPECT_EQ(points[0], (PointF64{12.5, 20.5}));
  EXPECT_EQ(points[1], (PointF64{12, 23.5}));
  EXPECT_EQ(view->ReadPoints(3, points), nullopt);

  constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
  view->SetShape(MakeShape32(kLine, {{{0, 0}, {kMax, 5}}}));
  // The end is held at the largest coordinate here, so taking one off it would make the box too
  // small.
  EXPECT_EQ(view->GetExtent(), (RectF64{10, 22.5, 10 + kMax * 0.5, 20}));
  view->SetShape(MakeShape32(kPoint, {{{2, 4}}}));
  EXPECT_EQ(view->GetShape()->GetExtent(), (RectF64{11, 22, 11, 22}));
  view->SetShape(nullptr);
  EXPECT_TRUE(view->IsNull());
  EXPECT_FALSE(view->GetShape());
}

TEST(ShapeView, ReadsALargePartInBatches) {
  struct Spy : CShape32Im1 {
    bool GetPointsAt(uint32_t part, uint32_t start, std::span<Point32> points) const override {
      // Mutable, because the overridden read is const.
      reads.push_back(points.size());
      return CShape32Im1::GetPointsAt(part, start, points);
    }
    mutable std::vector<size_t> reads;
  };
  std::vector<Point32> stored(10000);
  stored.back() = {1, 2};
  const auto source = MakeCounted<Spy>();
  // The braces make a list with one part of 10000 points, not 10000 parts.
  source->SetShape(kLine, std::vector{10000u}, stored);

  EXPECT_EQ(PartsOf(*ViewOf(source))[0].back(), (PointF64{1, 2}));
  // 4096 + 4096 + 1808 = 10000. The exact list also shows that setting the view's shape read no
  // points.
  EXPECT_THAT(source->reads, testing::ElementsAre(4096, 4096, 1808));
}

TEST(LabelPoint, OfALineIsTheMiddleOfItsMiddlePart) {
  // With an even number of points the label is the middle of the middle segment, (2, 0) to (4, 2),
  // counted by points and not by length. An odd number gives the middle point itself.
  EXPECT_EQ(MakeShapeF64(kLine, {{{0, 0}, {2, 0}, {4, 2}, {9, 9}}})->GetLabelPoint(),
            (PointF64{3, 1}));
  EXPECT_EQ(MakeShapeF64(kLine, {{{0, 0}, {1, 1}}, {{2, 2}, {3, 3}, {7, 7}}})->GetLabelPoint(),
            (PointF64{3, 3}));
  // The view is used because a double shape held in memory refuses an empty part.
  EXPECT_EQ(LineLabelPoint(*ViewOf(MakeShape32(kLine, {{{1, 1}}, {}}))), nullopt);
}

TEST(LabelPoint, OfAPolygonKeepsClearOfTheBoundary) {
  const Points square = BoxRing({0, 0}, {10, 10});
  // Direction decides what is a hole: the box from (3, 7) to (7, 3) runs against the outer ring
  // and pushes the label out to 2.9.
  const std::pair<PartsF64, PointF64> cases[] = {
      {{square}, {4.9, 4.9}},
      {{square, BoxRing({3, 7}, {7, 3})}, {2.9, 2.9}},  // a hole
      {{square, BoxRing({3, 3}, {7, 7})}, {4.9, 4.9}},  // no hole: it runs the same way round
      {{{{1, 1}, {5, 1}, {3, 4}}}, {0, 0}},
  };
  for (const auto& [rings, expected] : cases) {
    const PointF64 label = MakeShapeF64(kPolygon, rings)->GetLabelPoint().value();
    EXPECT_NEAR(label.x, expected.x, 1e-9);
    EXPECT_NEAR(label.y, expected.y, 1e-9);
  }
}

TEST(SearchRegions, TestShapesBeyondTheirExtents) {
  const CRectangleSearchRegion box({4, 6, 6, 4});
  const CPolygonSearchRegion diamond(Points{{5, 3}, {7, 5}, {5, 7}, {3, 5}});
  const CLineSearchRegion line(Points{{4, 5}, {6, 5}});
  const Points around = BoxRing({0, 0}, {10, 10});
  // Each shape must get the same answer from all three regions, which lie around (5, 5). Some have
  // extents that cover the regions without touching them, so a test by extents alone would fail.
  // The strip has no vertex inside the regions and is found only through its edges.
  const struct {
    const char* name;
    Counted<CShapeF64I> shape;
    bool meets;
  } cases[] = {
      {"line through", MakeShapeF64(kLine, {{{0, 0}, {10, 10}}}), true},
      {"line past", MakeShapeF64(kLine, {{{0, 0}, {10, 0}, {10, 10}}}), false},
      {"gap between parts", MakeShapeF64(kLine, {{{0, 0}, {1, 1}}, {{9, 9}, {10, 10}}}), false},
      {"polygon around", MakeShapeF64(kPolygon, {around}), true},
      {"hole around", MakeShapeF64(kPolygon, {around, BoxRing({1, 9}, {9, 1})}), false},
      {"hole elsewhere", MakeShapeF64(kPolygon, {around, BoxRing({1, 2}, {2, 1})}), true},
      {"strip across", MakeShapeF64(kPolygon, {BoxRing({5.2, 0}, {5.4, 10})}), true},
      {"point inside", MakeShapeF64(kMultipoint, {{{0, 0}, {5, 5}}}), true},
      {"points either side", MakeShapeF64(kMultipoint, {{{0, 0}, {10, 10}}}), false},
      {"unknown type", MakeShapeF64(ShapeType{9}, {{{0, 0}, {5, 5}}}), false},
      {"no points", MakeCounted<CStShpF64Im>(), false},
  };
  for (const auto& [name, shape, meets] : cases) {
    EXPECT_EQ(box.IntersectsShape(*shape), meets) << name;
    EXPECT_EQ(diamond.IntersectsShape(*shape), meets) << name;
    EXPECT_EQ(line.IntersectsShape(*shape), meets) << name;
  }

  // The tips are 1.5 from the centre, inside the diamond but beyond the box, which ends 1 from it.
  const auto cross = MakeShapeF64(kLine, {{{3.5, 5}, {6.5, 5}}, {{5, 3.5}, {5, 6.5}}});
  EXPECT_TRUE(diamond.ContainsShape(*cross));
  EXPECT_FALSE(box.ContainsShape(*cross));
  // One end sits on the diamond's corner, and the boundary is not enough for containment.
  EXPECT_FALSE(diamond.ContainsShape(*MakeShapeF64(kLine, {{{5, 4}, {7, 5}}})));
  // A line region contains points lying on it, but not a line running along it.
  EXPECT_FALSE(line.ContainsShape(*MakeShapeF64(kLine, {{{4.5, 5}, {5, 5}}})));
  EXPECT_TRUE(line.ContainsShape(*MakeShapeF64(kMultipoint, {{{4.5, 5}, {5, 5}}})));
}

// A rectangle counts its boundary as inner, a polygon does not. The segment passes outside the
// corner (4, 4) although the extents overlap, so extents alone do not settle it.
TEST(SearchRegions, TreatTheirBoundariesByKind) {
  const CRectangleSearchRegion box({0, 4, 4, 0});
  EXPECT_TRUE(box.ContainsPointInner({4, 2}));
  EXPECT_TRUE(box.IntersectsRect({4, 4, 8, 0}));
  EXPECT_FALSE(box.IntersectsSegment({3, 6}, {6, 3}));

  const CPolygonSearchRegion triangle(Points{{0, 0}, {4, 0}, {0, 4}});
  EXPECT_TRUE(triangle.ContainsPoint({0, 2}));
  EXPECT_FALSE(triangle.ContainsPointInner({0, 2}));
  EXPECT_TRUE(triangle.ContainsRect({0, 2, 2, 0}));
  EXPECT_TRUE(triangle.ContainsRect({}));
  EXPECT_TRUE(triangle.IntersectsRect({1, 1.5, 1.5, 1}));
  EXPECT_FALSE(triangle.IntersectsRect({3, 4, 4, 3}));

  const CLineSearchRegion line(Points{{0, 0}, {4, 0}});
  // Being on the line allows a small tolerance, which lies between 1e-7 and 1e-5.
  EXPECT_TRUE(line.ContainsPoint({2, 1e-7}));
  EXPECT_FALSE(line.ContainsPoint({2, 1e-5}));
}

TEST(SearchRegions, NewGeometryReplacesTheOld) {
  CPolygonSearchRegion region(BoxRing({0, 0}, {9, 9}));
  region.SetGeometry(Points{{1, 2}});
  EXPECT_EQ(region.GetExtent(), (RectF64{1, 2, 1, 2}));
  EXPECT_TRUE(region.IntersectsSegment({0, 0}, {2, 4}));

  region.SetGeometry({});
  EXPECT_EQ(region.GetFirstPoint(), nullopt);
  // An empty region must not behave like a point at the origin, which both of these checks would
  // hit.
  EXPECT_FALSE(region.ContainsRect({}));
  EXPECT_FALSE(region.IntersectsShape(*MakeShapeF64(kPolygon, {BoxRing({-9, -9}, {9, 9})})));
}

TEST(DistanceCalculator, MeasuresMilesOnTheSphereAndInThePlane) {
  constexpr double kDegree = std::numbers::pi / 180;
  const CDistanceCalculatorPRJ sphere(1609.33 * 4000, DistanceMode::kSphere, kDegree);
  EXPECT_NEAR(sphere.GetDistance({7, 50}, {7, 51}).value(), 4000 * kDegree, 1e-8);
  for (double latitude = 0; latitude < 90; latitude += 0.5) {
    // Opposite points are the delicate case, since rounding can push the argument of an inverse
    // sine or cosine past 1 and give NaN, which fails this check.
    ASSERT_NEAR(sphere.GetDistance({0, latitude}, {180, -latitude}).value(),
                4000 * std::numbers::pi, 1e-3);
  }
  const CDistanceCalculatorPRJ plane(1, DistanceMode::kPlanar, 1609.34721869444);
  EXPECT_DOUBLE_EQ(plane.GetDistance({0, 0}, {3, 4}).value(), 5);
  EXPECT_EQ(CDistanceCalculatorPRJ(1, DistanceMode{2}, 1).GetDistance({0, 0}, {3, 4}), nullopt);
}

}  // namespace
}  // namespace jvx
