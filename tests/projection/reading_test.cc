// Coordinate systems from projection texts and containers.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/error_matchers.h"
#include "base/memory_file.h"
#include "base/scoped_locale.h"
#include "kit/compound_file.h"
#include "kit/temp_folder.h"
#include "projection/archive_fields.h"
#include "projection/dataset_system.h"
#include "projection/projection_texts.h"
#include "projection/text/prj_file.h"

namespace jvx {
namespace {

// Changes the first occurrence only, and from must occur: otherwise find gives npos and replace
// throws. In GeographicText the first "]]" closes SPHEROID and DATUM, not the whole text.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  return text.replace(text.find(from), from.size(), to);
}

TEST(ProjectionText, ReadsAGeographicSystemInAnyPunctuationAndLocale) {
  // German writes a decimal comma, so 298.25 comes out right only if numbers are read without
  // regard to the locale.
  const ScopedThreadLocale german("de", "DE");
  // A round bracket may be closed by a square one and a single quote by a double one. Blanks
  // inside a quoted name stay, and what follows the last bracket is ignored.
  const SWktRecord record = RecordOf(R"( GEOGCS ( ' A name " ,
      DATUM["", SPHEROID("S", 6378137.0, 298.25]), PRIMEM["P", -180], UNIT["U", 1e-06]] junk)");
  EXPECT_EQ(record.flags, 0x4BCu);
  EXPECT_EQ(record.geographic_name, u" A name ");
  EXPECT_EQ(record.datum_name, u"");
  EXPECT_EQ(record.semi_major_axis, 6378137);
  EXPECT_EQ(record.flattening, 1 / 298.25);
  EXPECT_EQ(record.prime_meridian, -180);
  EXPECT_EQ(record.GetUnitInfo(), (SUnitInfo{UnitKind::kAngular, 1e-6}));
}

TEST(ProjectionText, ReadsAProjectedSystemWhoseLastParameterOfANameCounts) {
  // Names are compared without case, so the second value, 2, replaces the first. The unit is that
  // of the projected system, not the degree inside its GEOGCS.
  const SWktRecord record = RecordOf(
      ProjectedText{"Any", {{"False_Easting", 1}, {"FALSE_EASTING", 2}}, R"("Rod",5.0292)"});
  EXPECT_EQ(record.flags, 0x6FFu);
  EXPECT_EQ(record.GetParameter(u"false_Easting"), 2);
  EXPECT_EQ(record.GetParameter(u"False_Northing"), std::nullopt);
  EXPECT_EQ(record.GetUnitInfo(), (SUnitInfo{UnitKind::kLinear, 5.0292}));
}

TEST(ProjectionText, TellsAnEarlyEndFromAWrongToken) {
  const std::string good = GeographicText{};
  for (const std::string& text : {std::string(), std::string("PROJCS"), std::string("GEOGCS[\""),
                                  good.substr(0, good.size() - 1)}) {
    EXPECT_THAT([&] { RecordOf(text); }, FailsWith(ErrorCode::kEndOfInput)) << text;
  }
  // A text cut right after a comma counts as a wrong token, unlike the cuts above. Keywords are
  // case-sensitive, a datum's name may not hold a bracket, a unit needs a name, and a meridian of
  // 180.5 is out of range.
  for (const std::string& text : std::vector<std::string>{
           R"(PROJCS["P",)", Replaced(good, "GEOGCS", "geogcs"),
           Replaced(good, "298.257223563", "0"), Replaced(good, "6378137.0", "-1"),
           Replaced(good, "6378137.0", "6378137m"), Replaced(good, "]]", "],TOWGS84[0,0,0]]"),
           GeographicText{.datum = "D (old)"}, GeographicText{.meridian = "180.5"},
           GeographicText{.unit = R"("",1)"}, ProjectedText{.method = "A", .unit = R"("M",0)"}}) {
    EXPECT_THAT([&] { RecordOf(text); }, FailsWith(ErrorCode::kBadValue)) << text;
  }
}

