/*
 * Checks the way from a shield expression in a network's description to the shield texts held by a
 * host object. Two tables of cases exercise the parsers: the split of a qualified name at its
 * point, then the whole expression with its optional WHERE lookup. The fixture's tests write a
 * small table into a temporary folder, let ReadShieldDescriptions fill a shields object from it
 * and read that object back by index. The object has to be released before the fixture counts the
 * live objects.
 */
#include "netdataset/shields.h"

#include <gmock/gmock.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "com/host_objects.h"
#include "com/module_state.h"
#include "host/objects/classes.h"
#include "kit/table/table.h"
#include "kit/temp_folder.h"
#include "platform/com/calls.h"

namespace jvx {
namespace {

using ::testing::ElementsAre;
using ::testing::Pair;

// The length counts the point: "a.b" has three characters and is refused, while "a.bc" has four
// and splits into "a" and "bc". A point at either end leaves one side empty and is refused too.
TEST(SplitQualifiedName, NeedsAPointInsideAndMoreThanThreeCharacters) {
  const struct {
    const char16_t* text;
    std::optional<std::pair<std::u16string, std::u16string>> split;
  } kCases[] = {
      {u"streets.NAME", std::pair{u"streets", u"NAME"}},
      {u"a.bc", std::pair{u"a", u"bc"}},
      {u"ab.c", std::pair{u"ab", u"c"}},
      {u"a.b.c", std::pair{u"a", u"b.c"}},  // at the first point
      {u"a.b", std::nullopt},
      {u".abc", std::nullopt},
      {u"abc.", std::nullopt},
      {u"abcd", std::nullopt},
      // Characters, not units: a pair of surrogates is one.
      {u"\U0001F600.b", std::nullopt},
      {u"\U0001F600.bc", std::pair{u"\U0001F600", u"bc"}},
  };
  for (const auto& c : kCases) {
    const std::optional<QualifiedName> split = SplitQualifiedName(c.text);
    // Stops the test on a mismatch, so that the expected pair is opened below only when it exists.
    // The message gives the text's length in UTF-16 units as a hint to the case.
    ASSERT_EQ(split.has_value(), c.split.has_value()) << std::u16string(c.text).size();
    if (split) {
      EXPECT_EQ(split->table, c.split->first);
      EXPECT_EQ(split->field, c.split->second);
    }
  }
}

// A plain expression gives just the type field, and words after it are ignored. With WHERE, the
// left side of "=" must be qualified with the table being looked up, compared without regard to
// case, and the right side leads to the type field.
TEST(ParseShieldExpression, GivesTheTypeFieldAndTheLookup) {
  // An unqualified right side goes through these definitions: "Kind" stands for streets.SHIELDTYPE
  // and so gives SHIELDTYPE, whereas "Unknown" has no definition and fails the whole expression.
  const std::vector<FieldDefinition> fields = {
      {.name = u"Kind", .type = FormulaMode::kString, .value = u"streets.SHIELDTYPE"},
  };
  const struct {
    const char16_t* expression;
    std::optional<std::u16string> type_field;
    std::optional<ShieldExpression::Lookup> lookup;
  } kCases[] = {
      {u"streets.STYPE", u"STYPE", std::nullopt},
      {u"other.STYPE", u"STYPE", std::nullopt},  // the table of a plain field is not compared
      {u"streets.STYPE AND more", u"STYPE", std::nullopt},
      {u"  kinds.TEXT  where kinds.KEY = streets.STYPE", u"STYPE",
       ShieldExpression::Lookup{u"kinds", u"KEY", u"TEXT"}},
      {u"kinds.TEXT WHERE KINDS.KEY = Kind", u"SHIELDTYPE",
       ShieldExpression::Lookup{u"kinds", u"KEY", u"TEXT"}},
      {u"kinds.TEXT WHERE kinds.KEY = Unknown", std::nullopt, std::nullopt},
      {u"kinds.TEXT WHERE other.KEY = streets.STYPE", std::nullopt, std::nullopt},
      {u"kinds.TEXT WHERE KEY = streets.STYPE", std::nullopt, std::nullopt},
      {u"kinds.TEXT WHERE kinds.KEY == streets.STYPE", std::nullopt, std::nullopt},
      {u"kinds.TEXT WHERE kinds.KEY =", std::nullopt, std::nullopt},
      {u"a.b", std::nullopt, std::nullopt},
      {u"STYPE", std::nullopt, std::nullopt},
      {u"", std::nullopt, std::nullopt},
  };
  for (const auto& c : kCases) {
    const std::optional<ShieldExpression> parsed =
        ParseShieldExpression(fields, u"streets", c.expression);
    ASSERT_EQ(parsed.has_value(), c.type_field.has_value()) << std::u16string(c.expression).size();
    // Here both sides agree that there is no expression, so nothing is left to compare.
    if (!parsed) continue;
    EXPECT_EQ(parsed->type_field, *c.type_field);
    ASSERT_EQ(parsed->lookup.has_value(), c.lookup.has_value());
    if (c.lookup) {
      EXPECT_EQ(parsed->lookup->table, c.lookup->table);
      EXPECT_EQ(parsed->lookup->key_field, c.lookup->key_field);
      EXPECT_EQ(parsed->lookup->description_field, c.lookup->description_field);
    }
  }
}

class ShieldTableTest : public ::testing::Test {
 protected:
  ShieldTableTest() {
    host::RegisterHostClasses();
    shields_ = CreateHostInstance<IShields>(kShieldsClass);
  }
  ~ShieldTableTest() override {
    // A member outlives the destructor's body, so without this release the shields object would
    // still be counted below.
    shields_ = nullptr;
    EXPECT_EQ(LiveObjectCount(), 0);
  }

