// Projecting, converting and measuring.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <numbers>

#include "base/error_matchers.h"
#include "platform/debug_output.h"
#include "projection/conversion.h"
#include "projection/dataset_system.h"
#include "projection/distance.h"
#include "projection/geo_range.h"
#include "projection/projection_texts.h"
#include "projection/system/projected_system.h"
#include "projection/transform/transform_class.h"

namespace jvx {
namespace {

using testing::ElementsAre;

// A tolerance for results in metres.
constexpr double kMillimetre = 1e-3;
// One degree along an equator of radius 6378137 metres, in survey miles: 6378137 * pi / 180 is
// about 111319.49 metres, divided by 1609.3472.
constexpr double kMilesPerDegree = 69.170586372;

Counted<CProjectionIEx> Albers(double first, double second, double origin, double meridian,
                               GeographicText geographic = {}) {
  return SystemOf(ProjectedText{.method = "Albers",
                                .parameters = {{"Standard_Parallel_1", first},
                                               {"Standard_Parallel_2", second},
                                               {"Latitude_Of_Origin", origin},
                                               {"Central_Meridian", meridian}},
                                .geographic = geographic});
}
Counted<CProjectionIEx> Cylinder(double meridian, double parallel) {
  return SystemOf(
      ProjectedText{"Equidistant_Cylindrical",
                    {{"Central_Meridian", meridian}, {"Standard_Parallel_1", parallel}}});
}
Counted<CProjectionIEx> Robinson() {
  return SystemOf(ProjectedText{"Robinson", {{"Central_Meridian", 0}}});
}

// Takes the point by value, since ForwardPoint overwrites its argument; callers can pass literals
// and keep their own points.
PointF64 Forward(const CProjectionI& system, PointF64 point) {
  system.ForwardPoint(point);
  return point;
}
// Expects success, so cases that should be refused call InversePoint directly.
PointF64 Inverse(const CProjectionI& system, PointF64 point) {
  EXPECT_TRUE(system.InversePoint(point));
  return point;
}
// Hands out the parameter that belongs to the system's own transform, so setting its value changes
// the system. The transform must have a parameter of that code.
Counted<CPrjParamI> Param(const CProjectionIEx& system, ParamCode code) {
  const auto transform = system.GetTransform();
  return transform->GetParam(FindPrjParamIndexById(*transform, code).value());
}

// Compares the left top and right bottom corners as points, so the tolerance bounds a distance and
// not each side by itself. A side that is NaN does not match, because its comparison is false.
MATCHER_P2(IsNearRect, rect, tolerance, "") {
  *result_listener << testing::PrintToString(std::array{arg.left, arg.top, arg.right, arg.bottom});
  return std::hypot(arg.left - rect.left, arg.top - rect.top) <= tolerance &&
         std::hypot(arg.right - rect.right, arg.bottom - rect.bottom) <= tolerance;
}

TEST(Units, ConvertWithinOneKindOnly) {
  const SUnitDef& meter = *UnitByName(u"METRE");
  std::array points = {PointF64{10, 20}};
  // A refused conversion leaves the points alone, as the next one shows: 10 and 20 miles become
  // 16093.44 and 32186.88 metres from the original values.
  EXPECT_FALSE(ConvertPointUnits(*UnitByName(u"Degree"), meter, points));
  EXPECT_TRUE(ConvertPointUnits(*UnitByName(u"Statute mile"), meter, points));
  EXPECT_THAT(points[0], IsNearPoint(16093.44, 32186.88, 1e-9));
  EXPECT_EQ(UnitPointToMetres(UnitCode::kFoot, {1, 0}), (PointF64{0.3048, 0}));
  // Angles have no length in metres, so the point comes back as it was.
  EXPECT_EQ(UnitPointToMetres(UnitCode::kDegree, {1, 0}), (PointF64{1, 0}));
  EXPECT_EQ(UnitByName(u""), nullptr);
  for (const uint32_t code : {45u, 31999u, 32010u}) EXPECT_EQ(UnitByCode(UnitCode{code}), nullptr);
}

TEST(Spheroid, IsFixedWhenBoundAndEditableWhenFree) {
  // The name is recognised in spite of its case and space, and it outranks the figures: the axis
  // becomes 6378137, not the 1 given here.
  const auto bound = CreateSpheroidFromDesc({{1, 0}, u"wgs 84"});
  EXPECT_EQ(bound->GetAttrText1(), u"WGS84");
  // Setting the value it already has is allowed; any real change to a named spheroid is not.
  EXPECT_TRUE(bound->SetSemiMajorAxis(6378137));
  EXPECT_FALSE(bound->SetSemiMajorAxis(6378138));

  // Same figures under an unknown name. The spheroid can be edited, and it is not equal to the
  // named one because the name counts as well.
  const auto free = CreateSpheroidFromDesc({{6378137, bound->GetFlattening()}, u"Mine"});
  const auto copy = free->Clone();
  EXPECT_FALSE(free->IsEqual(*bound));
  EXPECT_FALSE(free->SetFlattening(-0.1));
  // Equality with the copy shows that the refused flattening changed nothing. Zero flattening, a
  // sphere, is then accepted and parts the two.
  EXPECT_TRUE(free->IsEqual(*copy));
  EXPECT_TRUE(free->SetFlattening(0));
  EXPECT_FALSE(free->IsEqual(*copy));
  EXPECT_THAT([] { CreateSpheroidFromDesc({{0, 0}, u"Mine"}); }, FailsWith(ErrorCode::kBadValue));
}

TEST(Geographic, CountsFromItsMeridianInItsUnit) {
  const auto system = SystemOf(GeographicText{.meridian = "10", .unit = R"("Grad",1)"});
  // 100 less the meridian's 10 is 90 degrees, or 100 grads; 45 degrees are 50 grads. The unit goes
  // by its name, as the factor 1 in the text has no effect.
  EXPECT_THAT(Forward(*system, {100, 45}), IsNearPoint(100, 50, 1e-9));
  EXPECT_FALSE(system->SetUnitCode(UnitCode::kMeter));
  ASSERT_TRUE(system->SetUnitCode(UnitCode::kDegree));
  // -175 - 10 is -185, which wraps round to 175.
  EXPECT_EQ(Forward(*system, {-175, 5}), (PointF64{175, 5}));

  std::array points = {PointF64{175, 5}, PointF64{190, 0}, PointF64{1, 1}};
  EXPECT_FALSE(system->InversePoints(points));
  // The conversion stops at the first refusal: the point before 190 is already converted, and the
  // one after it is untouched. A caller must not take a false result to mean that nothing changed.
  EXPECT_THAT(points, ElementsAre(PointF64{-175, 5}, PointF64{190, 0}, PointF64{1, 1}));

  RectF64 rect = {-175, 5, 170, 0};
  system->ForwardRect(rect);
  // The sides would become -185 and 160. The rectangle now crosses the seam at 180 and cannot be
  // written as one span, so it is widened to the full circle.
  EXPECT_EQ(rect, (RectF64{-180, 5, 180, 0}));
  rect = {0, 5, 20, 0};
  EXPECT_TRUE(system->InverseRect(rect));
  EXPECT_EQ(rect, (RectF64{10, 5, 30, 0}));
  rect.top = 91;
  EXPECT_FALSE(system->InverseRect(rect));
}

TEST(Geographic, MeasuresAlongTheGreatCircle) {
  CGeographicCS system;
  EXPECT_NEAR(system.GetDistance({0, 0}, {90, 0}), 90, 1e-12);
  EXPECT_EQ(system.GetDistance({5, 8}, {5, 8}), 0);
  // Coordinates beyond the usual range are folded, not refused. 540 is the same meridian as 180,
  // and latitude 100 lies 10 degrees over the pole, which is latitude 80 on meridian 0; from there
  // to 70 is 10.
  EXPECT_NEAR(system.GetDistance({540, 100}, {0, 70}), 10, 1e-12);
  system.SetUnitCode(UnitCode::kRadian);
  // The unit governs the result only; the points are still given in degrees.
  EXPECT_DOUBLE_EQ(system.GetDistance({0, 0}, {90, 0}), std::numbers::pi / 2);
}

TEST(Equidistant, ProjectsPointsAndRectangles) {
  const CEqDistCylCS plain;
  EXPECT_THAT(Forward(plain, {1, 1}), IsNearPoint(kMilesPerDegree, kMilesPerDegree, 1e-8));
  // The standard parallel shrinks x alone: cos 60 is 0.5, so 10 degrees give 5 * 111319.49 metres,
  // while y is the full 50 * 111319.49.
  EXPECT_THAT(Forward(*Cylinder(0, 60), {10, 50}),
              IsNearPoint(556597.454, 5565974.540, kMillimetre));
  // 170 lies 340 degrees east of -170, which is taken the short way as -20; halved by the
  // parallel, it gives -10 degrees' worth of metres.
  EXPECT_THAT(Forward(*Cylinder(-170, 60), {170, 0}), IsNearPoint(-1113194.908, 0, kMillimetre));
  // A point 10 degrees past the pole comes down the other side: latitude 100 becomes 80, and
  // longitude 10 becomes 190, that is -170.
  EXPECT_THAT(Inverse(plain, {10 * kMilesPerDegree, 100 * kMilesPerDegree}),
              IsNearPoint(-170, 80, 1e-8));

  RectF64 rect = {-200 * kMilesPerDegree, kMilesPerDegree, 200 * kMilesPerDegree, 0};
  // A rectangle wider than the globe is cut back to it, but one that reaches latitude 91 is
  // refused, unlike the point above.
  EXPECT_TRUE(plain.InverseRect(rect));
  EXPECT_THAT(rect, IsNearRect(RectF64{-180, 1, 180, 0}, 1e-8));
  rect = {0, 91 * kMilesPerDegree, 1, 0};
  EXPECT_FALSE(plain.InverseRect(rect));
}

TEST(Albers, AgreesWithPublishedFiguresAndFollowsItsDatum) {
  const auto system = Albers(29.5, 45.5, 23, -96, {"D_North_American_1927", "Clarke_1866"});
  // Cloned before the datum changes, so the copy keeps the old one and shows how far the two
  // results lie apart.
  const auto copy = system->Clone();
  // GetGeographicCS gives the system's own part, so the projection must recompute whatever it
  // derived from the old spheroid.
  system->GetGeographicCS()->SetDatum(*CreateDatumFromCode(DatumCode::kNad1983));
  EXPECT_THAT(Forward(*system, {-75, 35}), IsNearPoint(1885428.391, 1535969.286, kMillimetre));
  EXPECT_THAT(Forward(*copy, {-75, 35}), IsNearPoint(1885472.726, 1535925.005, kMillimetre));
  EXPECT_FALSE(system->IsEqual(*copy));
  EXPECT_FALSE(system->SetSpheroid(*copy->GetSpheroid()));
}

TEST(Albers, ComesBackOnEveryKindOfCone) {
  // The cones open to the south, to the north, touch at a single parallel, or stand on a sphere;
  // each takes a different path through the formulas.
  for (const auto& system :
       {Albers(29.5, 45.5, 23, -96), Albers(-18, -36, 0, 132), Albers(45, 45, 45, 0),
        Albers(29.5, 45.5, 23, -96, {"D_WGS_1984_SPHERE", "GRS_1980_SPHERE"})}) {
    for (const PointF64 point : {PointF64{-75, 35}, {140, -30}, {10, 0}, {10, 88}}) {
      EXPECT_THAT(Inverse(*system, Forward(*system, point)), IsNearPoint(point.x, point.y, 1e-6));
    }
    // At the pole only the latitude is compared, because every longitude names the same place
    // there.
    EXPECT_NEAR(Inverse(*system, Forward(*system, {10, -90})).y, -90, 1e-12);
  }
  PointF64 point;
  // With parallels at 30 and -30 the cone constant, half the sum of their sines on a sphere, is
  // zero. The cone has become a cylinder and the inverse would divide by zero.
  EXPECT_FALSE(Albers(30, -30, 0, 0)->InversePoint(point));
  point.x = std::nan("");
  EXPECT_FALSE(CAlbersCS().InversePoint(point));
}

TEST(Albers, HandlesAnApexAtEitherPole) {
  // With the pole as second parallel, the term under the square root for the pole's radius is
  // exactly zero on paper. Rounding can push it slightly below and turn the result into NaN, and
  // whether it does depends on the other parallel, so all whole degrees are tried.
  for (int parallel = 1; parallel < 90; ++parallel) {
    EXPECT_THAT(Forward(*Albers(parallel, 90, 90, 0), {0, 90}), IsNearPoint(0, 0, kMillimetre));
  }
  // Level with the apex, a quarter turn from the central meridian.
  const auto south = Albers(-90, -90, -90, 0);
  // Here the height above the apex is close to zero, so the angle cannot come from a plain
  // quotient with that height as divisor.
  EXPECT_THAT(Inverse(*south, Forward(*south, {90, -60})), IsNearPoint(90, -60, 1e-6));

  // This cone unrolls into three quarters of the plane, its apex at 0, 0.
  const auto north = Albers(30, 90, 90, 0);
  EXPECT_THAT(Inverse(*north, Forward(*north, {-180, 35})), IsNearPoint(-180, 35, 1e-6));
  PointF64 opposite = Forward(*north, {0, 35});
  // Mirrors the point to the far side of the apex, 180 degrees from the central meridian. The cone
  // covers 135 degrees to each side, so this falls in the gap and has no inverse.
  opposite.y = -opposite.y;
  EXPECT_FALSE(north->InversePoint(opposite));
  // Turned a little past the edge, as a grid may round it.
  const PointF64 edge = Forward(*north, {-180, 35});
  // An overshoot of 0.0005 degrees of longitude, scaled by the cone's three quarters and turned
  // into radians.
  const double turn = 0.75 * 0.0005 * std::numbers::pi / 180;
  // Rotates the edge point about the apex into the gap, keeping its radius so that its latitude
  // stays 35.
  const PointF64 past = {edge.x * std::cos(turn) + edge.y * std::sin(turn),
                         edge.y * std::cos(turn) - edge.x * std::sin(turn)};
  // The overshoot is far larger than this tolerance, so the result must have been pulled back onto
  // the edge.
  EXPECT_THAT(Inverse(*north, past), IsNearPoint(-180, 35, 1e-6));
}

TEST(Albers, BoundsARectangleByItsArcs) {
  const CAlbersCS system({0, 60, 10, 30}, kDefaultDatum);
  // Derived from the extent: the middle is meridian 5 and latitude 45, and the standard parallels
  // lie a sixth of the 30 degrees inside its top and bottom, at 55 and 35.
  EXPECT_THAT(ParamValues(*system.GetTransform()), ElementsAre(5, 45, 55, 35, 0, 0, 1));
  RectF64 rect = {-15, 60, 15, 30};
  system.ForwardRect(rect);
  // The parallels are arcs that rise away from the central meridian. The top is therefore highest
  // at the corner farther from 5, which is -15, and the bottom is lowest at 5 itself. Both sides
  // are widest at the southern edge, latitude 30.
  EXPECT_EQ(rect, (RectF64{Forward(system, {-15, 30}).x, Forward(system, {-15, 60}).y,
                           Forward(system, {15, 30}).x, Forward(system, {5, 30}).y}));

  rect = {-100, 100, 100, -100};
  const PointF64 top = Inverse(system, {100, 100});
  const PointF64 bottom = Inverse(system, {100, -100});
  EXPECT_TRUE(system.InverseRect(rect));
  // The left side mirrors the right about meridian 5, hence 10 - top.x. The longitude comes from
  // the upper corner, where the meridians have drawn together, and the lowest latitude from the
  // lower corner. The top is an estimate slightly above the corner's latitude, since the arcs
  // reach higher in the middle; this line repeats that estimate.
  EXPECT_THAT(rect, IsNearRect(RectF64{10 - top.x, std::hypot(top.y, top.x - bottom.x) * 1.00001,
                                       top.x, bottom.y},
                               1e-9));
  EXPECT_THAT([] { CAlbersCS({0, 91, 1, 0}, kDefaultDatum); }, FailsWith(ErrorCode::kBadValue));
}

TEST(Robinson, FollowsItsTable) {
  const auto system = Robinson();
  EXPECT_THAT(Forward(*system, {180, 0}), IsNearPoint(17005833.331, 0, kMillimetre));
  EXPECT_THAT(Forward(*system, {0, -90}), IsNearPoint(0, -8625154.665, kMillimetre));
  // A latitude beyond the pole is held at the pole, giving the same height as 90. NaN is not held
  // this way and must come through as NaN.
  EXPECT_THAT(Forward(*system, {0, 1e9}), IsNearPoint(0, 8625154.665, kMillimetre));
  // The Robinson table has a row for every five degrees: 45 falls on a row, while 2.5 falls
  // halfway between two and exercises the interpolation.
  EXPECT_THAT(Forward(*system, {100, 45}), IsNearPoint(8467015.462, 4805073.664, kMillimetre));
  EXPECT_THAT(Forward(*system, {100, 2.5}), IsNearPoint(9444378.494, 267379.795, kMillimetre));
  EXPECT_TRUE(std::isnan(Forward(*system, {0, std::nan("")}).y));
}

TEST(Robinson, ComesBackFromPoleToPoleAndRefusesWhatLiesBeyond) {
  const CRobinsonCS system;
  // Steps of a hundredth of a degree pass through every interval of the table and across its rows,
  // where the inverse could pick the wrong interval. ASSERT stops at the first miss, so a defect
  // does not print thousands of lines.
  for (int hundredths = -9000; hundredths <= 9000; ++hundredths) {
    const PointF64 point = {100, hundredths / 100.0};
    ASSERT_THAT(Inverse(system, Forward(system, point)), IsNearPoint(point.x, point.y, 1e-5));
  }
  for (int halves = -180; halves <= 180; ++halves) {
    // Both edges of the map, where rounding could put a point just outside and have it refused.
    for (const double longitude : {-180.0, 180.0}) {
      const PointF64 point = {longitude, halves / 2.0};
      ASSERT_THAT(Inverse(system, Forward(system, point)), IsNearPoint(point.x, point.y, 1e-5));
    }
  }
  const PointF64 rounded = Forward(system, {180, 60});
  // Two millionths too far east would be 0.00036 degrees, more than the tolerance, so the point
  // must be accepted and drawn back to 180.
  EXPECT_THAT(Inverse(system, {rounded.x * (1 + 2e-6), rounded.y}), IsNearPoint(180, 60, 1e-5));
  // Beyond the edge of the map, at the equator and nearer the pole, but within its extent.
  const PointF64 equator = Forward(system, {180, 0});
  const PointF64 north = Forward(system, {-180, 60});
  // The first lies above the pole, whose height is about 5359.4 miles. The last is outside at
  // latitude 60 although the equator reaches farther, so a check against the map's overall width
  // would not catch it.
  for (PointF64 point : {PointF64{0, 5360},
                         {12451, 0},
                         {0, std::nan("")},
                         {1.1 * equator.x, 0},
                         {1.001 * north.x, north.y}}) {
    // A rectangle without size must be refused wherever its point is.
    RectF64 rect = {point.x, point.y, point.x, point.y};
    EXPECT_FALSE(system.InverseRect(rect));
    EXPECT_FALSE(system.InversePoint(point));
  }
}

TEST(Robinson, TakesEachSideOfARectangleWhereItIsWidest) {
  const CRobinsonCS system;
  RectF64 rect = {20, 60, 50, -10};
  system.ForwardRect(rect);
  // The map is widest at the equator. The left side, 20, lies east of the centre, so it is
  // farthest left where the map is narrowest, at 60; the right side is farthest right at latitude
  // 0, which lies inside the rectangle and at none of its corners.
  EXPECT_EQ(rect, (RectF64{Forward(system, {20, 60}).x, Forward(system, {0, 60}).y,
                           Forward(system, {50, 0}).x, Forward(system, {0, -10}).y}));

  RectF64 globe = kWholeGlobe;
  system.ForwardRect(globe);
  EXPECT_TRUE(system.InverseRect(globe));
  EXPECT_THAT(globe, IsNearRect(kWholeGlobe, 1e-5));
  const double edge = Forward(system, {180, 0}).x;
  // Rectangles wholly outside to the east and to the west, which must be refused and not trimmed
  // to an empty strip.
  for (RectF64 beyond : {RectF64{edge + 1, 10, edge + 2, -10}, {-edge - 2, 10, -edge - 1, -10}}) {
    EXPECT_FALSE(system.InverseRect(beyond));
  }

  rect = {-3000, -1000, -2000, -4000};
  // The rectangle lies south-west of the centre. The same x means a greater longitude where the
  // map is narrower, so the western limit comes from the corner nearest the pole and the eastern
  // one from the corner nearest the equator.
  const PointF64 far = Inverse(system, {-3000, -4000});
  const PointF64 near = Inverse(system, {-2000, -1000});
  EXPECT_TRUE(system.InverseRect(rect));
  EXPECT_EQ(rect, (RectF64{far.x, near.y, near.x, far.y}));
}

TEST(Parameters, ChangeTheirTransformUnlessItRefuses) {
  auto system = Albers(30, 50, 40, 10);
  EXPECT_FALSE(Param(*system, ParamCode::kLatitudeOfOrigin)->SetValue(90.0000001));
  EXPECT_FALSE(Param(*system, ParamCode::kScaleFactor)->SetValue(0));
  // Robinson refuses to have its meridian set even to the value it was built with.
  EXPECT_FALSE(Param(*Robinson(), ParamCode::kCentralMeridian)->SetValue(0));
  EXPECT_FALSE(Param(*system->GetGeographicCS(), ParamCode::kPrimeMeridian)->SetValue(181));
  // A cloned parameter belongs to no transform, so nothing checks the value.
  EXPECT_TRUE(Param(*system, ParamCode::kScaleFactor)->Clone()->SetValue(0));
  // Equal to a fresh system, so the refusals above left no trace.
  EXPECT_TRUE(system->IsEqual(*Albers(30, 50, 40, 10)));

  EXPECT_TRUE(Param(*system, ParamCode::kLatitudeOfOrigin)->SetValue(20));
  EXPECT_TRUE(Param(*system, ParamCode::kFalseEasting)->SetValue(304.8));
  EXPECT_TRUE(Param(*system, ParamCode::kScaleFactor)->SetValue(2));
  EXPECT_FALSE(system->SetUnitCode(UnitCode::kDegree));
  EXPECT_TRUE(system->SetUnitCode(UnitCode::kFoot));
  // The point is the origin, so only the false easting remains: 304.8 metres are 1000 feet. The
  // scale factor of 2 does not touch it.
  EXPECT_THAT(Forward(*system, {10, 20}), IsNearPoint(1000, 0, 1e-6));
  EXPECT_THAT(Inverse(*system, Forward(*system, {20, 30})), IsNearPoint(20, 30, 1e-6));
  EXPECT_EQ(system->GetScaleFactor(), 2);
  // The sides 3 and 4 give 5, and the scale factor of 2 makes it 10.
  EXPECT_EQ(system->GetDistance({0, 0}, {3, 4}), 10);

  const auto orphan = Param(*system, ParamCode::kScaleFactor);
  // The parameter outlives its system. With no transform left to refuse, it takes the value 0 that
  // it would have rejected before.
  system.Reset();
  EXPECT_TRUE(orphan->SetValue(0));
}

TEST(TransformClass, TakesTheParametersOfItsOwnMethodOnly) {
  const CPrjTransClassImpl<CAlbersPTIm> albers;
  const auto original = Albers(30, 50, 40, 10)->GetTransform();
  const auto copy = albers.CreateFromTransform(*original, Editable::kNo);
  EXPECT_TRUE(copy->IsEqual(*original));
  // The unit is carried over along with the parameters.
  EXPECT_EQ(copy->GetUnitCode(), UnitCode::kSurveyMile);
  // Being closed to edits passes on to a clone, so cloning is no way round it.
  EXPECT_FALSE(copy->Clone()->GetParam(0)->SetValue(1));
  EXPECT_THAT([&] { albers.CreateFromTransform(*Cylinder(1, 2)->GetTransform(), Editable::kNo); },
              FailsWith(ErrorCode::kBadValue));
}

TEST(Conversion, RunsOutOfOneSystemAndIntoTheOther) {
  const auto source = Albers(30, 50, 40, 10);
  const auto target = Cylinder(0, 60);
  // Made before the target changes its unit, so the converter must hold a state of its own: the
  // figures below are still in metres.
  const auto converter = CreatePrjConversion(*source, *target);
  target->SetUnitCode(UnitCode::kFoot);

  const PointF64 start = Forward(*source, {10, 50});
  PointF64 point = start;
  EXPECT_TRUE(converter->ConvertPoint(point));
  EXPECT_THAT(point, IsNearPoint(556597.454, 5565974.540, kMillimetre));
  // A rectangle shrunk to a point must come back to the same point, without growing on the way.
  RectF64 rect = {point.x, point.y, point.x, point.y};
  EXPECT_TRUE(converter->InvertRect(rect));
  EXPECT_THAT(rect, IsNearRect(RectF64{start.x, start.y, start.x, start.y}, kMillimetre));

  RectF64 feet = {0, 10, 100, 0};
  // The same projection on both sides, differing in unit: 10 feet are 3.048 metres and 100 feet
  // are 30.48.
  EXPECT_TRUE(CreatePrjConversion(*target, *Cylinder(0, 60))->ConvertRect(feet));
  EXPECT_THAT(feet, IsNearRect(RectF64{0, 3.048, 30.48, 0}, 1e-12));
}

TEST(Conversion, ChecksPlausibilityOnRequest) {
  const auto converter = CreatePrjConversion(CGeographicCS(), CEqDistCylCS());
  std::array points = {PointF64{0, 10}, PointF64{99, 90.000001}};
  EXPECT_FALSE(converter->ConvertPointsChecked(points));
  // One implausible point refuses the whole batch before anything is written, whereas
  // InversePoints keeps what it converted before the refusal.
  EXPECT_EQ(points[0], (PointF64{0, 10}));
  points[1].y = 90;
  EXPECT_TRUE(converter->ConvertPointsChecked(points));
  // Copied before the latitude is lowered, so this batch keeps its point at the pole. It also
  // spans 101 degrees of longitude, from -2 to 99, against 99 in the other.
  auto wider = points;
  wider[0].x = -2 * kMilesPerDegree;
  points[1].y -= 1;
  EXPECT_TRUE(converter->InvertPointsChecked(points));
  EXPECT_FALSE(converter->InvertPointsChecked(wider));
}

TEST(Conversion, StaysWithinADatumGroup) {
  const CGeographicCS wgs84;
  // A point that no real conversion would accept, so its unchanged return shows that nothing is
  // computed between these two datums.
  PointF64 off_the_globe = {500, 500};
  EXPECT_TRUE(
      CreatePrjConversion(CGeographicCS(DatumCode::kNad1983), wgs84)->ConvertPoint(off_the_globe));
  EXPECT_EQ(off_the_globe, (PointF64{500, 500}));
  EXPECT_THAT([&] { CreatePrjConversion(CGeographicCS(DatumCode::kNad1927), wgs84); },
              FailsWith(ErrorCode::kNotSupported));
  EXPECT_THAT([&] { CreatePrjConversion(wgs84, *CreateUnknownCS()); },
              FailsWith(ErrorCode::kNotSupported));
  // Units of different kinds are a bad argument, not an unsupported pair of systems, hence the
  // other code.
  EXPECT_THAT([] { CreateUnitConversion(UnitCode::kFoot, UnitCode::kDegree); },
              FailsWith(ErrorCode::kBadValue));
}

TEST(DistanceCalculator, MeasuresAsItsVersionSays) {
  // The same degree on the larger Clarke radius, so the figure grows in the ratio of the two
  // radii.
  const double clarke = kMilesPerDegree * 6378206.4 / 6378137;
  // The first version shortens differences of longitude by the cosine of a fixed latitude, 37.5,
  // even for points on the equator as here.
  const double shrink = std::cos(37.5 * std::numbers::pi / 180);
  // The second case has its meridian at 20, which must not matter to a distance. For a projected
  // system the first version returns the 100 as it is, while the second turns metres into miles.
  // With an unknown system there is nothing to convert by.
  const struct {
    Counted<CProjectionIEx> system;
    double first_version;
    double second_version;
  } cases[] = {
      {MakeCounted<CGeographicCS>(DatumCode::kNad1927), 100 * clarke * shrink, 100 * clarke},
      {SystemOf(GeographicText{.meridian = "20"}), 100 * kMilesPerDegree * shrink,
       100 * kMilesPerDegree},
      {Robinson(), 100, 100 / 1609.34721869444},
      {CreateUnknownCS(), 100, 100},
  };
  for (const auto& [system, first, second] : cases) {
    const auto measure = [&system = system](DistanceVersion version) {
      return CreateDistanceCalculator(version, system)->GetDistance({-100, 0}, {0, 0}).value();
    };
    EXPECT_NEAR(measure(DistanceVersion{1}), first, 1e-6);
    EXPECT_NEAR(measure(DistanceVersion{2}), second, 1e-6);
  }
  // A latitude off the globe gives no distance instead of a folded one.
  EXPECT_FALSE(
      CreateDistanceCalculator(DistanceVersion{1}, cases[1].system)->GetDistance({0, 91}, {0, 0}));
}

TEST(DistanceCalculator, RefusesOtherVersions) {
  // Must exist before the failing call, or the text it writes would be missed.
  const DebugOutputCapture debugger;
  EXPECT_THAT([] { CreateDistanceCalculator(DistanceVersion{3}, Robinson()); },
              FailsWith(ErrorCode::kNotSupported));
  EXPECT_THAT(debugger.texts(), ElementsAre(u"ERROR: Incorrect DistanceVersion\n"));
}

TEST(DistanceCalculator, TakesItsSphereFromTheText) {
  const SWktRecord record = RecordOf(GeographicText{});
  // One degree of latitude on the radius read from the text. The mile here is 1609.33 metres, not
  // the survey mile used above, so kMilesPerDegree would not fit.
  EXPECT_NEAR(*CreateDistanceCalculatorPRJ(record, record.GetUnitInfo())->GetDistance({}, {0, 1}),
              6378137 / 1609.33 * std::numbers::pi / 180, 1e-9);
  // A record without a system yields no calculator, and no exception either.
  EXPECT_FALSE(CreateDistanceCalculatorPRJ(SWktRecord(), record.GetUnitInfo()));
}

}  // namespace
}  // namespace jvx
