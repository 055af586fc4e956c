/*
 * Checks the groups of roads with their names and speeds, and the sorting of streets into road
 * classes. Groups are loaded from bytes written to a temporary file or built in memory, then read
 * back through the common interface by ContentsOf, which serves editable groups and speed tables
 * alike. The last tests build a calculator from filter texts and give it records whose values must
 * follow the order of its field names.
 */
#include "network/road_groups/road_groups.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>

#include "base/error_matchers.h"
#include "kit/network/files/road_groups.h"
#include "kit/temp_folder.h"
#include "network/road_groups/road_group_calc.h"
#include "network/road_groups/road_groups_file.h"
#include "network/road_groups/speed_table.h"
#include "tables/memory_table.h"
#include "tables/table_contents.h"

namespace jvx {
namespace {

using namespace std::string_literals;
using testing::ElementsAre;
using testing::IsEmpty;
using testing::Pair;

// Walks the groups by index up to the count. An index in that range without a value makes value()
// throw and fails the test.
std::vector<std::pair<std::u16string, float>> ContentsOf(const CRoadGroupsInfoI& groups) {
  std::vector<std::pair<std::u16string, float>> contents;
  for (uint32_t i = 0; i < groups.GetCount(); ++i) {
    contents.emplace_back(groups.GetName(i), groups.GetValue(i).value());
  }
  return contents;
}

Counted<CRoadGroupsInfoImpl> LoadBytes(const std::string& bytes) {
  // The temporary folder lives until the end of this statement, so loading has to be finished with
  // the file by then.
  return LoadRoadGroupsFile(kit::TempFolder().Write("groups", bytes));
}

Counted<CRoadGroupsInfoImpl> GroupsOf(std::vector<CRoadGroupsInfoImpl::Group> groups) {
  return MakeCounted<CRoadGroupsInfoImpl>(std::move(groups));
}

TEST(RoadGroupsFile, IsReadInBothKinds) {
  // A file with no groups is valid.
  EXPECT_THAT(ContentsOf(*LoadBytes(Encode(kit::RoadGroupsFile{}))), IsEmpty());
  EXPECT_THAT(ContentsOf(*LoadBytes(Encode(kit::RoadGroupsFile{{{1}, {0.5}}}))),
              ElementsAre(Pair(u"", 1), Pair(u"", 0.5)));
  // The first name is split in two because "\xE9e" would be read as one longer escape. The byte E9
  // stands for é. In the third name the suffix s keeps the zero character and what follows it, and
  // reading must stop at that zero.
  const kit::RoadGroupsFile named = {{{65,
                                       "All\xE9"
                                       "e"},
                                      {30, ""},
                                      {5, "Lane\0junk"s}},
                                     true};
  EXPECT_THAT(ContentsOf(*LoadBytes(Encode(named))),
              ElementsAre(Pair(u"Allée", 65), Pair(u"", 30), Pair(u"Lane", 5)));
}

TEST(RoadGroupsFile, IsRefusedWhenDamaged) {
  const std::string named = Encode(kit::RoadGroupsFile{{{65, "Highway"}, {30, "Lane"}}, true});
  for (const std::string& bytes : {named, Encode(kit::RoadGroupsFile{{{1}, {2}}})}) {
    // Tries each proper beginning of both kinds of file, from no bytes at all to all but the last
    // one.
    for (size_t length = 0; length < bytes.size(); ++length) {
      EXPECT_THAT([&] { LoadBytes(bytes.substr(0, length)); }, FailsWith(ErrorCode::kEndOfInput));
    }
  }

  // Gives a call that loads the intact file with a single byte replaced; the length stays the
  // same.
  const auto with_byte = [&](size_t offset, char byte) {
    return [=] { LoadBytes(std::string(named).replace(offset, 1, 1, byte)); };
  };
  EXPECT_THAT(with_byte(0, 'X'), FailsWith(ErrorCode::kNotSupported));    // the magic number
  EXPECT_THAT(with_byte(7, '\xFF'), FailsWith(ErrorCode::kEndOfInput));   // the count
  EXPECT_THAT(with_byte(8, 1), FailsWith(ErrorCode::kNotSupported));      // the zero word
  EXPECT_THAT(with_byte(23, '\x7F'), FailsWith(ErrorCode::kEndOfInput));  // a name's length
  // Here the highest bit of the byte is set, where the line above leaves it clear, and the failure
  // changes from running out of input to an archive error.
  EXPECT_THROW(with_byte(23, '\x80')(), CArchiveException);
  EXPECT_THAT([] { LoadRoadGroupsFile(u"Z:\\no\\groups"); }, FailsWith(ErrorCode::kNotFound));
}

// The comparer keeps its last result. It is made before the edits, so it still says equal after
// them, until Compare() looks again.
TEST(RoadGroups, ACopyIsEditedByItself) {
  const auto original = GroupsOf({{65, u"Highway"}, {30}});
  const auto copy = CopyRoadGroups(*original);
  CRoadGroupsComparer comparer(original, copy);
  EXPECT_TRUE(copy->SetValue(1, 20));
  EXPECT_TRUE(copy->SetName(1, u"Lane"));
  // The groups are numbered 0 and 1; a change to number 2 is turned down and adds nothing.
  EXPECT_FALSE(copy->SetValue(2, 20));
  EXPECT_FALSE(copy->SetName(2, u"Track"));
  EXPECT_THAT(ContentsOf(*copy), ElementsAre(Pair(u"Highway", 65), Pair(u"Lane", 20)));

  EXPECT_TRUE(comparer.AreEqual());
  comparer.Compare();
  // Had the copy shared its groups with the original, the two would still be equal here.
  EXPECT_FALSE(comparer.AreEqual());

  // A reset keeps the number of groups and gives each an empty name and the value 1.
  copy->ResetValues();
  EXPECT_THAT(ContentsOf(*copy), ElementsAre(Pair(u"", 1), Pair(u"", 1)));
}

// The first set sets the length: {1} equals {1, 2}, but {1, 2} does not equal {1}, whose second
// group is missing. NaN differs from itself, so a set holding it is unequal even to the same
// values.
TEST(RoadGroups, AreComparedAsFarAsTheFirstSetGoes) {
  EXPECT_TRUE(CRoadGroupsComparer(GroupsOf({}), GroupsOf({})).AreEqual());
  EXPECT_TRUE(CRoadGroupsComparer(GroupsOf({{1}}), GroupsOf({{1}, {2}})).AreEqual());
  EXPECT_FALSE(CRoadGroupsComparer(GroupsOf({{1}, {2}}), GroupsOf({{1}})).AreEqual());
  EXPECT_FALSE(CRoadGroupsComparer(GroupsOf({{1}, {2}}), GroupsOf({{3}, {2}})).AreEqual());
  EXPECT_FALSE(CRoadGroupsComparer(GroupsOf({{NAN}}), GroupsOf({{NAN}})).AreEqual());
}

Counted<CRoadGroupsSpeedInfoEditor> SpeedsOf(MemoryTable::Fields fields, MemoryTable::Rows rows) {
  // Three rows thus fill two source blocks, which the speed table has to join.
  constexpr uint32_t kBlockSize = 2;
  return MakeCounted<CRoadGroupsSpeedInfoEditor>(
      MakeCounted<MemoryTable>(std::move(fields), std::move(rows), kBlockSize));
}

TEST(SpeedTable, ShowsEditedSpeedsInOneBlock) {
  const auto speeds = SpeedsOf({Int32Field(u"Id"), TextField(u"NAME"), TextField(u"Speed")},
                               {{Int32Value(7), TextValue(u"Highway"), TextValue(u"65")},
                                {Int32Value(8), TextValue(u"Lane"), TextValue(u"12,5")},
                                {Int32Value(9), TextValue(u"Track"), TextValue(u"slow")}});
  // "12,5" is read with a decimal comma, and "slow", which is no number, counts as 0.
  EXPECT_THAT(ContentsOf(*speeds),
              ElementsAre(Pair(u"Highway", 65), Pair(u"Lane", 12.5), Pair(u"Track", 0)));
  EXPECT_FALSE(speeds->GetQuery(0));
  const std::vector<uint32_t> fields = {2, 0};
  // Taken before the edit. It must keep the old speed of 0 for Track, while a block read
  // afterwards shows 30.
  const auto held = speeds->GetBlock(0, fields);

  EXPECT_TRUE(speeds->SetValue(2, 30));
  EXPECT_FALSE(speeds->SetValue(3, 30));
  // Speeds can be edited in this table, names cannot.
  EXPECT_FALSE(speeds->SetName(0, u"Motorway"));
  EXPECT_THAT(ShowRecords(*speeds, {2, 1, 0}),
              ElementsAre("65|Highway|7", "12.5|Lane|8", "30|Track|9"));
  // Record 2 lies in block 0, although the source has it in its second block.
  EXPECT_EQ(ShowRecord(*held->GetRecord(2)), "0|9");

  EXPECT_EQ(ShowValue(ReadFieldValue(*speeds, 2, 2).get()), "30");
  EXPECT_EQ(speeds->GetDirectAccess().GetPositionOfID(2), 2u);
  EXPECT_FALSE(speeds->GetDirectAccess().GetPositionOfID(3));
  EXPECT_THAT([&] { ShowRecords(*speeds, {3}); }, FailsWith(ErrorCode::kCheckFailed));
}

// Names match regardless of case, so both speed columns fit and the later one gives 2, not 1. A
// query is given where the table has a column for it.
TEST(SpeedTable, TakesTheLastFieldOfEachName) {
  const auto speeds = SpeedsOf(
      {TextField(u"query"), TextField(u"name"), Int32Field(u"speed"), Int32Field(u"SPEED")},
      {{TextValue(u"Kind = 1"), TextValue(u"Highway"), Int32Value(1), Int32Value(2)}});
  EXPECT_EQ(speeds->GetValue(0), 2);
  EXPECT_EQ(speeds->GetQuery(0), u"Kind = 1");
  EXPECT_FALSE(speeds->GetQuery(1));
}

TEST(SpeedTable, NeedsNamesAndSpeedsOfTheRightKind) {
  const auto text = TextValue(u"a");
  const auto number = Int32Value(1);
  const MemoryTable::Fields fields = {TextField(u"name"), Int32Field(u"speed"),
                                      TextField(u"query")};
  // Wrong in turn are a number as the name, a date as the speed and a number as the query. The
  // rows are loaded one at a time, so each has to fail by itself.
  const MemoryTable::Rows wrong_rows = {
      {number, number, text}, {text, ValueOf(DateValue{2009}), text}, {text, number, number}};
  for (const auto& row : wrong_rows) {
    EXPECT_THAT([&] { SpeedsOf(fields, {row}); }, FailsWith(ErrorCode::kUnspecified));
  }
  // A missing column is an error even in a table without rows.
  EXPECT_THAT([&] { SpeedsOf({fields[0]}, {}); }, FailsWith(ErrorCode::kUnspecified));
  EXPECT_THAT([&] { SpeedsOf({fields[1]}, {}); }, FailsWith(ErrorCode::kUnspecified));
}

using Filters = std::map<RoadClass, std::u16string>;

CRoadGroupCalc CalculatorOf(Filters filters) {
  // The filters live in a local object, so the calculator has to take in what it needs while it is
  // being constructed; the source is gone when the caller gets the calculator.
  struct Source : CRoadGroupFilterGetI {
    std::optional<std::u16string_view> GetFilter(RoadClass road_class) const override {
      if (!filters.contains(road_class)) return std::nullopt;
      return filters.at(road_class);
    }
    Filters filters;
  } source;
  source.filters = std::move(filters);
  // The table has no rows: it supplies the field names that the filters refer to.
  return {MakeCounted<MemoryTable>(
              MemoryTable::Fields{TextField(u"Name"), TextField(u"Kind"), Int32Field(u"Lanes")}),
          &source};
}

std::optional<RoadClass> Classify(CRoadGroupCalc& calculator,
                                  std::vector<Counted<CRDataType>> values) {
  // The values must be in the order of GetFieldNames(), not in that of the table's columns.
  FakeRecord record(std::move(values));
  return calculator.GetGroupOfRecord(record);
}

TEST(RoadGroupCalc, GivesTheFirstClassWhoseFilterHolds) {
  CRoadGroupCalc calculator = CalculatorOf({{RoadClass::kRamp, uR"(lanes = "1")"},
                                            {RoadClass::kHighway, uR"(kind = "fast")"},
                                            {RoadClass::kMajorRoad, uR"(Lanes > "2")"}});
  // A field is listed once, spelled as in the table, though the filters use "lanes" and "Lanes".
  // The order follows the filters, as the table has Kind before Lanes.
  EXPECT_THAT(calculator.GetFieldNames(), ElementsAre(u"Lanes", u"Kind"));
  // Both the ramp and the highway filter hold for this record, and the ramp wins. In the next one
  // highway wins over major road, as 3 is also greater than 2.
  EXPECT_EQ(Classify(calculator, {Int32Value(1), TextValue(u"fast")}), RoadClass::kRamp);
  EXPECT_EQ(Classify(calculator, {Int32Value(3), TextValue(u"fast")}), RoadClass::kHighway);
  EXPECT_EQ(Classify(calculator, {Int32Value(3), TextValue(u"slow")}), RoadClass::kMajorRoad);
  EXPECT_EQ(Classify(calculator, {Int32Value(2), TextValue(u"slow")}), RoadClass::kOther);

  // Neither a table nor filters are needed; each record is then of the class kOther.
  CRoadGroupCalc without_filters(nullptr, nullptr);
  EXPECT_THAT(without_filters.GetFieldNames(), IsEmpty());
  EXPECT_EQ(Classify(without_filters, {}), RoadClass::kOther);

  // A text to compare with holds at most 255 characters.
  const std::u16string longest(255, u'x');
  CRoadGroupCalc at_most = CalculatorOf({{RoadClass::kFerry, u"Kind = \"" + longest + u"\""}});
  EXPECT_EQ(Classify(at_most, {TextValue(longest)}), RoadClass::kFerry);
  // These name an unknown field, break off after AND, and compare with a text of 256 characters.
  for (const std::u16string& filter :
       {u"Width = \"1\""s, u"Lanes = \"1\" AND"s, u"Kind = \"" + longest + u"x\""}) {
    EXPECT_THAT(
        [&] {
          CalculatorOf({{RoadClass::kFerry, filter}});
        },
        FailsWith(ErrorCode::kUnspecified));
  }
}

TEST(RoadGroupCalc, TestsEachTextOfASingleFieldOnce) {
  CRoadGroupCalc calculator = CalculatorOf(
      {{RoadClass::kFerry, uR"(Kind = "boat")"}, {RoadClass::kRoundabout, uR"(Kind = "ring")"}});
  for (const auto& [text, road_class] :
       {std::pair(u"ring", RoadClass::kRoundabout), std::pair(u"lane", RoadClass::kOther)}) {
    // The first call meets the text for the first time; the second record repeats it and must get
    // the same class from a single read, although two filters look at the field.
    EXPECT_EQ(Classify(calculator, {TextValue(text)}), road_class);
    FakeRecord again({TextValue(text)});
    EXPECT_EQ(calculator.GetGroupOfRecord(again), road_class);
    EXPECT_EQ(again.reads, 1);
  }
  EXPECT_EQ(Classify(calculator, {NullValue<CStringTypeImpl>()}), RoadClass::kOther);
  // A null value is an answer, kOther, while a record that lacks the field altogether gives none.
  EXPECT_EQ(Classify(calculator, {}), std::nullopt);
}

}  // namespace
}  // namespace jvx
