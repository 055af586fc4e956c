/*
 * Holds the projection methods and their parameters as constant tables, and finds a row by its
 * code or, for methods, also by name. In both tables a row has an EPSG-style name exactly when its
 * EPSG code is not 0. Several method rows share one display text, so that text does not tell which
 * row a system uses; the code does. The lookups give references or pointers into the tables, which
 * a caller may keep for as long as the program runs.
 */
#include "projection/reference/methods.h"

#include "projection/reference/row_search.h"

namespace jvx {
namespace {

// clang-format off
constexpr SPrjMethodDef kMethods[] = {
    {MethodCode{0}, 9801, 4, u"Lambert_Conic_Conformal_1SP",
     u"Lambert Conic Conformal (1SP)", {u"Lambert Conic Conformal"}},
    {MethodCode{1}, 9802, 4, u"Lambert_Conic_Conformal_2SP",
     u"Lambert Conic Conformal (2SP)", {u"Lambert Conic Conformal"}},
    {MethodCode{2}, 0, 0, u"Lambert_Conformal_Conic", u"", {u"Lambert Conic Conformal"}},
    {MethodCode{3}, 9812, 4, u"Hotine_Oblique_Mercator_EPSG",
     u"Hotine Oblique Mercator", {u"Hotine Oblique Mercator"}},
    {MethodCode{4}, 0, 0, u"Hotine_Oblique_Mercator_Azimuth_Natural_Origin",
     u"", {u"Hotine Oblique Mercator"}},
    {MethodCode{5}, 0, 0, u"Hotine_Oblique_Mercator_Azimuth_Center",
     u"", {u"Hotine Oblique Mercator"}},
    {MethodCode{6}, 0, 2, u"Hotine_Oblique_Mercator", u"", {u"Hotine Oblique Mercator"}},
    {MethodCode{7}, 9807, 4, u"Transverse_Mercator_EPSG",
     u"Transverse Mercator", {u"Transverse Mercator"}},
    {MethodCode{8}, 0, 0, u"Transverse_Mercator", u"", {u"Transverse Mercator"}},
    {MethodCode{9}, 9818, 4, u"American_Polyconic", u"American Polyconic", {u"Polyconic"}},
    {MethodCode{10}, 0, 0, u"Polyconic", u"", {u"Polyconic"}},
    {MethodCode{11}, 0, 0, u"Robinson", u"", {}},
    {MethodCode{12}, 9822, 4, u"Albers_Equal_Area_EPSG", u"Albers Equal Area", {}},
    {MethodCode{13}, 0, 0, u"Albers", u"", {}},
    {MethodCode{14}, 9823, 4, u"Equidistant_Cylindrical_EPSG", u"Equidistant Cylindrical", {}},
    {MethodCode{15}, 0, 0, u"Equidistant_Cylindrical", u"", {}},
    {MethodCode{16}, 0, 2, u"Geographic", u"", {}},
    {MethodCode{17}, 0, 2, u"Unknown", u"", {}},
    {MethodCode{18}, 0, 0, u"Rubber_Transformation", u"", {u"Average Polyconic"}},
};

// The codes run without a gap to 38 and then jump: kPrimeMeridian has code 32000 but stands at
// index 39, so a code must not be used as an index. Codes 23 to 38 are four sets of four, one set
// for each of four coordinate systems, in the order central meridian, latitude of origin, false
// easting, false northing; the false easting of the third is 23 + 4 * 2 + 2 = 33. Codes 4, 5 and 6
// share the display text "Scale Factor", so that text does not identify a parameter.
constexpr SPrjParamDef kParams[] = {
    {ParamCode{0}, 8806, 3, u"False_Easting", u"False easting", {u"False Easting (Meters)"}},
    {ParamCode{1}, 8807, 3, u"False_Northing", u"False northing", {u"False Northing (Meters)"}},
    {ParamCode{2}, 0, 0, u"Central_Meridian", u"", {}},
    {ParamCode{3}, 0, 0, u"Central_Parallel", u"", {u"Central Parallel"}},
    {ParamCode{4}, 0, 0, u"Scale_Factor", u"", {u"Scale Factor"}},
    {ParamCode{5}, 8805, 4, u"Scale_Factor_At_Natural_Origin",
     u"Scale factor at natural origin", {u"Scale Factor"}},
    {ParamCode{6}, 8815, 4, u"Scale_Factor_On_Initial_Line",
     u"Scale factor on initial line", {u"Scale Factor"}},
    {ParamCode{7}, 0, 0, u"Longitude_Of_Origin", u"", {u"Longitude of Origin"}},
    {ParamCode{8}, 0, 0, u"Latitude_Of_Origin", u"", {}},
    {ParamCode{9}, 8812, 3, u"Longitude_Of_Center",
     u"Longitude of projection centre", {u"Longitude of Projection Center"}},
    {ParamCode{10}, 8811, 3, u"Latitude_Of_Center",
     u"Latitude of projection centre", {u"Latitude of Projection Center"}},
    {ParamCode{11}, 8813, 3, u"Azimuth", u"Azimuth of initial line", {u"Azimuth of Initial Line"}},
    {ParamCode{12}, 0, 0, u"Standard_Parallel_1", u"", {}},
    {ParamCode{13}, 0, 0, u"Standard_Parallel_2", u"", {}},
    {ParamCode{14}, 8823, 4, u"Standard_Parallel_1_EPSG", u"Latitude of 1st standard parallel", {}},
    {ParamCode{15}, 8824, 4, u"Standard_Parallel_2_EPSG", u"Latitude of 2nd standard parallel", {}},
    {ParamCode{16}, 8802, 4, u"Longitude_Of_Natural_Origin",
     u"Longitude of natural origin", {u"Longitude of Origin"}},
    {ParamCode{17}, 8801, 4, u"Latitude_Of_Natural_Origin", u"Latitude of natural origin", {}},
    {ParamCode{18}, 8814, 4, u"Angle_From_Rectified_To_Skew_Grid",
     u"Angle from Rectified to Skew Grid", {u"Angle From Rectified to Skew Grid"}},
    {ParamCode{19}, 8821, 4, u"Latitude_Of_False_Origin",
     u"Latitude of false origin", {u"Latitude of False Origin"}},
    {ParamCode{20}, 8822, 4, u"Longitude_Of_False_Origin",
     u"Longitude of false origin", {u"Longitude of False Origin"}},
    {ParamCode{21}, 8826, 4, u"Easting_At_False_Origin",
     u"Easting at false origin", {u"Easting at False Origin"}},
    {ParamCode{22}, 8827, 4, u"Northing_At_False_Origin",
     u"Northing at false origin", {u"Northing at False Origin"}},
    {ParamCode{23}, 0, 0, u"Central_Meridian_1", u"", {u"Central Meridian of First CS"}},
    {ParamCode{24}, 0, 0, u"Latitude_Origin_1", u"", {u"Latitude Origin of First CS"}},
    {ParamCode{25}, 0, 0, u"False_Easting_1", u"", {u"False Easting of First CS (Meters)"}},
    {ParamCode{26}, 0, 0, u"False_Northing_1", u"", {u"False Northing of First CS (Meters)"}},
    {ParamCode{27}, 0, 0, u"Central_Meridian_2", u"", {u"Central Meridian of Second CS"}},
    {ParamCode{28}, 0, 0, u"Latitude_Origin_2", u"", {u"Latitude Origin of Second CS"}},
    {ParamCode{29}, 0, 0, u"False_Easting_2", u"", {u"False Easting of Second CS (Meters)"}},
    {ParamCode{30}, 0, 0, u"False_Northing_2", u"", {u"False Northing of Second CS (Meters)"}},
    {ParamCode{31}, 0, 0, u"Central_Meridian_3", u"", {u"Central Meridian of Third CS"}},
    {ParamCode{32}, 0, 0, u"Latitude_Origin_3", u"", {u"Latitude Origin of Third CS"}},
    {ParamCode{33}, 0, 0, u"False_Easting_3", u"", {u"False Easting of Third CS (Meters)"}},
    {ParamCode{34}, 0, 0, u"False_Northing_3", u"", {u"False Northing of Third CS (Meters)"}},
    {ParamCode{35}, 0, 0, u"Central_Meridian_4", u"", {u"Central meridian of fourth CS"}},
    {ParamCode{36}, 0, 0, u"Latitude_Origin_4", u"", {u"Latitude Origin of Fourth CS"}},
    {ParamCode{37}, 0, 0, u"False_Easting_4", u"", {u"False Easting of Fourth CS (Meters)"}},
    {ParamCode{38}, 0, 0, u"False_Northing_4", u"", {u"False northing of fourth CS (Meters)"}},
    {ParamCode{32000}, 0, 2, u"Prime_Meridian", u"", {u"Prime Meridian"}},
};
// clang-format on

}  // namespace

// Takes the first row with this code, so a code repeated further down the table would never be
// reached. A value outside 0 to 18, which a cast from a plain number can produce, throws and does
// not fall back to kUnknown, which is an ordinary row with code 17.
const SPrjMethodDef& MethodByCode(MethodCode code) { return RowOfCode(kMethods, code); }
// The enum names only some of the codes, yet the unnamed ones work too: ParamCode{33} finds the
// row of False_Easting_3, whereas ParamCode{39} throws.
const SPrjParamDef& ParamByCode(ParamCode code) { return RowOfCode(kParams, code); }

// A space or an underscore can decide the row: "Transverse Mercator" matches the EPSG-style name
// of code 7, and "Transverse_Mercator" the WKT name of code 8. Display texts are not searched:
// "Polyconic" finds code 10 through its WKT name, although code 9 displays the same word, and
// "Average Polyconic" gives null.
const SPrjMethodDef* MethodByName(std::u16string_view name) {
  return FindRowByName(kMethods, name);
}

}  // namespace jvx
