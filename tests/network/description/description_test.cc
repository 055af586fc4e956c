/*
 * Checks the readers of network descriptions, in XML and in profile form. The XML tests share one
 * large valid description: it is loaded once as a network and once as driving directions, then
 * damaged one replacement at a time to see which tag the error names. The fixture writes each text
 * to a file in a temporary folder, beside the files that the description refers to, and turns a
 * failure into a short comparable string. The profile tests at the end read level sections and
 * turn weights, where an odd value mostly counts as a default or zero instead of failing.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/error_matchers.h"
#include "base/text/conversion.h"
#include "kit/profile.h"
#include "kit/temp_folder.h"
#include "network/description/description_text.h"
#include "network/description/directions_description.h"
#include "network/description/network_description.h"
#include "network/description/profile_description.h"
#include "network/description/turn_weights.h"

namespace jvx {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

// Keeps a folder with the files that the descriptions name. They are empty, since loading a
// description needs them to exist but not to hold anything.
class XmlDescription : public testing::Test {
 protected:
  XmlDescription() {
    for (const char* name : {"streets.jvx", "streets.tpc", "up/2.tpc", "up/3.tpc", "a.rdt"}) {
      folder_.Write(name, "");
    }
  }

  std::u16string PathOf(const char* name) const { return kit::WindowsPath(folder_ / name); }

  // Writes the text as net.rs into the folder, replacing that of an earlier call, so that relative
  // references are resolved against the folder. The descriptor is either the network's or the
  // directions', both reading the same document.
  template <typename Descriptor = CNetworkDataDescriptor>
  Descriptor Load(const std::string& text) const {
    Descriptor description;
    description.Load(folder_.Write("net.rs", text));
    return description;
  }

  // The code and the first text, with "path" for the description's.
  template <typename Descriptor = CNetworkDataDescriptor>
  std::string FailureOf(const std::string& text) const {
    try {
      Load<Descriptor>(text);
      return "none";
    } catch (const CException& exception) {
      const CIMExceptionImpl error = exception.ToError();
      std::u16string first(error.first_text());
      const std::u16string path = PathOf("net.rs");
      // The folder's path differs from run to run, so a leading one is shortened, giving for
      // example "-19 path <version>". A text that starts with another file's path stays as it is.
      if (first.starts_with(path)) first.replace(0, path.size(), u"path");
      return std::to_string(static_cast<int>(error.code())) + " " + ToUtf8(first);
    }
  }

  kit::TempFolder folder_;
};

// Replaces each occurrence, so one damage may hit several places. The search goes on behind the
// inserted text, which lets `to` contain `from`, as when one net:Hierarchy becomes two. `from`
// must not be empty, or it would be found again without end.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  for (size_t at = 0; (at = text.find(from, at)) != text.npos; at += to.size()) {
    text.replace(at, from.size(), to);
  }
  return text;
}

// A valid description that uses the format's liberties: a comma in the version, levels out of
// order with one numbered "3rd", a backslash in a reference, remarks between elements, repeated
// tables and mappings, and names that differ only in case. The damage tests search for exact
// pieces of this text, so a change here can leave one of their replacements without effect.
const std::string kWholeDescription =
    DescriptionXml{
        .version = "1,0",
        .before_levels = "<net:Tables><jvx:TableDef id='Speeds' href='up/2.tpc'/></net:Tables>",
        .levels = LevelXml{"2", "up/2.tpc"}.Text() +
                  LevelXml{.params = ParamXml("Lanes", "two"), .fields = R"(
            <jvx:FieldDef name='Shape' type='geometry' value='streets.SHAPE' units=''/>
            <jvx:FieldDef name='Time' type='Float' value='1' units='Minutes' usagetype='Cost'/>
            <jvx:FieldDef name='Low' type='Boolean' value='False'
                          usagetype='restrictionmaxallowed'/>)"}
                      .Text() +
                  LevelXml{"3rd", "up\\3.tpc"}.Text(),
        .after_levels =
            "<net:Junctions>" +
            FieldsXml("<jvx:FieldDef name='N' type='String' value='v' usagetype='x'/>") +
            R"(</net:Junctions>
          <net:TimeDomains>
            <net:TimeDomain attribute='Time' elementtype='Turn' href='none' href2='a.rdt'/>
            <net:Remark/>
            <net:TimeDomain attribute='Low' elementtype='edge' href='up/2.tpc' href2=''/>
          </net:TimeDomains>)",
        .directions = R"(
          <dd:Tables><jvx:TableDef id='Signs' href='streets.jvx'/></dd:Tables>
          <dd:Remark/>
          <dd:AttributesMapping><jvx:Param name='Time' value='Minutes'/></dd:AttributesMapping>
          <dd:Tables><jvx:TableDef id='Shields' href='a.rdt'/></dd:Tables>
          <dd:AttributesMapping><jvx:Param name='TIME' value='Hours'/></dd:AttributesMapping>
          <dd:JunctionAttributesMapping>
            <jvx:Param name='Exit' value='N'/>
          </dd:JunctionAttributesMapping>
          <dd:Landmarks>
            <dd:Landmark type='Signposts'><jvx:Param name='Table' value='Signs'/></dd:Landmark>
          </dd:Landmarks>
          <dd:RoadGroups>
            <dd:RoadGroupDef groupid='Ramp' filter="Kind = 'ramp'"/>
            <dd:RoadGroupDef groupid='ramp' filter='second'/>
            <dd:RoadGroupDef groupid='ferry' filter='f'/>
            <dd:RoadGroupDef groupid='roundabout' filter='r'/>
          </dd:RoadGroups>
          <dd:Locales>
            <dd:Locale language='de' country='AT'>
              <dd:AttributesMapping><jvx:Param name='Name' value='Strasse'/></dd:AttributesMapping>
              <dd:Landmarks/>
            </dd:Locale>
          </dd:Locales>)"}
        .Text();

TEST_F(XmlDescription, GivesTheNetworkWithItsLevelsInOrder) {
  const CNetworkDataDescriptor network = Load(kWholeDescription);

  EXPECT_EQ(*network.GetFirstSource(), (TableDefinition{u"streets", PathOf("streets.jvx")}));
  // Identifiers are matched without regard to case. "Speeds" is not found here because it stands
  // under net:Tables, which is kept apart from the sources.
  EXPECT_EQ(network.FindSourceHref(u"STREETS"), PathOf("streets.jvx"));
  EXPECT_FALSE(network.FindSourceHref(u"Speeds"));
  EXPECT_THAT(network.GetTables(), ElementsAre(TableDefinition{u"Speeds", PathOf("up/2.tpc")}));

  ASSERT_EQ(network.GetLevelCount(), 3u);
  // The levels come out by their order and not by their place in the text: "up/2.tpc" is written
  // first but has index 1, and "3rd" is read as 3. The index starts at 0, and one past the last
  // level gives nothing.
  EXPECT_EQ(network.GetLevelHref(0), PathOf("streets.tpc"));
  EXPECT_EQ(network.GetLevelHref(1), PathOf("up/2.tpc"));
  EXPECT_EQ(network.GetLevelHref(2), PathOf("up/3.tpc"));
  EXPECT_FALSE(network.GetLevelHref(3));
  EXPECT_THAT(network.GetLevels()[0].params, ElementsAre(DescriptionParam{u"Lanes", u"two"}));
  EXPECT_THAT(
      network.GetLevels()[0].attributes,
      ElementsAre(FieldDefinition{u"Shape", FormulaMode::kGeometry, u"streets.SHAPE"},
                  FieldDefinition{u"Time", FormulaMode::kFloat, u"1", HostUnit::kMinutes,
                                  AttributeUsage::kCost},
                  FieldDefinition{u"Low", FormulaMode::kBoolean, u"False", HostUnit::kUnknown,
                                  AttributeUsage::kRestrictionMaxAllowed}));
  EXPECT_EQ(network.GetLevelAttribute(0, 2)->value, u"False");
  EXPECT_FALSE(network.GetLevelAttribute(1, 1));
  EXPECT_FALSE(network.GetLevelAttribute(3, 0));

  // The unknown usage type "x" of this field is passed over and leaves the default usage, whereas
  // an unknown type or unit fails the load.
  EXPECT_THAT(network.GetJunctionAttributes(),
              ElementsAre(FieldDefinition{u"N", FormulaMode::kString, u"v"}));
  // The first domain's href "none" matches no file in the folder, so its href2 is taken. The
  // second has a file in href and gets by with an empty href2.
  EXPECT_THAT(network.GetTimeDomains(),
              ElementsAre(TimeDomain{u"Time", TimeDomainElement::kTurn, PathOf("a.rdt")},
                          TimeDomain{u"Low", TimeDomainElement::kEdge, PathOf("up/2.tpc")}));
}

// Tables that follow the levels are not collected, and they do not fail the load either. A
// description without sources gives a null first source.
TEST_F(XmlDescription, TakesTablesOnlyFromTheirPlace) {
  const CNetworkDataDescriptor network = Load(DescriptionXml{
      .sources = "", .after_levels = "<net:Tables><jvx:TableDef id='a' href='a.rdt'/></net:Tables>"}
                                                  .Text());
  EXPECT_EQ(network.GetFirstSource(), nullptr);
  EXPECT_THAT(network.GetTables(), IsEmpty());
}

// One replacement in the valid description and the tag that the error must name, which need not be
// the tag that was changed.
struct Damage {
  std::string from;
  std::string to;
  std::string tag;
};

// The error often names the element that was expected or that holds the fault. A missing order is
// blamed on net:Level, but "4" in place of "2" on net:Hierarchy, since the levels then have a gap.
// Tag names, unlike identifiers, depend on case. The version must be a number to its end, so
// "1.0b" fails although the order "3rd" passes.
TEST_F(XmlDescription, NamesTheTagOfAWrongNetworkStructure) {
  const Damage cases[] = {
      {"net:Routing", "net:routing", "net:Routing"},
      {"<net:Routing>", "<net:Routing><first/>", "net:Network"},
      {"version='1,0'", "version='0.9'", "version"},
      {"version='1,0'", "version='1.0b'", "version"},
      {"version='1,0'", "", "version"},
      {"net:Sources", "Sources", "net:Sources"},
      {"<net:Sources>", "<net:Sources><jvx:Table/>", "net:Sources"},
      {"<net:Tables>", "<net:Tables><jvx:Table/>", "net:Tables"},
      {"id='streets'", "id=''", "jvx:TableDef"},
      {"</net:Sources>", "</net:Sources><other/>", "net:Hierarchy"},
      {"</net:Tables>", "</net:Tables><other/>", "net:Hierarchy"},
      {"<net:Hierarchy>", "<net:Hierarchy/><net:Hierarchy>", "net:Hierarchy"},
      {"order='2'", "order='4'", "net:Hierarchy"},
      {"order='2'", "order='1'", "net:Hierarchy"},
      {"order='3rd'", "order='third'", "net:Hierarchy"},
      {"order='2'", "", "net:Level"},
      {"</net:Hierarchy>", "<other/></net:Hierarchy>", "net:Level"},
      {"<net:Params></net:Params>", "", "net:Params"},
      {"<net:Params>", "<net:Params><other/>", "net:Params"},
      {"value='two'", "", "jvx:Param"},
      {"</net:Params>", "</net:Params><other/>", "net:Attributes"},
      {"<net:Junctions>", "<net:Junctions><other/>", "net:Attributes"},
      {"<jvx:Fields>", "<jvx:Fields/><jvx:Fields>", "jvx:Fields"},
      {"<jvx:Fields>", "<jvx:Fields><other/>", "jvx:Fields"},
      {"type='Boolean'", "type='Integer'", "jvx:FieldDef"},
      {"value='False'", "value=''", "jvx:FieldDef"},
      {"units='Minutes'", "units='weeks'", "jvx:FieldDef"},
      {"attribute='Low'", "", "net:TimeDomain"},
      {"href='up/2.tpc' href2=''", "", "net:TimeDomain"},
      {"elementtype='Turn'", "elementtype='area'", "net:TimeDomains"},
  };
  for (const auto& [from, to, tag] : cases) {
    EXPECT_EQ(FailureOf(Replaced(kWholeDescription, from, to)), "-19 path <" + tag + ">")
        << from << " -> " << to;
  }
  // A list of time domains without any entry fails as well, but this error names no tag.
  EXPECT_EQ(FailureOf(DescriptionXml{.after_levels = "<net:TimeDomains/>"}.Text()), "-19 path");
}

// A level's missing file is reported by its own full path and not by the description's. A
// reference that begins with a slash fails with another code and an empty text, and a missing
// description fails as not found.
TEST_F(XmlDescription, FailsForAFileThatIsNotThere) {
  EXPECT_EQ(FailureOf(Replaced(kWholeDescription, "up\\3", "up/4")),
            "-14 " + ToUtf8(PathOf("up/4.tpc")));
  EXPECT_EQ(FailureOf(Replaced(kWholeDescription, "up\\3", "/up/3")), "-5 ");
  EXPECT_THAT([&] { CNetworkDataDescriptor().Load(PathOf("other.rs")); },
              FailsWith(ErrorCode::kNotFound));
}

// Tries each prefix that ends before the closing tag of net:Routing. The tag in the error depends
// on where the cut falls, so only the start of the failure is compared. The work grows with the
// square of the text's length.
TEST_F(XmlDescription, IsNeverTakenForWholeWhenCutShort) {
  const std::string text =
      DescriptionXml{.levels = LevelXml().Text() + LevelXml{"2", "up/2.tpc"}.Text()}.Text();
  for (size_t length = 0; length < text.rfind("</net:Routing>"); ++length) {
    EXPECT_THAT(FailureOf(text.substr(0, length)), testing::StartsWith("-19 path")) << length;
  }
}

TEST_F(XmlDescription, GivesTheDrivingDirections) {
  const auto directions = Load<CDirDataDescriptor>(kWholeDescription);

  // Both dd:Tables elements count, despite the remark between them. "Speeds" belongs to the
  // network's tables and is not visible here.
  EXPECT_EQ(directions.FindTable(u"signs"), PathOf("streets.jvx"));
  EXPECT_EQ(directions.FindTable(u"Shields"), PathOf("a.rdt"));
  EXPECT_FALSE(directions.FindTable(u"Speeds"));

  // Both entries stay in the list, though "Time" and "TIME" are the same name to the search, which
  // takes the first and gives "Minutes". "Name" is mapped only within the locale and so is not
  // found in the general mapping.
  EXPECT_EQ(directions.GetAttributeMapping().size(), 2u);
  EXPECT_EQ(directions.FindAttribute(u"TIME"), u"Minutes");
  EXPECT_FALSE(directions.FindAttribute(u"Name"));
  EXPECT_THAT(directions.GetJunctionAttributeMapping(),
              ElementsAre(DescriptionParam{u"Exit", u"N"}));

  EXPECT_EQ(directions.FindParam(u"signposts", u"table"), u"Signs");
  EXPECT_FALSE(directions.FindParam(u"signposts", u"file"));
  EXPECT_FALSE(directions.FindParam(u"towers", u"table"));

  // Single quotes in a filter come out as double quotes. Of the two groups "Ramp" and "ramp" the
  // first one counts, and a road class without a group has no filter.
  EXPECT_EQ(directions.GetFilter(RoadClass::kRamp), u"Kind = \"ramp\"");
  EXPECT_EQ(directions.GetFilter(RoadClass::kFerry), u"f");
  EXPECT_EQ(directions.GetFilter(RoadClass::kRoundabout), u"r");
  EXPECT_FALSE(directions.GetFilter(RoadClass::kHighway));
  EXPECT_FALSE(directions.GetFilter(RoadClass::kOther));

  // A locale tells an element that is empty from one that is absent: its dd:Landmarks gives an
  // empty list, while the junction mapping it lacks gives no list.
  ASSERT_EQ(directions.GetLocales().size(), 1u);
  const auto& [language, country, mappings] = directions.GetLocales()[0];
  EXPECT_EQ(language + country, u"deAT");
  EXPECT_THAT(mappings.attributes,
              testing::Optional(ElementsAre(DescriptionParam{u"Name", u"Strasse"})));
  EXPECT_THAT(mappings.landmarks, testing::Optional(IsEmpty()));
  EXPECT_FALSE(mappings.junction_attributes);
}

TEST_F(XmlDescription, NamesTheTagOfAWrongDirectionsStructure) {
  // The replacement of version='1.0' reaches the directions alone, because the network's version
  // is spelled with a comma. The filter "second" belongs to a repeated group that is never used,
  // yet emptying it still fails the load.
  const Damage cases[] = {
      {"net:Routing", "Routing", "net:Routing"},
      {"dd:DrivingDirections", "dd:Directions", "dd:DrivingDirections"},
      {"version='1.0'", "version='0'", "version"},
      {"<dd:Tables>", "<dd:Tables><other/>", "dd:Tables"},
      {"<dd:AttributesMapping>", "<dd:AttributesMapping><other/>", "dd:AttributesMapping"},
      {"</dd:JunctionA", "<other/></dd:JunctionA", "dd:JunctionAttributesMapping"},
      {"<dd:Landmarks>", "<dd:Landmarks><other/>", "dd:Landmarks"},
      {"type='Signposts'", "", "dd:Landmark"},
      {"</dd:Landmark>", "<other/></dd:Landmark>", "dd:Landmark"},
      {"<dd:RoadGroups>", "<dd:RoadGroups><other/>", "dd:RoadGroups"},
      {"filter='second'", "filter=''", "dd:RoadGroupDef"},
      {"<dd:Locales>", "<dd:Locales><other/>", "dd:Locales"},
      {"country='AT'", "", "dd:Locale"},
      {"value='Strasse'", "", "jvx:Param"},
  };
  for (const auto& [from, to, tag] : cases) {
    EXPECT_EQ(FailureOf<CDirDataDescriptor>(Replaced(kWholeDescription, from, to)),
              "-19 path <" + tag + ">")
        << from << " -> " << to;
  }
}

// For each switch the first recognized word holds: the later "no" does not take back all turns,
// and the later "yes" does not bring back the turn times. "1" and "false" are not recognized, so
// the second level shows what an upper level gets by itself, without exits and turn group time.
TEST_F(XmlDescription, SetsALevelsSwitchesForGood) {
  const std::string on = ParamXml("enableallturns", "YES") + ParamXml("EnableAllTurns", "no") +
                         ParamXml("UseTurnTime", "NO") + ParamXml("UseTurnTime", "yes");
  const std::string ignored = ParamXml("EnableAllTurns", "1") + ParamXml("UseTurnTime", "false");
  const CNetworkDataDescriptor network = Load(DescriptionXml{
      .levels = LevelXml{.params = on}.Text() + LevelXml{.order = "2", .params = ignored}.Text()}
                                                  .Text());

  EXPECT_EQ(ReadXmlLevelParams(network, 0),
            CLevelAttributesImpl(
                {.all_turns = true, .turn_angle_time = false, .turn_group_time = false}));
  EXPECT_EQ(ReadXmlLevelParams(network, 1),
            CLevelAttributesImpl({.exits = false, .turn_group_time = false}));
}

// Level index 0 reads the section "Level1". A switch counts when its value begins with the number
// 1: "01" and "1x" work, "true" and "2" do not. Among the weights the space before "Length" is
// trimmed and the empty name dropped.
TEST(ProfileDescription, ReadsALevelsSection) {
  const kit::TempFolder folder;
  const std::u16string path = folder.Write(
      "net.rni",
      kit::Profile({{"Level1",
                     {"TPC=a.tpc", "Weights=Time, Length,,Cost", "DisableExits=true",
                      "EnableAllTurns=01", "DisableTurnAngleTime=2", "DisableTurnGroupTime=1x"}},
                    {"Level2", {"TPC=b", "Weights=A", "DisableExits=1", "DisableTurnAngleTime=1"}},
                    {"Level3", {"TPC=c", "Weights=A"}},
                    {"Level4", {"TPC=", "Weights=A"}},
                    {"Level5", {"TPC=e"}}}));

  const ProfileLevel first = ReadIniLevelSection(path, 0, 3, nullptr);
  EXPECT_EQ(first.path, u"a.tpc");
  EXPECT_THAT(first.weight_names, ElementsAre(u"Time", u"Length", u"Cost"));
  EXPECT_EQ(first.attributes, CLevelAttributesImpl({.all_turns = true, .turn_group_time = false}));
  EXPECT_EQ(ReadIniLevelSection(path, 1, 3, nullptr).attributes,
            CLevelAttributesImpl({.exits = false, .turn_angle_time = false}));
  // This section sets no switch, yet the level has no exits: an upper level goes without them by
  // default.
  EXPECT_EQ(ReadIniLevelSection(path, 2, 3, nullptr).attributes,
            CLevelAttributesImpl({.exits = false}));
  // Index 3 has an empty TPC and index 4 has no weights; either one fails the reading.
  for (const uint32_t level : {3, 4}) {
    EXPECT_THAT([&] { ReadIniLevelSection(path, level, 5, nullptr); },
                FailsWith(ErrorCode::kUnspecified));
  }
}

// An empty path gives the defaults. In the profile "2,5" is read as 2.5 with a decimal comma, the
// empty RightTurn keeps its 5, and "abc" is a value but no number, so the U-turn drops from 15 to
// 0.
TEST(TurnWeights, KeepTheirDefaultsUnlessTheProfileHasAValue) {
  const auto read = [](std::u16string_view path) {
    const CTurnWeightsIm weights = ReadTurnWeights(path);
    std::vector<float> values;
    for (uint32_t kind = 0; kind < 6; ++kind) {
      values.push_back(weights.GetTurnWeight(static_cast<TurnKind>(kind)));
    }
    return values;
  };
  const kit::TempFolder folder;
  const std::u16string path = folder.Write(
      "turns.ini", kit::Profile({{"TurnWeights", {"LeftTurn=2,5", "RightTurn=", "UTurn=abc"}}}));

  EXPECT_THAT(read(u""), ElementsAre(0, 10, 5, 15, 0, 0));
  EXPECT_THAT(read(path), ElementsAre(0, 2.5, 5, 0, 0, 0));
}

}  // namespace
}  // namespace jvx
