/*
 * Checks that a name used in the directions is followed through the attribute definitions to a
 * text field of one given table. A single list of definitions serves all cases, with chains,
 * cycles and a lookup among them, and each case expects a field or nothing.
 */
#include "netdataset/source_directions.h"

#include <gmock/gmock.h>

#include <optional>
#include <string>
#include <vector>

#include "tables/table.h"

namespace jvx {
namespace {

FieldDefinition Text(std::u16string name, std::u16string value) {
  return {.name = std::move(name), .type = FormulaMode::kString, .value = std::move(value)};
}

// "Alias" leads to "FullName" and on to streets.FULLNAME, which gives FULLNAME. For the lookup
// "Looked" the result is G, from the right side of its condition, not F.
TEST(ResolveMappedField, FollowsDefinitionsToAFieldOfTheTable) {
  const std::vector<FieldDefinition> fields = {
      Text(u"StreetName", u"streets.NAME"),
      Text(u"Alias", u"FullName"),
      Text(u"FullName", u"streets.FULLNAME"),
      Text(u"Self", u"Self"),
      Text(u"Ping", u"Pong"),
      Text(u"Pong", u"Pang"),
      Text(u"Pang", u"Ping"),
      Text(u"Looked", u"other.F WHERE other.K = streets.G"),
      {.name = u"Speed", .type = FormulaMode::kFloat, .value = u"streets.KPH"},
  };
  const struct {
    const char16_t* table;
    const char16_t* name;
    std::optional<std::u16string> field;
  } kCases[] = {
      {u"streets", u"streetname", u"NAME"},
      {u"net", u"StreetName", std::nullopt},  // qualified with another table
      {u"streets", u"Alias", u"FULLNAME"},
      {u"streets", u"Self", std::nullopt},
      {u"streets", u"Ping", std::nullopt},  // a cycle of three
      {u"streets", u"Looked", u"G"},
      {u"streets", u"Speed", std::nullopt},  // not a text
      {u"streets", u"Missing", std::nullopt},
  };
  for (const auto& c : kCases) {
    // Copying the name unit by unit into a narrow string is enough for the message, as the names
    // are plain ASCII.
    EXPECT_EQ(ResolveMappedField(fields, c.table, c.name), c.field)
        << std::string(c.name, c.name + std::char_traits<char16_t>::length(c.name));
  }
}

}  // namespace
}  // namespace jvx
