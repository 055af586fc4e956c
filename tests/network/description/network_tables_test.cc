/*
 * Checks how the tables of a network are opened, from an XML description or from a profile, and
 * what the opened tables then give out. The fixtures write a small two-level network to a
 * temporary folder; each Open() writes a fresh description there and hands it to the code under
 * test together with the streets table and a memo. The memo decides whether a network is built or
 * found again, so the tests must clear it or change the path to get a new one. The later tests
 * feed time zones from memory and open the sample networks from disk.
 */
#include "network/tables/network_tables.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <numeric>

#include "base/error_matchers.h"
#include "kit/dbase.h"
#include "kit/network/files/road_groups.h"
#include "kit/profile.h"
#include "kit/samples.h"
#include "kit/table/table.h"
#include "kit/temp_folder.h"
#include "network/description/description_text.h"
#include "network/description/directions_description.h"
#include "network/description/network_description.h"
#include "network/description/profile_description.h"
#include "network/road_groups/road_group_calc.h"
#include "network/time/zone_table.h"
#include "projection/projection_texts.h"
#include "query/table_factory.h"
#include "tables/memory_table.h"
#include "tables/scan.h"
#include "tables/table_contents.h"

namespace jvx {
namespace {

namespace fs = std::filesystem;
using testing::ElementsAre;
using enum kit::FieldType;

// The kind follows from the last extension of the last path component, whatever its case.
TEST(NetworkDatasetKind, FollowsTheExtension) {
  EXPECT_EQ(GetNetworkDatasetKind(u"net.RNI"), NetworkDatasetKind::kProfile);
  EXPECT_EQ(GetNetworkDatasetKind(u"C:\\a\\net.Rs"), NetworkDatasetKind::kXml);
  // These end in ".bak", have no extension, or have their dot in a folder's name.
  for (const auto* path : {u"net.rs.bak", u"net", u"x.rs\\net"}) {
    EXPECT_EQ(GetNetworkDatasetKind(path), NetworkDatasetKind::kUnknown);
  }
}

const std::string kInMeters = ProjectedText{
    "Robinson", {{"False_Easting", 0}, {"False_Northing", 0}, {"Central_Meridian", 0}}};

// Two streets, and a level above them whose format leaves the scale of its shapes to the network.
class TwoLevels : public testing::Test {
 protected:
  // The streets table is written and opened first; the same kit::Table then gets another format
  // and a single row, and becomes the upper level. The two files written last are empty, so they
  // serve by being there and not by what they hold.
  TwoLevels() {
    kit::Table table = {
        .fields = {{"KIND", kInteger}, {"SHAPE", kPolyline}},
        .rows = {{2, kit::Line({{0, 0}, {3, 4}})}, {1, kit::Line({{3, 4}, {3, 9}})}},
        .prj = GeographicText()};
    streets_ = CreateTableFactory()->OpenTable(kit::WriteTable(folder_ / "streets.jvx", table));
    table.format = kit::Format::k1;
    table.rows = {{1, kit::Line({{0, 0}, {kUpperLength, 0}})}};
    kit::WriteTable(folder_ / "a.b/major.rdc", table);
    folder_.Write("streets.tpc", "");
    folder_.Write("a.b/major", "");
  }

  // In the coordinates that the table gives out.
  static double UpperLength(CCommonDatabaseI& table, uint32_t shape_field) {
    // The upper shape is one line along the x axis, so the width of its extent is its length. A
    // field without an extent makes value() throw.
    const RectF64 rect = table.GetExtent(shape_field).value().rect;
    return rect.right - rect.left;
  }

  static constexpr int kUpperLength = 2200000;

