/*
 * Holds the spheroids and datums as constant tables and looks their rows up by code or by name. A
 * datum row carries only the code of its spheroid, so going from a datum to its shape takes a
 * second lookup, through SpheroidByCode. The lookups scan from the top and hand out the table rows
 * themselves, not copies, and these last as long as the program.
 */
#include "projection/reference/earth.h"

#include "projection/reference/row_search.h"

namespace jvx {
namespace {

// Shared by two rows whose axes differ, 6378206.4 and 6378274.642304 metres: the second spheroid
// is larger but has the same proportions.
constexpr double kClarkeFlattening = 0.0033900753040885176;
constexpr double kGrsFlattening = 0.003352810681182319;

constexpr SPrjNameRecord kGrs80 = {u"Geodetic Reference System 1980", u"GRS80"};
constexpr SPrjNameRecord kWgs84 = {u"World Geodetic System 1984", u"WGS84"};
constexpr SPrjNameRecord kNad27 = {u"North American Datum 1927", u"NAD27"};
constexpr SPrjNameRecord kNad83 = {u"North American Datum 1983", u"NAD83"};

// clang-format off
constexpr SSpheroidDef kSpheroids[] = {
    {SpheroidCode::kClarke1866, 7008, u"Clarke 1866", u"Clarke_1866",
     {6378206.4, kClarkeFlattening}, {}},
    {SpheroidCode::kGrs1980, 7019, u"GRS 1980", u"GRS_1980",
     {6378137.0, kGrsFlattening}, kGrs80},
    {SpheroidCode::kGrs1980Dorsk1, 0, u"", u"GRS_1980_Dorsk1",
     {6378260.2421499, 0.0033528107031883655}, {u"Geodetic Reference System Kartovi Tiral 1.0"}},
    {SpheroidCode::kWgs1984, 7030, u"WGS 84", u"WGS_1984",
     {6378137.0, 0.0033528106647474805}, kWgs84},
    {SpheroidCode::kClarke1866Vd3, 0, u"", u"Clarke_1866_VD3",
     {6378274.642304, kClarkeFlattening}, {}},
    {SpheroidCode::kGrs1980Vd3, 0, u"", u"GRS_1980_VD3",
     {6378205.2415615, kGrsFlattening}, kGrs80},
    {SpheroidCode::kSphere, 0, u"", u"GRS_1980_SPHERE",
     {6378137.0, 0.0}, {}},
};

// A spheroid code used here needs its row in kSpheroids, or SpheroidByCode throws for it. Datums
// on one spheroid can still differ in group: of the three on kSphere, one is in kNad1927 and two
// are in kNad1983.
constexpr SDatumDef kDatums[] = {
    {DatumCode::kNad1927, 6267, u"North American Datum 1927", u"D_North_American_1927",
     SpheroidCode::kClarke1866, DatumGroup::kNad1927, kNad27},
    {DatumCode::kNad1983, 6269, u"North American Datum 1983", u"D_North_American_1983",
     SpheroidCode::kGrs1980, DatumGroup::kNad1983, kNad83},
    {DatumCode::kWgs1984, 6326, u"World Geodetic System 1984", u"D_WGS_1984",
     SpheroidCode::kWgs1984, DatumGroup::kNad1983, kWgs84},
    {DatumCode::kNad1983Dorsk1, 0, u"", u"D_North_American_1983_Dorsk1",
     SpheroidCode::kGrs1980Dorsk1, DatumGroup::kNad1983, kNad83},
    {DatumCode::kOldHawaiian, 6135, u"Old Hawaiian", u"D_Old_Hawaiian",
     SpheroidCode::kClarke1866, DatumGroup::kNad1927, {u"Old Hawaiian"}},
    {DatumCode::kNad1927Vd3, 0, u"", u"D_North_American_1927_VD3",
     SpheroidCode::kClarke1866Vd3, DatumGroup::kNad1927, kNad27},
    {DatumCode::kNad1983Vd3, 0, u"", u"D_North_American_1983_VD3",
     SpheroidCode::kGrs1980Vd3, DatumGroup::kNad1983, kNad83},
    {DatumCode::kNad1927Sphere, 0, u"", u"D_North_American_1927_SPHERE",
     SpheroidCode::kSphere, DatumGroup::kNad1927, kNad27},
    {DatumCode::kNad1983Sphere, 0, u"", u"D_North_American_1983_SPHERE",
     SpheroidCode::kSphere, DatumGroup::kNad1983, kNad83},
    {DatumCode::kWgs1984Sphere, 0, u"", u"D_WGS_1984_SPHERE",
     SpheroidCode::kSphere, DatumGroup::kNad1983, kWgs84},
};
// clang-format on

}  // namespace

const SSpheroidDef& SpheroidByCode(SpheroidCode code) { return RowOfCode(kSpheroids, code); }
const SDatumDef& DatumByCode(DatumCode code) { return RowOfCode(kDatums, code); }

// Compares the two name columns, not the display texts: "WGS 84" and "wgs_1984" find kWgs1984,
// while "WGS84" gives null.
const SSpheroidDef* SpheroidByName(std::u16string_view name) {
  return FindRowByName(kSpheroids, name);
}
const SDatumDef* DatumByName(std::u16string_view name) { return FindRowByName(kDatums, name); }

}  // namespace jvx