TEST(ProjectionText, ChoosesParameterSetsAndDefaults) {
  // The values stand in the order of GetParam. The first case mixes the names of two sets:
  // "Longitude of natural origin" and its kin win as a whole, so False_Easting 9 is ignored and
  // the easting is 0. In the second, the unit's name beats its factor 7: 1000 * 0.3048 = 304.8.
  // Albers with a single standard parallel uses its 20 as latitude of origin and second parallel
  // too. For the unnamed unit the factor decides: 2 * 1000 = 2000.
  const struct {
    ProjectedText text;
    std::vector<double> values;
  } cases[] = {
      {{"equidistant cylindrical",
        {{"Central_Meridian", 1},
         {"Standard_Parallel_1", 2},
         {"False_Easting", 9},
         {"Longitude of natural origin", 3},
         {"Latitude of natural origin", 4},
         {"False northing", 5}}},
       {3, 4, 0, 5}},
      {{"Equidistant_Cylindrical",
        {{"Central_Meridian", 1}, {"Central_Parallel", 2}, {"False_Easting", 1000}},
        R"("FOOT",7)"},
       {1, 2, 304.8, 0}},
      {{"Albers", {{"Central_Meridian", 1}, {"Standard_Parallel_1", 20}, {"Scale_Factor", 2}}},
       {1, 20, 20, 20, 0, 0, 2}},
      {{"Albers_Equal_Area_EPSG",
        {{"Longitude of natural origin", 1},
         {"Latitude of natural origin", 10},
         {"Latitude of 1st standard parallel", 20},
         {"Latitude of 2nd standard parallel", 30},
         {"Scale_Factor", 2}}},
       {1, 10, 20, 30, 0, 0, 1}},
      {{"Robinson", {{"Central_Meridian", 0}, {"False_Northing", 2}}, R"("Unnamed",1000)"},
       {0, 0, 2000}},
  };
  for (const auto& [text, values] : cases) {
    EXPECT_EQ(ParamValues(*SystemOf(text)->GetTransform()), values) << text.method;
  }
}

TEST(ProjectionText, TakesTheTablesSpheroidAndMatchesAUnitByFactor) {
  // The datum is found although case, underscores and the D_ prefix differ. The 6378137.0 of the
  // text gives way to the radius that belongs to the spheroid's name. Neugrad is matched by a
  // factor that is rounded, about 2e-12 away from pi / 200.
  const auto system = SystemOf(GeographicText{
      .datum = "old hawaiian", .spheroid = "Clarke 1866", .unit = R"("Neugrad",0.01570796327)"});
  EXPECT_EQ(system->GetDatum()->GetName(), u"D_Old_Hawaiian");
  EXPECT_EQ(system->GetSpheroid()->GetSemiMajorAxis(), 6378206.4);
  EXPECT_EQ(system->GetUnitCode(), UnitCode::kGrad);
}

class DatasetSystem : public testing::Test {
 protected:
  Counted<CProjectionIEx> Load() const { return LoadDatasetCoordinateSystem(dataset_); }
  void WriteContainer(const std::string& entry, const std::u16string& name = u"_PROJECTION_") {
    folder_.Write("roads.mpa", kit::CompoundFile({{u"other", "xyz"}, {name, entry}}));
  }

  // Stands before dataset_, whose initializer needs the folder.
  kit::TempFolder folder_;
  std::u16string dataset_ = kit::WindowsPath(folder_ / "roads.rs");
};

// Copies the memory of each argument without padding, so its type decides the layout: 1. gives
// eight bytes and 1u four. A literal of another type would shift whatever follows it.
template <typename... Fields>
std::string Bytes(Fields... fields) {
  return (std::string() + ... + std::string(reinterpret_cast<char*>(&fields), sizeof fields));
}
std::string Counts(const std::string& text) {
  return Bytes(static_cast<uint32_t>(text.size())) + text;
}
std::string Entry(const std::string& class_name, const std::string& body = {}) {
  return Bytes(0xEAB85EFCu) + Counts(class_name) + body;
}
std::string GeographicBody(uint32_t datum, double meridian = 0, uint32_t unit = 32001) {
  return Bytes(0xFAE5CCDDu, datum, 0xFEE54CDEu, meridian, unit);
}