  std::u16string Write(std::vector<kit::Row> rows, kit::FieldType key = kit::FieldType::kText) {
    return kit::WriteTable(folder_ / "kinds.jvx",
                           {.fields = {{"Key", key}, {"Text", kit::FieldType::kText}},
                            .rows = std::move(rows),
                            .block_size = 2});
  }
  // Reads the descriptions back in the order of their index.
  std::vector<std::pair<std::u16string, std::u16string>> Descriptions() const {
    std::vector<std::pair<std::u16string, std::u16string>> all;
    for (int32_t i = 0; i < Ask(shields_, &IShields::GetShieldDescriptionCount); ++i) {
      Bstr type;
      Bstr text;
      EXPECT_EQ(shields_->GetShieldDescription(i, type.Put(), text.Put()), S_OK);
      all.emplace_back(type.view(), text.view());
    }
    return all;
  }

  kit::TempFolder folder_;
  ComPtr<IShields> shields_;
};

// The remaining rows keep the table's order, and the fields are found although "KEY" and "text"
// differ in case from the table's "Key" and "Text".
TEST_F(ShieldTableTest, EveryRowButTheWildcardDescribesAType) {
  const std::u16string path =
      Write({{"I", "Interstate"}, {"*", "Any"}, {"US", "US route"}, {"SR", "State route"}});
  EXPECT_TRUE(ReadShieldDescriptions(path, u"KEY", u"text", *shields_));
  EXPECT_THAT(Descriptions(), ElementsAre(Pair(u"I", u"Interstate"), Pair(u"US", u"US route"),
                                          Pair(u"SR", u"State route")));
}

TEST_F(ShieldTableTest, RefusesNumbersMissingFieldsAndMissingTables) {
  EXPECT_FALSE(ReadShieldDescriptions(Write({{1, "One"}}, kit::FieldType::kInteger), u"Key",
                                      u"Text", *shields_));
  // Takes the place of the integer table under the same file name; from here on the key is a text,
  // so the refusals come from the missing field or file.
  const std::u16string path = Write({{"I", "Interstate"}});
  EXPECT_FALSE(ReadShieldDescriptions(path, u"Key", u"Missing", *shields_));
  EXPECT_FALSE(ReadShieldDescriptions(path, u"Missing", u"Text", *shields_));
  EXPECT_FALSE(
      ReadShieldDescriptions(kit::WindowsPath(folder_ / "none.jvx"), u"Key", u"Text", *shields_));
  // None of the refused readings left a description behind in the object they share.
  EXPECT_TRUE(Descriptions().empty());
}

}  // namespace
}  // namespace jvx