  kit::TempFolder folder_;
  Counted<CSMLLDatabaseI> streets_;
  NetworkDescriptionMemo memo_;
};

class XmlTables : public TwoLevels {
 protected:
  // Extra table definitions go in front of the hierarchy. The file has the same name at every
  // call, so the memo is emptied before opening; otherwise a second Open() in one test would get
  // the network of the first.
  NetworkTables Open(const std::string& tables = {}) {
    xml_.before_levels = "<net:Tables>" + tables + "</net:Tables>";
    const std::u16string path = folder_.Write("net.rs", xml_.Text());
    const auto description = MakeCounted<CNetworkDataDescriptor>();
    description->Load(path);
    memo_ = {};
    return OpenNetworkTablesXml(memo_, path, description, streets_, nullptr);
  }

  // The second level names its file without an extension, in a folder whose own name has a dot.
  DescriptionXml xml_ = {.levels = LevelXml().Text() + LevelXml{"2", "a.b/major"}.Text()};
};

TEST_F(XmlTables, ScaleTheUpperLevelsByTheUnitOfTheProjection) {
  // The added field is the first one of the upper table, hence the 0 passed to UpperLength. Each
  // Open() gives new tables, so the field can be added again for the second network.
  const auto upper_length = [](const NetworkTables& tables) {
    const auto upper = tables.levels->GetAt(1);
    EXPECT_TRUE(upper->AddField(u"Shape", FormulaMode::kGeometry, u"net.SHAPE"));
    return UpperLength(*upper, 0);
  };
  const NetworkTables in_degrees = Open();
  EXPECT_EQ(in_degrees.levels->GetCount(), 2u);
  // One degree in radians, pi / 180.
  EXPECT_EQ(in_degrees.unit, (SUnitInfo{UnitKind::kAngular, 0.0174532925199433}));
  // 2200000 / 1100000 gives a line of 2 degrees.
  EXPECT_NEAR(upper_length(in_degrees), kUpperLength / 1100000.0, 1e-9);
  // The description defines no table of speeds or time zones, so these three stay null.
  EXPECT_FALSE(in_degrees.default_groups || in_degrees.working_groups || in_degrees.time_zones);

  // The streets table stays open while its projection file is replaced, so the change to metres
  // shows that the projection is taken up anew at the next Open(). The same upper line then comes
  // out about 221285 long.
  folder_.Write("streets.prj", kInMeters);
  const NetworkTables in_meters = Open();
  EXPECT_EQ(in_meters.unit, (SUnitInfo{UnitKind::kLinear, 1}));
  EXPECT_NEAR(upper_length(in_meters), kUpperLength / 9.941919191919176, 1e-6);
}

TEST_F(XmlTables, LetFormulasSeeTheWorkingSpeeds) {
  kit::WriteDbf(folder_ / "s.dbf", {.fields = {{"ID", 'N', 3}, {"NAME"}, {"SPEED", 'N', 3}},
                                    .rows = {{"1", "Highway", "65"}, {"2", "Lane", "30"}}});
  const auto table_named = [](const std::string& id) {
    return "<jvx:TableDef id='" + id + "' href='s.dbf'/>";
  };
  // The id decides whether a table is taken for the speeds: "speeds2" is not, while "SpeedsJvx"
  // and "SPEEDS" are, so case does not matter.
  EXPECT_FALSE(Open(table_named("speeds2")).working_groups);
  EXPECT_TRUE(Open(table_named("SpeedsJvx")).working_groups);

  const NetworkTables tables = Open(table_named("SPEEDS"));
  const auto streets = tables.levels->GetAt(0);
  // The formula joins each street to the speed whose Id equals its KIND. The streets have the
  // kinds 2 and 1, in this order, so they show 30 and then 65.
  ASSERT_TRUE(streets->AddField(u"Speed", FormulaMode::kFloat,
                                u"Speeds.Speed WHERE Speeds.Id = streets.KIND"));
  EXPECT_THAT(ShowRecords(*streets, {0}), ElementsAre("30", "65"));

  // Group 1 is the second row, "Lane" with Id 2, which is the speed of the first street.
  tables.working_groups->SetValue(1, 22.5);
  // The formula has been read once already, so the caches are dropped before the edited speed is
  // expected to show.
  tables.levels->ClearCaches();
  EXPECT_THAT(ShowRecords(*streets, {0}), ElementsAre("22.5", "65"));
  // An edit of the working groups leaves the default groups at the value from the file.
  EXPECT_EQ(tables.default_groups->GetValue(1), 30);
}

TEST_F(XmlTables, OpenFromAPathThatStartsWithASlash) {
  folder_.Write("net.rs", xml_.Text());
  // Passes the path as the file system library spells it, where the fixture's Open() passes what
  // Write() returns.
  const std::u16string path = (folder_ / "net.rs").u16string();
  const auto description = MakeCounted<CNetworkDataDescriptor>();
  description->Load(path);
  EXPECT_EQ(OpenNetworkTablesXml(memo_, path, description, streets_, nullptr).levels->GetCount(),
            2u);
}

// The second call has neither a description nor a streets table to build from, so its result can
// come from the memo alone. The name in capitals shows that the memo finds a path regardless of
// case.
TEST_F(XmlTables, ComeFromTheMemoTheSecondTime) {
  const NetworkTables first = Open();
  const NetworkTables second =
      OpenNetworkTablesXml(memo_, kit::WindowsPath(folder_ / "NET.RS"), nullptr, nullptr, nullptr);
  EXPECT_EQ(second.levels, first.levels);
  EXPECT_EQ(second.distance_calculator, first.distance_calculator);
}

// The damage adds up from step to step and is not undone. Each later error therefore also shows
// which check comes first: too many levels are reported although an upper table is gone, a lost
// projection although there are too many levels, and lost sources before both.
TEST_F(XmlTables, FailForWhatIsMissing) {
  // Reads xml_ when it is called, so it sees the changes made further down.
  const auto open = [&] { Open(); };
  // The streets have a KIND and a SHAPE but no names, speeds or zones, so they can stand for
  // neither table.
  EXPECT_THAT([&] { Open("<jvx:TableDef id='speeds' href='streets.jvx'/>"); },
              FailsWith(ErrorCode::kUnspecified));
  EXPECT_THAT([&] { Open("<jvx:TableDef id='timezones' href='streets.jvx'/>"); },
              FailsWith(ErrorCode::kCheckFailed));
  fs::remove(folder_ / "a.b/major.rdc");
  EXPECT_THROW(Open(), CException);
  // Two levels are there already, so the loop ends with kMaxNetworkLevels + 1 of them, one more
  // than is accepted.
  for (uint32_t order = 3; order <= kMaxNetworkLevels + 1; ++order) {
    xml_.levels += LevelXml{std::to_string(order)}.Text();
  }
  EXPECT_THAT(open, FailsWith(ErrorCode::kNotSupported));
  fs::remove(folder_ / "streets.prj");
  EXPECT_THAT(open, FailsWith(ErrorCode::kNotFound));
  xml_.sources = "";
  EXPECT_THAT(open, FailsWith(ErrorCode::kOutOfMemory));
  // Open() empties the memo before it tries, so this shows that the last failure stored nothing.
  EXPECT_TRUE(memo_.xml.empty());
}

// Takes names as relative to the folder, and refuses the name "refused".
class ProfileTables : public TwoLevels, private CKeyDecoderI {
 protected:
  // The upper table's index file is moved and renamed, so that it no longer lies beside its table
  // and has to be found through the JVI key. The field lists give the first level two fields and
  // the second level one.
  ProfileTables() {
    folder_.Write("groups", Encode(kit::RoadGroupsFile{{{65}, {30}}}));
    folder_.Write("fields.ini",
                  kit::Profile({{"Level1", {"FieldsList=Len,Kind", "Len=L,SHAPE", "Kind=D,KIND"}},
                                {"Level2", {"FieldsList=Shape", "Shape=D,SHAPE"}}}));
    fs::rename(folder_ / "a.b/major.jvi", folder_ / "index.jvi");
  }