// No file is removed on the way, so a later source has to win while the earlier ones still lie
// beside it. The name of the container's entry is case-sensitive.
TEST_F(DatasetSystem, PrefersTheLongExtensionThenTheShortThenTheContainer) {
  EXPECT_FALSE(Load());
  WriteContainer(Entry("CNullProjection"), u"_projection_");
  EXPECT_FALSE(Load());
  WriteContainer(Entry("CUnknownProjection"));
  EXPECT_TRUE(IsUnknownCS(*Load()));
  folder_.Write("roads.prj", std::string(GeographicText{}));
  EXPECT_TRUE(IsGeographicCS(*Load()));
  folder_.Write("roads.jvx.prj", std::string(ProjectedText{"Robinson", {{"Central_Meridian", 0}}}));
  EXPECT_EQ(Load()->GetClassName(), u"CRobinsonCS");
}

TEST_F(DatasetSystem, FindsTheTextByTheFileNamesExtensionAlone) {
  // The dot in v1.2 belongs to a folder. The dataset itself has no extension, so .prj is appended
  // and nothing is cut off.
  const std::u16string path = folder_.Write("v1.2/roads.prj", "");
  const std::u16string dataset = kit::WindowsPath(folder_ / "v1.2/roads");
  EXPECT_EQ(FindPrjFilePath(dataset), path);
  EXPECT_THAT([&] { FindPrjFilePath(dataset, path.size()); }, FailsWith(ErrorCode::kUnspecified));
  // No path of the host holds the ".jvx.prj" of a name so long: it is not there.
  const std::string near_limit(MAX_PATH - 1 - kit::WindowsPath(folder_.path()).size() - 5, 'a');
  const std::u16string short_text = folder_.Write(near_limit + ".prj", "");
  ASSERT_EQ(short_text.size(), MAX_PATH - 1);
  EXPECT_EQ(FindPrjFilePath(kit::WindowsPath(folder_ / near_limit)), short_text);
  // With ".jvx.prj" the name comes to 253 + 8 = 261 units, more than MAX_PATH (260). That counts
  // as a missing file, not as an error.
  EXPECT_EQ(FindPrjFilePath(std::u16string(253, u'a')), std::nullopt);
}

TEST_F(DatasetSystem, LimitsTheTextAndReadsZerosAsBlanks) {
  const std::string text = GeographicText{};
  // Zeros in front pad the file to 11263 bytes, which is still accepted; one byte more is refused.
  const auto path = folder_.Write("roads.prj", std::string(11263 - text.size(), '\0') + text);
  EXPECT_TRUE(IsGeographicCS(*Load()));
  folder_.Write("roads.prj", std::string(11264 - text.size(), '\0') + text);
  EXPECT_THAT([&] { ReadPrjFileText(path); }, FailsWith(ErrorCode::kArchive));
  // Load reports another code than ReadPrjFileText for the same file. A text that is there but
  // unusable is an error, not a missing system.
  EXPECT_THAT([&] { Load(); }, FailsWith(ErrorCode::kCheckFailed));
  folder_.Write("roads.prj", "");
  EXPECT_THAT([&] { Load(); }, FailsWith(ErrorCode::kCheckFailed));
  EXPECT_THAT([&] { ReadPrjFileText(dataset_); }, FailsWith(ErrorCode::kNotFound));
}

// The texts are well formed, so nothing throws: a spheroid that does not fit its datum or a
// parallel of 91 degrees leads to the unknown system instead.
TEST_F(DatasetSystem, IsUnknownWhenTheTextParsesButIsNotSupported) {
  for (const std::string& text : std::vector<std::string>{
           GeographicText{.datum = "D_Tokyo"}, GeographicText{.spheroid = "GRS_1980"},
           GeographicText{.spheroid = ""}, GeographicText{.unit = R"("Meter",1)"},
           ProjectedText{"Transverse_Mercator"}, ProjectedText{"Nonsense"},
           ProjectedText{"Unknown"}, ProjectedText{"Albers", {{"Central_Meridian", 0}}},
           ProjectedText{"Albers", {{"Central_Meridian", 0}, {"Standard_Parallel_1", 91}}},
           ProjectedText{"Robinson", {{"Central_Meridian", 10}}},
           ProjectedText{"Robinson", {{"Central_Meridian", 0}}, R"("Rod",5.0292)"}}) {
    folder_.Write("roads.prj", text);
    EXPECT_TRUE(IsUnknownCS(*Load())) << text;
  }
  EXPECT_EQ(GetCSUnitFactor(*Load()), (SUnitInfo{UnitKind::kNone, 0}));
}

