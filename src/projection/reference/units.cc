/*
 * Holds the linear and angular units in one constant table, finds them by code, name or factor,
 * and converts coordinates between them. Each factor is the size of one unit in metres or radians,
 * so a value goes from one unit to another by way of that base. Since metre and radian both have
 * the factor 1, a factor means nothing without the unit's kind, which follows from the code. The
 * conversions therefore check the kind before they change a value.
 */
#include "projection/reference/units.h"

#include "projection/reference/row_search.h"

namespace jvx {
namespace {

// Absolute, in metres or radians for one unit. It lets pi / 180 find the degree, yet stays well
// below the smallest gap between different factors of one kind, about 9.4e-10 between the two
// Benoit links. A new row within this distance of an earlier one could be hidden by it.
constexpr double kFactorTolerance = 1e-11;

// The angular factors are those of projection texts: the degree is not the double nearest pi / 180.
constexpr SUnitDef kUnits[] = {
    {UnitCode{0}, 9001, u"metre", u"Meter", 1.0},
    {UnitCode{1}, 9002, u"foot", u"Foot", 0.3048},
    {UnitCode{2}, 9003, u"US survey foot", u"Foot_US", 0.304800609601219},
    {UnitCode{3}, 9005, u"Clarke's foot", u"Foot_Clarke", 0.304797265},
    {UnitCode{4}, 9014, u"fathom", u"Fathom", 1.8288},
    {UnitCode{5}, 9030, u"nautical mile", u"Nautical_Mile", 1852.0},
    {UnitCode{6}, 9031, u"German legal metre", u"Meter_German", 1.0000135965},
    {UnitCode{7}, 9033, u"US survey chain", u"Chain_US", 20.1168402336805},
    {UnitCode{8}, 9034, u"US survey link", u"Link_US", 0.201168402336805},
    {UnitCode{9}, 9035, u"US survey mile", u"Mile_US", 1609.34721869444},
    {UnitCode{10}, 9036, u"kilometre", u"Kilometer", 1000.0},
    {UnitCode{11}, 9037, u"Clarke's yard", u"Yard_Clarke", 0.914391795},
    {UnitCode{12}, 9038, u"Clarke's chain", u"Chain_Clarke", 20.11661949},
    {UnitCode{13}, 9039, u"Clarke's link", u"Link_Clarke", 0.2011661949},
    {UnitCode{14}, 9040, u"British yard (Sears 1922)", u"Yard_Sears", 0.914398414616029},
    {UnitCode{15}, 9041, u"British foot (Sears 1922)", u"Foot_Sears", 0.304799471538676},
    {UnitCode{16}, 9042, u"British chain (Sears 1922)", u"Chain_Sears", 20.1167651215526},
    {UnitCode{17}, 9043, u"British link (Sears 1922)", u"Link_Sears", 0.201167651215526},
    {UnitCode{18}, 9050, u"British yard (Benoit 1895 A)", u"Yard_Benoit_1895_A", 0.9143992},
    {UnitCode{19}, 9051, u"British foot (Benoit 1895 A)", u"Foot_Benoit_1895_A", 0.304799733333333},
    {UnitCode{20}, 9052, u"British chain (Benoit 1895 A)", u"Chain_Benoit_1895_A", 20.1167824},
    {UnitCode{21}, 9053, u"British link (Benoit 1895 A)", u"Link_Benoit_1895_A", 0.201167824},
    {UnitCode{22}, 9060, u"British yard (Benoit 1895 B)", u"Yard_Benoit_1895_B", 0.914399204289812},
    {UnitCode{23}, 9061, u"British foot (Benoit 1895 B)", u"Foot_Benoit_1895_B", 0.304799734763271},
    {UnitCode{24}, 9062, u"British chain (Benoit 1895 B)", u"Chain_Benoit_1895_B",
     20.1167824943759},
    {UnitCode{25}, 9063, u"British link (Benoit 1895 B)", u"Link_Benoit_1895_B", 0.201167824943759},
    {UnitCode{26}, 9070, u"British foot (1865)", u"Foot_1865", 0.304800833333333},
    {UnitCode{27}, 9080, u"Indian foot", u"Foot_Indian", 0.304799510248147},
    {UnitCode{28}, 9081, u"Indian foot (1937)", u"Foot_Indian_1937", 0.30479841},
    {UnitCode{29}, 9082, u"Indian foot (1962)", u"Foot_Indian_1962", 0.3047996},
    {UnitCode{30}, 9083, u"Indian foot (1975)", u"Foot_Indian_1975", 0.3047995},
    {UnitCode{31}, 9084, u"Indian yard", u"Yard_Indian", 0.914398530744441},
    {UnitCode{32}, 9085, u"Indian yard (1937)", u"Yard_Indian_1937", 0.91439523},
    {UnitCode{33}, 9086, u"Indian yard (1962)", u"Yard_Indian_1962", 0.9143988},
    {UnitCode{34}, 9087, u"Indian yard (1975)", u"Yard_Indian_1975", 0.9143985},
    {UnitCode{35}, 9093, u"Statute mile", u"", 1609.344},
    {UnitCode{36}, 9094, u"Gold Coast foot", u"", 0.304799710181509},
    {UnitCode{37}, 9204, u"Bin width 330 US survey feet", u"", 100.584201168402},
    {UnitCode{38}, 9205, u"Bin width 165 US survey feet", u"", 50.2921005842012},
    {UnitCode{39}, 9206, u"Bin width 82.5 US survey feet", u"", 25.1460502921006},
    {UnitCode{40}, 9207, u"Bin width 37.5 metres", u"", 37.5},
    {UnitCode{41}, 9208, u"Bin width 25 metres", u"", 25.0},
    {UnitCode{42}, 9209, u"Bin width 12.5 metres", u"", 12.5},
    {UnitCode{43}, 9210, u"Bin width 6.25 metres", u"", 6.25},
    {UnitCode{44}, 9211, u"Bin width 3.125 metres", u"", 3.125},
    {UnitCode{32000}, 9101, u"radian", u"Radian", 1.0},
    {UnitCode{32001}, 9102, u"degree", u"Degree", 0.0174532925199433},
    {UnitCode{32002}, 9103, u"arc-minute", u"Minute", 0.000290888208665721},
    {UnitCode{32003}, 9104, u"arc-second", u"Second", 4.84813681109535e-06},
    {UnitCode{32004}, 9105, u"grad", u"Grad", 0.0157079632679489},
    {UnitCode{32005}, 9106, u"gon", u"Gon", 0.0157079632679489},
    {UnitCode{32006}, 9109, u"microradian", u"Microradian", 1e-06},
    {UnitCode{32007}, 9112, u"centesimal minute", u"Minute_Centesimal", 0.000157079632679489},
    {UnitCode{32008}, 9113, u"centesimal second", u"Second_Centesimal", 1.57079632679489e-06},
    {UnitCode{32009}, 9114, u"mil_6400", u"Mil_6400", 0.000981747704246809},
};

// Goes through metres or radians: 5000 feet in kilometres is 5000 * 0.3048 / 1000 = 1.524. Both
// units must be of one kind, which the callers check. The short cut compares codes, not factors,
// so grad to gon still runs through the arithmetic.
double Rescale(double value, const SUnitDef& from, const SUnitDef& to) {
  // Multiplying and dividing by one factor could change the last bit.
  return from.code == to.code ? value : value * from.factor / to.factor;
}

}  // namespace

const SUnitDef* UnitByCode(UnitCode code) { return FindRowByCode(kUnits, code); }

// Rejects a known unit of the wrong kind: kDegree with kLinear gives null, and so does any code
// with kNone, which no row has.
const SUnitDef* UnitByCode(UnitCode code, UnitKind kind) {
  const SUnitDef* unit = UnitByCode(code);
  return unit && unit->kind() == kind ? unit : nullptr;
}

// Codes 35 to 44 have no WKT name, so these units are found only by their EPSG-style name, such as
// "Statute mile".
const SUnitDef* UnitByName(std::u16string_view name) { return FindRowByName(kUnits, name); }

// Grad and gon have the same factor, and the scan takes the earlier row, so 0.0157079632679489
// gives kGrad. A NaN fails the comparisons and gives null.
const SUnitDef* UnitByFactor(double factor, UnitKind kind) {
  return FindRowIf(kUnits, [=](const SUnitDef& unit) {
    return unit.kind() == kind && unit.factor >= factor - kFactorTolerance &&
           factor + kFactorTolerance >= unit.factor;
  });
}

bool ConvertPointUnits(const SUnitDef& from, const SUnitDef& to, std::span<PointF64> points) {
  if (from.kind() != to.kind()) return false;
  for (PointF64& point : points) point = {Rescale(point.x, from, to), Rescale(point.y, from, to)};
  return true;
}

bool ConvertExtentUnits(const SUnitDef& from, const SUnitDef& to, RectF64& extent) {
  if (from.kind() != to.kind()) return false;
  // Comes after the kind check, so an empty extent still gives false between metres and degrees.
  if (extent.IsEmpty()) return true;
  for (double* side : {&extent.left, &extent.top, &extent.right, &extent.bottom}) {
    *side = Rescale(*side, from, to);
  }
  return true;
}

PointF64 UnitPointToMetres(UnitCode code, PointF64 point) {
  // Asking for the linear kind makes an angular code and an unknown one look alike: both give
  // null, and the point comes back unscaled. The point (10, 20) becomes (3.048, 6.096) for kFoot
  // and stays (10, 20) for kDegree.
  const SUnitDef* unit = UnitByCode(code, UnitKind::kLinear);
  return unit ? PointF64{point.x * unit->factor, point.y * unit->factor} : point;
}

}  // namespace jvx