  // A later line with the same key wins. Each profile gets a name of its own, for they are cached.
  ProfileNetwork Open(const std::string& general = "", const std::string& level = "") {
    // The caller's lines come last in their sections and so override the ones before. Two of the
    // standing values test the reading of numbers: "2x" must count as 2, and "0,5" with its comma
    // as 0.5.
    path_ = folder_.Write(
        std::to_string(++profiles_) + ".rni",
        kit::Profile({{"General",
                       {"LevelsNum=2x", "FieldsDesc=fields.ini", "ProjectionDesc=streets.jvx",
                        "DefaultGroups=groups", "AlternativeFolder=spare", general}},
                      {"Level2", {"JVX=a.b/major.rdc", "JVI=index.jvi", "SMUnit=0,5", level}}}));
    // The fixture itself decodes the names in the profile.
    return ReadIniGeneralSection(memo_, path_, streets_, this);
  }

  // Kept so that a test can ask the memo for the network opened last.
  std::u16string path_;

 private:
  std::optional<std::u16string> Decode(std::u16string_view name) const override {
    // An empty optional is a refusal, unlike a name that decodes to a file that does not exist.
    if (name == u"refused") return std::nullopt;
    return kit::WindowsPath(folder_ / name);
  }

  // Numbers the profiles 1.rni, 2.rni and so on, so no two calls in a test share a path.
  int profiles_ = 0;
};

TEST_F(ProfileTables, HaveTheListedFieldsAndTwoSetsOfRoadGroups) {
  folder_.Write("streets.prj", kInMeters);
  const auto [tables, alternative_folder] = Open();
  ASSERT_EQ(tables.levels->GetCount(), 2u);
  // Len is computed from the shape: the lines from (0, 0) to (3, 4) and from (3, 4) to (3, 9) are
  // both 5 long. Kind is the stored number.
  EXPECT_THAT(ShowRecords(*tables.levels->GetAt(0), {0, 1}), ElementsAre("5|2", "5|1"));
  // Here SMUnit sets the scale, not the projection: 2200000 / 0.5 is 4400000.
  EXPECT_DOUBLE_EQ(UpperLength(*tables.levels->GetAt(1), 0), kUpperLength / 0.5);
  EXPECT_EQ(tables.unit, (SUnitInfo{UnitKind::kLinear, 1}));
  EXPECT_EQ(alternative_folder, kit::WindowsPath(folder_ / "spare"));
  // Found in the memo by its path, with no streets table and no decoder to build it again.
  EXPECT_EQ(OpenNetworkTablesIni(memo_, path_, nullptr, nullptr).levels, tables.levels);

  // The two sets start out equal, and an edit reaches neither the other working group nor the
  // default set.
  tables.working_groups->SetValue(0, 50);
  EXPECT_EQ(tables.working_groups->GetValue(1), 30);
  EXPECT_EQ(tables.default_groups->GetValue(0), 65);

  // A refused alternative folder is no error; it leaves the name empty.
  EXPECT_EQ(Open("AlternativeFolder=refused").alternative_folder, u"");
  // 1609 metres are about one mile, and an answer from 0.8 to 1.2 passes.
  EXPECT_NEAR(
      Open("DistanceVersion=2").tables.distance_calculator->GetDistance({0, 0}, {1609, 0}).value(),
      1, 0.2);
}

// The cases are grouped by the error they give. Each line overrides a working one, so the key
// under test is the sole difference from a profile that opens.
TEST_F(ProfileTables, FailForAKeyThatCannotBeUsed) {
  for (const auto* line : {"JVX=", "JVX=refused", "JVI=", "JVI=refused", "SMUnit="}) {
    EXPECT_THAT([&] { Open("", line); }, FailsWith(ErrorCode::kUnspecified)) << line;
  }
  for (const auto* line : {"LevelsNum=0", "LevelsNum=two", "LevelsNum=-1", "LevelsNum=256",
                           "ProjectionDesc=", "ProjectionDesc=none.jvx", "DistanceVersion=3"}) {
    EXPECT_THAT([&] { Open(line); }, FailsWith(ErrorCode::kNotSupported)) << line;
  }
  // None of the twelve failures above has left a network in the memo.
  EXPECT_TRUE(memo_.profile.empty());
  // "LevelsNum=3" is a permitted number, but neither the profile nor fields.ini has a section for
  // a third level.
  for (const auto* line : {"LevelsNum=", "LevelsNum=3", "FieldsDesc=", "FieldsDesc=refused",
                           "ProjectionDesc=refused", "DefaultGroups=", "DefaultGroups=refused"}) {
    EXPECT_THAT([&] { Open(line); }, FailsWith(ErrorCode::kUnspecified)) << line;
  }
  // This name decodes well but leads to no file, so the error differs from that of a refused name.
  EXPECT_THAT([&] { Open("DefaultGroups=none"); }, FailsWith(ErrorCode::kNotFound));
}

// Puts the table into a collection under the name by which the reader looks for it. Blocks hold
// two records, so a third zone falls into a second block.
Counted<CTimeZoneReader> ZonesOf(MemoryTable::Fields fields, MemoryTable::Rows rows = {}) {
  QCommonDB::CCommonDBNamedColl tables;
  tables.Add(u"TimeZones", MakeCounted<MemoryTable>(std::move(fields), std::move(rows), 2));
  return CTimeZoneReader::Open(tables);
}

// Indexes run on across blocks: the third zone is the first record of block 1 and still has index
// 2. Columns are found by name, in any case and order.
TEST(TimeZoneTable, NumbersZonesThroughAllBlocks) {
  const auto zones =
      ZonesOf({TextField(u"mstimezone"), Float64Field(u"Shift"), Float64Field(u"ZONE_ID")},
              {{TextValue(u"UTC"), Float64Value(0), Float64Value(-3)},
               {TextValue(u"Nowhere"), Float64Value(0), Float64Value(NAN)},
               {TextValue(u"East"), Float64Value(0.25), Float64Value(7.9)}});
  EXPECT_TRUE(zones->HasZoneNames());
  EXPECT_EQ(zones->FindZoneIndex(-3), 0u);
  EXPECT_EQ(zones->FindZoneIndex(INT32_MIN), 1u);
  EXPECT_EQ(zones->FindZoneIndex(7), 2u);
  EXPECT_EQ(zones->GetShift(2), 0.25);
  EXPECT_EQ(zones->GetZoneName(2), u"East");
  // An unknown id and an index past the last zone give no value and do not throw.
  EXPECT_FALSE(zones->FindZoneIndex(8) || zones->GetShift(3) || zones->GetZoneName(3));

  // Without a column of names the zones still open, and a name is then empty text, not a missing
  // value. The shift may be text with a decimal comma.
  const auto unnamed =
      ZonesOf({Int32Field(u"zone_id"), TextField(u"shift")}, {{Int32Value(1), TextValue(u"0,5")}});
  EXPECT_FALSE(unnamed->HasZoneNames());
  EXPECT_EQ(unnamed->GetZoneName(0), u"");
  EXPECT_EQ(unnamed->GetShift(0), 0.5);
}

TEST(TimeZoneTable, IsRefusedWhenMalformed) {
  const MemoryTable::Fields fields = {Int32Field(u"zone_id"), Int32Field(u"shift"),
                                      TextField(u"MSTimeZone")};
  const auto one = Int32Value(1);
  const auto date = ValueOf(DateValue{2009});
  // The inner closure copies the rows, because the parameter is gone by the time the matcher calls
  // it.
  const auto reading = [&](MemoryTable::Rows rows) { return [=] { ZonesOf(fields, rows); }; };
  // The shift column is missing here; the next case has the same zone id twice.
  EXPECT_THAT([&] { ZonesOf({fields[0], fields[2]}); }, FailsWith(ErrorCode::kCheckFailed));
  EXPECT_THAT(reading({{one, one, one}, {one, one, one}}), FailsWith(ErrorCode::kCheckFailed));
  EXPECT_THAT(reading({{one, date, one}}), FailsWith(ErrorCode::kCheckFailed));
  // A number passes as a zone's name in the cases above, but a date does not.
  EXPECT_THAT(reading({{one, one, date}}), FailsWith(ErrorCode::kNotSupported));
}

// Gives the table the level's attributes, and reads them all from every record.
void ExpectAttributesToRead(CCommonDatabaseI& table, const LevelDefinition& level) {
  // The fields are added to a table without any, so they get the numbers from 0 that are read
  // below. A refused formula ends the helper at once, as the later numbers would be off.
  for (const FieldDefinition& field : level.attributes) {
    ASSERT_TRUE(table.AddField(field.name, field.type, field.value)) << ToUtf8(field.name);
  }
  std::vector<uint32_t> fields(level.attributes.size());
  std::iota(fields.begin(), fields.end(), 0);
  // Each() also holds for an empty list, so a table without records has to be ruled out
  // separately.
  EXPECT_THAT(ShowRecords(table, fields),
              testing::AllOf(testing::Not(testing::IsEmpty()),
                             testing::Each(testing::Not(testing::HasSubstr("none")))));
}

// The samples have the class of each street in "RoadType".
void ExpectRoadClassesToMatch(const Counted<CCommonDatabaseI>& streets, std::u16string_view path) {
  CDirDataDescriptor directions;
  directions.Load(path);
  CRoadGroupCalc calculator(streets, &directions);
  // Without filters there are no classes to compare.
  if (calculator.GetFieldNames().empty()) return;
  // The loop reads RoadType alone, and the calculator expects a record to hold just the fields it
  // names, so any other list must stop the helper here.
  ASSERT_THAT(calculator.GetFieldNames(), ElementsAre(u"RoadType"));
  const uint32_t field = FindTableFieldByName(*streets, u"RoadType").value();
  ForEachRecord(*streets, {&field, 1}, [&](IM::CSTRecordI& record) {
    const std::string type = ShowRecord(record);
    EXPECT_EQ(calculator.GetGroupOfRecord(record), type == "highway" ? RoadClass::kHighway
                                                   : type == "major" ? RoadClass::kMajorRoad
                                                                     : RoadClass::kOther);
  });
}

TEST(SampleDescriptions, LoadAndTheirTablesOpen) {
  int networks = 0;
  for (const auto& file : fs::recursive_directory_iterator(kit::SamplesFolder() / "networks")) {
    if (file.path().extension() != ".rs") continue;
    SCOPED_TRACE(file.path());
    ++networks;
    const std::u16string path = kit::WindowsPath(file.path());
    const auto description = MakeCounted<CNetworkDataDescriptor>();
    description->Load(path);
    const auto streets = CreateTableFactory()->OpenTable(*description->FindSourceHref(u"streets"));
    // A memo for each file keeps the networks apart.
    NetworkDescriptionMemo memo;
    const NetworkTables tables = OpenNetworkTablesXml(memo, path, description, streets, nullptr);

    // Must hold before the loop, which uses one number as an index into both lists.
    ASSERT_EQ(tables.levels->GetCount(), description->GetLevelCount());
    for (uint32_t level = 0; level < description->GetLevelCount(); ++level) {
      ExpectAttributesToRead(*tables.levels->GetAt(level), description->GetLevels()[level]);
    }
    // The loop has given the streets their attributes by now, and the helper looks RoadType up by
    // name among the table's fields.
    ExpectRoadClassesToMatch(tables.levels->GetAt(0), path);
    if (file.path().parent_path().filename() == "timed-named-zone") {
      EXPECT_EQ(tables.time_zones->GetZoneName(1), u"W. Europe Standard Time");
    }
  }
  // Without this the test would pass on a folder that has no descriptions in it.
  EXPECT_GT(networks, 0);
}

}  // namespace
}  // namespace jvx