struct StoredCase {
  std::string name;
  std::string body;
  MethodCode method;
  uint32_t datum;
  uint32_t unit;
  std::vector<double> values;
};

// Several layouts share a class name, and the first double tells them apart: a body that begins
// with a plain value is the shortest. What a short layout lacks gets a default, such as offsets of
// 0 and a scale of 1. The expected values follow GetParam, not the body: CAlbersCS stores 1 to 7
// and answers 3, 4, 1, 2, 6, 7, 5.
std::vector<StoredCase> StoredCases() {
  constexpr MethodCode kCylinder = MethodCode::kEquidistantCylindrical;
  constexpr MethodCode kAlbers = MethodCode::kAlbers;
  constexpr MethodCode kRobinson = MethodCode::kRobinson;
  // clang-format off
  return {
      {"CGeographicCS", GeographicBody(4, 2.5, 32004), MethodCode::kGeographic, 4, 32004, {2.5}},
      {"CNullProjection", "", MethodCode::kGeographic, 2, 32001, {0}},
      {"CEqDistCylCS",
       Bytes(0x34E5ABEEu) + GeographicBody(0) + Bytes(-9999999.45678, 1., 2., 3., 4., 1u),
       kCylinder, 0, 1, {1, 2, 3, 4}},
      {"CEqDistCylProjection", Bytes(-9999999.12345, 0u, 1., 2.), kCylinder, 1, 9, {1, 2, 0, 0}},
      {"CEqDistCylProjection", Bytes(1., 2.), kCylinder, 2, 9, {1, 2, 0, 0}},
      {"CAlbersCS",
       Bytes(0xAAEEBBEEu) + GeographicBody(1) + Bytes(-1234989.2378, 1., 2., 3., 4., 5., 6., 7., 0u),
       kAlbers, 1, 0, {3, 4, 1, 2, 6, 7, 5}},
      {"CAlbersEACProjection", Bytes(-1234989.1237, 0u, 1., 2., 3., 4.),
       kAlbers, 5, 9, {3, 4, 1, 2, 0, 0, 1}},
      {"CAlbersEACProjection", Bytes(1., 2., 3., 4.), kAlbers, 2, 9, {3, 4, 1, 2, 0, 0, 1}},
      {"CRobinsonCS",
       Bytes(0xEEAABBAAu) + GeographicBody(32002) + Bytes(-3997990.23549, 0., 1., 2., 10u),
       kRobinson, 32002, 10, {0, 1, 2}},
      {"CRobinsonProjection", Bytes(-3997990.12549, 1u), kRobinson, 6, 9, {0, 0, 0}},
      {"CRobinsonProjection", Bytes(-3997990.12549, 2u), kRobinson, 3, 9, {0, 0, 0}},
      {"CRobinsonProjection", Bytes(77.), kRobinson, 2, 9, {0, 0, 0}},
  };
  // clang-format on
}

TEST_F(DatasetSystem, ReadsEveryStoredLayoutAndSavesTheCurrentOne) {
  for (const StoredCase& stored : StoredCases()) {
    SCOPED_TRACE(stored.name);
    WriteContainer(Entry(stored.name, stored.body));
    const auto system = Load();
    EXPECT_EQ(system->GetTransform()->GetMethodCode(), stored.method);
    EXPECT_EQ(system->GetDatum()->GetCode(), DatumCode{stored.datum});
    EXPECT_EQ(system->GetUnitCode(), UnitCode{stored.unit});
    EXPECT_EQ(ParamValues(*system->GetTransform()), stored.values);

    const auto file = MakeCounted<MemoryFile>();
    CCoreFileArc archive(file);
    system->Save(archive);
    // Save writes the layout of the names in CS, so their bytes must come back unchanged. The
    // other bodies are only checked for equality after a second load.
    if (stored.name.ends_with("CS")) {
      EXPECT_EQ(file->bytes, stored.body);
    }
    WriteContainer(Entry("\xEF\xBB\xBF" + ToUtf8(system->GetClassName()), file->bytes));
    EXPECT_TRUE(Load()->IsEqual(*system));
  }
}

TEST_F(DatasetSystem, ReadsAndSavesTheUnknownSystem) {
  const std::string body = Bytes(0x23E5FF67u, 0x22E54CD8u);
  WriteContainer(Entry("CUnknownCS", body));
  const auto file = MakeCounted<MemoryFile>();
  CCoreFileArc archive(file);
  Load()->Save(archive);
  EXPECT_EQ(file->bytes, body);
  EXPECT_TRUE(Load()->IsEqual(*CreateUnknownCS()));
}

TEST_F(DatasetSystem, RefusesADamagedContainer) {
  // The codes tell the failures apart. A count of 0x80000000 is refused as such, while 0x7FFFFFFF
  // is accepted and fails when the data run out. Class names are case-sensitive. The last two
  // Robinson bodies fail on one value each: 5 as central meridian and 45 as unit.
  const std::pair<std::string, ErrorCode> cases[] = {
      {Bytes(0xDAB97FEBu), ErrorCode::kArchive},
      {Bytes(0xEAB85EFCu, 0x80000000u), ErrorCode::kArchive},
      {Bytes(0xEAB85EFCu, 0x7FFFFFFFu), ErrorCode::kUnspecified},
      {Entry("cnullprojection"), ErrorCode::kArchive},
      {Entry("CUnknownCS", Bytes(0x23E5FF67u, 0u)), ErrorCode::kArchive},
      {Entry("CAlbersCS", GeographicBody(2)), ErrorCode::kArchive},
      {Entry("CGeographicCS", GeographicBody(7)), ErrorCode::kBadValue},
      {Entry("CGeographicCS", GeographicBody(2, 181)), ErrorCode::kNotSupported},
      {Entry("CGeographicCS", GeographicBody(2, 0, 9)), ErrorCode::kArchive},
      {Entry("CEqDistCylProjection", Bytes(-9999999.12345, 1u, 0., 0.)), ErrorCode::kArchive},
      {Entry("CEqDistCylProjection", Bytes(0., std::nan(""))), ErrorCode::kArchive},
      {Entry("CRobinsonProjection", Bytes(-3997990.12549, 3u)), ErrorCode::kArchive},
      {Entry("CRobinsonProjection", Bytes(-3997990.23549, 5., 0., 0., 0u)), ErrorCode::kArchive},
      {Entry("CRobinsonProjection", Bytes(-3997990.23549, 0., 0., 0., 45u)), ErrorCode::kArchive},
  };
  for (const auto& [entry, code] : cases) {
    WriteContainer(entry);
    EXPECT_THAT([&] { Load(); }, FailsWith(code)) << testing::PrintToString(entry);
  }
}

TEST(StoredSystem, StaysAsItWasWhenABodyIsCutAnywhere) {
  for (const StoredCase& stored : StoredCases()) {
    const std::u16string name = FromUtf8(stored.name);
    for (const CProjectionClass* system_class : ProjectionClasses()) {
      // One system takes all the cuts of a body, so a value left behind by a failed Load shows in
      // the comparison below.
      const auto system = system_class->CreateDefault();
      // A class that knows the name must run out of data; the others refuse the name, whatever the
      // size.
      const ErrorCode code =
          system_class->MatchesClassName(name) ? ErrorCode::kUnspecified : ErrorCode::kBadValue;
      // The whole body is never tried, and an empty body has no cut at all.
      for (size_t size = 0; size < stored.body.size(); ++size) {
        CCoreFileArc archive(MakeCounted<MemoryFile>(stored.body.substr(0, size)));
        EXPECT_THAT([&] { system->Load(name, archive); }, FailsWith(code));
      }
      EXPECT_TRUE(system->IsEqual(*system_class->CreateDefault()));
    }
  }
}

TEST(ArchiveString, IsUtf8AfterAMarkAndWindows1252Otherwise) {
  CCoreFileArc archive(MakeCounted<MemoryFile>(Counts("\x80") + Counts("\xEF\xBB\xBF\xC3\xA4") +
                                               Counts("") + Counts(std::string(9000, 'a'))));
  // The strings lie one after another, so a wrong count in one would spoil the next. A lone 0x80
  // is the euro sign in Windows-1252; after the mark, C3 A4 is one character.
  EXPECT_EQ(ReadArchiveString(archive), u"\u20AC");
  EXPECT_EQ(ReadArchiveString(archive), u"\u00E4");
  EXPECT_EQ(ReadArchiveString(archive), u"");
  EXPECT_EQ(ReadArchiveString(archive), std::u16string(9000, u'a'));
}

}  // namespace
}  // namespace jvx
