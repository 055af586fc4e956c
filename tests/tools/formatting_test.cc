/*
 * Checks how jvxhost turns values, shapes, tables and errors into text, both for people and as
 * JSON. Shapes are built the way a data source delivers them: Record lays numbers out as bytes,
 * Rings assembles a record of several parts from them, and Import has the host's geometry read it.
 * The formatting functions then run on that geometry, so a shape test depends on the host's import
 * as well. Most expectations compare whole strings, and so fix digits, spacing and order too.
 */
#include "tools/jvxhost/formatting.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <sstream>
#include <stdexcept>

#include "tools/jvxhost/escaped_text.h"
#include "tools/jvxhost/failure.h"
#include "tools/jvxhost/feature.h"
#include "tools/jvxhost/json_writer.h"
#include "tools/jvxhost/text_table.h"
#include "tools/jvxhost/values.h"

namespace jvxhost {
namespace {

using host::Point;
using Ring = std::vector<Point>;

// A shape record as a data source hands it to the host: the numbers in the order given.
std::vector<uint8_t> Record(const auto&... numbers) {
  // Appends the bytes of each argument as they lie in memory, with nothing between them. The
  // argument's type therefore decides the layout: a plain 3 gives the four bytes of an int, a
  // double gives eight, and a struct gives its members in their order.
  std::vector<uint8_t> bytes;
  (bytes.insert(bytes.end(), reinterpret_cast<const uint8_t*>(&numbers),
                reinterpret_cast<const uint8_t*>(&numbers + 1)),
   ...);
  return bytes;
}

ComPtr<host::Geometry> Import(const std::vector<uint8_t>& record) {
  const auto shape = MakeCom<host::Geometry>();
  // A refused record fails the test but still returns the shape, so the comparison that follows
  // reports its own failure too.
  EXPECT_EQ(shape->ImportShapeRecord(kImportShapeAsStored, static_cast<int32_t>(record.size()),
                                     record.data()),
            S_OK);
  return shape;
}

// Builds a record of several parts: type, bounds, number of parts, number of points, the index of
// each part's first point, and then all the points. Three rings of five points have the starts 0,
// 5 and 10 and a count of 15. The bounds are the same whatever the points are, so no expectation
// may depend on them.
ComPtr<host::Geometry> Rings(ShapeRecordType type, const std::vector<Ring>& rings) {
  std::vector<uint8_t> parts;
  std::vector<uint8_t> points;
  uint32_t count = 0;
  for (const Ring& ring : rings) {
    // Taken before the count moves on, as a part starts at the number of points in the parts
    // before it.
    const auto start = Record(count);
    parts.insert(parts.end(), start.begin(), start.end());
    for (const Point& point : ring) {
      const auto bytes = Record(point);
      points.insert(points.end(), bytes.begin(), bytes.end());
    }
    count += static_cast<uint32_t>(ring.size());
  }
  std::vector<uint8_t> record =
      Record(type, EnvelopeBounds{0, 0, 9, 9}, static_cast<uint32_t>(rings.size()), count);
  record.insert(record.end(), parts.begin(), parts.end());
  record.insert(record.end(), points.begin(), points.end());
  return Import(record);
}

Json Coordinates(const Ring& ring) {
  Json coordinates = Json::array();
  for (const Point& point : ring) coordinates.push_back({point.x, point.y});
  return coordinates;
}

TEST(Dates, ReadAsTheirDayWithTheTimeAndAnyMilliseconds) {
  // Days count from 1899-12-30, and the fraction is the time of day: 0.4309056713 of 86400 seconds
  // is 37230.25, which is 10:20:30.250. For -1.25 the day is -1 and the time a quarter of a day,
  // 06:00. The 1e-10 short of day 2 is about 9 microseconds, which rounds up into the next day.
  // Beyond the year 9999, and for NAN, the text is empty.
  const std::pair<double, std::string_view> kCases[] = {
      {0, "1899-12-30T00:00:00"},
      {43905.4309056713, "2020-03-15T10:20:30.250"},
      {43905.5 + 1.1574074074074074e-8, "2020-03-15T12:00:00.001"},
      // Before day 0 the fraction still counts forward from midnight.
      {-1.25, "1899-12-29T06:00:00"},
      {2 - 1e-10, "1900-01-01T00:00:00"},
      {2958465.5, "9999-12-31T12:00:00"},
      {-693593, "0001-01-01T00:00:00"},
      {2958466, ""},
      {NAN, ""},
  };
  for (const auto& [days, text] : kCases) EXPECT_EQ(FormatDate(days), text) << days;
  EXPECT_EQ(FormatDate(43905.4309056713, ' '), "2020-03-15 10:20:30.250");
}

TEST(Dates, ReadBackAsTheyAreWritten) {
  // Whole days, halves and quarters, which a double holds exactly and which need no part of a
  // millisecond, so the round trip can be compared for equality.
  for (const double days : {0.0, 1.5, 43905.25, -1.25, -208.75, -693593.0}) {
    EXPECT_EQ(ParseDate(FormatDate(days)), days) << FormatDate(days);
  }
  // February 2024 has 29 days. The date is refused, not carried over into March.
  EXPECT_EQ(ParseDate("2024-02-30T08:00:00"), std::nullopt);
}

TEST(Values, KeepTheirTypeAndEveryDigit) {
  EXPECT_EQ(FormatNumber(5), "5");
  // Just enough digits are written to read the same double back, so 0.1 + 0.2 shows its last digit
  // while 5 stays short.
  EXPECT_EQ(FormatNumber(-2.9438269999999997), "-2.9438269999999997");
  EXPECT_EQ(FormatNumber(0.1 + 0.2), "0.30000000000000004");

  // In a cell the tab and the line break each become one space, which keeps a row on one line. In
  // JSON they stay, as escapes.
  const Variant text(u"Row 3\tnorth\n");
  EXPECT_EQ(CellText(Variant(int32_t{-7})), "-7");
  EXPECT_EQ(CellText(text), "Row 3 north ");
  EXPECT_EQ(CellText(Variant()), "");
  EXPECT_EQ(CellText(Variant::Date(43905.4309056713)), "2020-03-15 10:20:30.250");

  EXPECT_EQ(ValueJson(Variant(int32_t{-7})).dump(), "-7");
  // A double keeps its decimal point in JSON, which tells it from an integer. An empty string
  // likewise stays apart from null, though both leave a cell empty.
  EXPECT_EQ(ValueJson(Variant(5.0)).dump(), "5.0");
  EXPECT_EQ(ValueJson(Variant(0.1 + 0.2)).dump(), "0.30000000000000004");
  EXPECT_EQ(ValueJson(Variant(u"")).dump(), R"("")");
  EXPECT_EQ(ValueJson(text).dump(), R"("Row 3\tnorth\n")");
  EXPECT_EQ(ValueJson(Variant()).dump(), "null");
  EXPECT_EQ(ValueJson(Variant::Null()).dump(), "null");
  EXPECT_EQ(ValueJson(Variant::Date(0.5)).dump(), R"("1899-12-30T12:00:00")");
}

// What the writer puts together is what the library would dump of the same values.
TEST(JsonWriter, WritesWhatTheLibraryDumps) {
  // Among the strings are control characters and a UTF-8 sequence cut short, among the numbers the
  // largest 64-bit one, a negative zero and an infinity, which the library dumps as null.
  const Json kScalars[] = {"",
                           "plain text",
                           "a \"quote\" and a \\",
                           "tab\tand line\n",
                           "\x7f\x01",
                           "é and 漢",
                           "cut \xC3",
                           -7,
                           uint64_t{18446744073709551615u},
                           5.0,
                           5e-7,
                           0.1 + 0.2,
                           -0.0,
                           1e300,
                           std::numeric_limits<double>::infinity(),
                           true,
                           false,
                           nullptr};
  JsonWriter writer;
  Json expected = Json::object();
  writer.BeginObject();
  for (const Json& scalar : kScalars) {
    // Names that need escaping too.
    const std::string name = scalar.dump(-1, ' ', false, Json::error_handler_t::replace) +
                             std::to_string(&scalar - kScalars);
    // An empty object follows every scalar, so that commas are tested after each kind of value and
    // around an object with no members. The index at the end of the name keeps the names distinct.
    writer.Key(name).BeginArray().Value(scalar).BeginObject().EndObject().EndArray();
    expected[name] = Json::array({scalar, Json::object()});
  }
  writer.Key("doubles").BeginArray().Double(-2.0000000000000004).Double(6).EndArray();
  expected["doubles"] = {-2.0000000000000004, 6.0};
  writer.EndObject();
  // The replacing error handler is needed for the string that is cut short: by default the library
  // throws on bytes that are not UTF-8. As texts are compared, the members have to come in the
  // same order on both sides.
  EXPECT_EQ(writer.text(), expected.dump(-1, ' ', false, Json::error_handler_t::replace));
}

TEST(GeometryJson, KeepsEachKindWithEveryPointInOrder) {
  // Values whose digits are easily lost: the second needs all 17, and 5e-7 is written with an
  // exponent.
  const Point a = {-1.5, 2.0000000000000004}, b = {3, -4}, c = {5e-7, 6};

  EXPECT_EQ(GeometryJson(*Import(Record(ShapeRecordType::kPoint, a))),
            R"({"type":"Point","coordinates":[-1.5,2.0000000000000004]})");
  EXPECT_EQ(
      GeometryJson(*Import(Record(ShapeRecordType::kMultipoint, EnvelopeBounds{}, 3, c, a, c))),
      R"({"type":"MultiPoint","coordinates":[[5e-07,6.0],[-1.5,2.0000000000000004],)"
      R"([5e-07,6.0]]})");
  EXPECT_EQ(GeometryJson(*Rings(ShapeRecordType::kPolyline, {{a, b}, {b, c, a}})),
            R"({"type":"MultiLineString","coordinates":[[[-1.5,2.0000000000000004],[3.0,-4.0]],)"
            R"([[3.0,-4.0],[5e-07,6.0],[-1.5,2.0000000000000004]]]})");
  // A geometry into which nothing was imported has no type to write, and gives null.
  EXPECT_EQ(GeometryJson(*MakeCom<host::Geometry>()), "null");
}

// Works on its own copy. A closed ring stays closed and keeps its first point: 0,0 0,4 4,4 4,0 0,0
// becomes 0,0 4,0 4,4 0,4 0,0.
Ring Reversed(Ring ring) {
  std::reverse(ring.begin(), ring.end());
  return ring;
}

// Each polygon's rings are written as RFC 7946 winds them: its exterior counter-clockwise and its
// holes clockwise, whichever way they are stored.
TEST(GeometryJson, StartsAPolygonAtEachRingThatWindsAsTheFirst) {
  const Ring clockwise = {{0, 0}, {0, 4}, {4, 4}, {4, 0}, {0, 0}};
  const Ring hole = {{1, 1}, {2, 1}, {2, 2}, {1, 2}, {1, 1}};  // counter-clockwise
  const Ring apart = {{6, 6}, {6, 7}, {7, 7}, {7, 6}, {6, 6}};
  // Its last point is not its first. It counts as a hole all the same, and is written with its
  // three points, not closed.
  const Ring open_hole = {{1, 1}, {2, 1}, {2, 2}};
  // It goes out and back along one line, so its area is zero and it winds neither way. It stays
  // with the polygon before it.
  const Ring flat = {{0, 0}, {5, 5}, {0, 0}};
  // A ring of a millimetre, far from the origin.
  const Ring tiny_hole = {{4e6, 4e6}, {4e6 + 1e-3, 4e6}, {4e6 + 1e-3, 4e6 + 1e-3}, {4e6, 4e6}};

  // The rings as stored, and the polygons that they make.
  const std::pair<std::vector<Ring>, std::vector<std::vector<Ring>>> kCases[] = {
      {{clockwise}, {{Reversed(clockwise)}}},
      {{clockwise, hole, apart}, {{Reversed(clockwise), Reversed(hole)}, {Reversed(apart)}}},
      {{clockwise, hole, open_hole, apart, hole},
       {{Reversed(clockwise), Reversed(hole), Reversed(open_hole)},
        {Reversed(apart), Reversed(hole)}}},
      // Whichever way the first ring winds, it is an outer ring.
      {{hole, clockwise, hole}, {{hole, clockwise}, {hole}}},
      // A ring without an area stays as it is.
      {{clockwise, flat, apart}, {{Reversed(clockwise), flat}, {Reversed(apart)}}},
      {{clockwise, tiny_hole, apart},
       {{Reversed(clockwise), Reversed(tiny_hole)}, {Reversed(apart)}}},
  };
  // The tiny hole has an area of 5e-7, while the products of its coordinates are about 1.6e13,
  // where neighbouring doubles are some 0.002 apart. An area summed from such products would be
  // lost in rounding, and with it the direction, so this case needs a more careful sum.
  for (const auto& [rings, polygons] : kCases) {
    Json expected = Json::array();
    for (const auto& polygon : polygons) {
      expected.push_back(Json::array());
      for (const Ring& ring : polygon) expected.back().push_back(Coordinates(ring));
    }
    // Parsed before it is compared, so that only the grouping, the order and the values count
    // here.
    const Json geometry = Json::parse(GeometryJson(*Rings(ShapeRecordType::kPolygon, rings)));
    EXPECT_EQ(geometry["type"], "MultiPolygon");
    EXPECT_EQ(geometry["coordinates"], expected) << geometry.dump();
  }
}

TEST(ShapeSummary, CountsPartsAndPoints) {
  const Point a = {3, -4.5};
  EXPECT_EQ(ShapeSummary(*Import(Record(ShapeRecordType::kPoint, a))), "point (3, -4.5)");
  // Points are counted over all parts, 2 + 3 here, and a repeated point counts each time.
  EXPECT_EQ(ShapeSummary(*Rings(ShapeRecordType::kPolyline, {{a, a}, {a, a, a}})),
            "polyline, 2 parts, 5 points");
  EXPECT_EQ(ShapeSummary(*Rings(ShapeRecordType::kPolygon, {{a, a, a, a}})),
            "polygon, 1 ring, 4 points");
  EXPECT_EQ(ShapeSummary(*MakeCom<host::Geometry>()), "");
}

TEST(TextTable, SizesColumnsByTheHeadingsAndTheRowsHeldBack) {
  std::ostringstream out;
  // Élan has five bytes but takes four columns, so it must not widen the first column. The numbers
  // align right to the width of -120, and a row whose last cell is empty ends without trailing
  // spaces.
  TextTable table(out, {{"NAME"}, {"N", TextTable::kRight}, {"NOTE"}}, "  ");
  table.Add({"Ash", "7", "x"});
  table.Add({"Élan", "-120", ""});
  table.Add({"", "3", "last"});
  table.Finish();
  EXPECT_EQ(out.str(),
            "  NAME     N  NOTE\n"
            "  Ash      7  x\n"
            "  Élan  -120\n"
            "           3  last\n");

  std::ostringstream stream;
  TextTable streaming(stream, {{"A"}, {"B"}});
  for (size_t i = 0; i < TextTable::kRowsHeldBack; ++i) streaming.Add({"a", "b"});
  // Rows appear before Finish once this many have been added: the twelve characters are the
  // heading, the first row and the start of the second.
  EXPECT_EQ(stream.str().substr(0, 12), "A  B\na  b\na ");
  // The widths are settled by now, so a wider cell pushes only the rest of its own row.
  streaming.Add({"wider", "b"});
  streaming.Finish();
  EXPECT_THAT(stream.str(), testing::EndsWith("a  b\nwider  b\n"));
}

TEST(Failures, SpellPathsAsPeopleTypeThem) {
  const std::u16string_view folder = u"Z:\\tmp\\my maps";
  // The folder has a space in its name, and is recognised in a message because it is passed in. A
  // drive letter that follows other letters starts no path, and a backslash before the full stop
  // of a sentence is dropped: Z:\feed\. becomes /feed. with the stop kept.
  const std::pair<std::u16string_view, std::u16string_view> kCases[] = {
      {u"Failed to open jvx file (Z:\\tmp\\my maps\\a.jvx).",
       u"Failed to open jvx file (/tmp/my maps/a.jvx)."},
      {u"See Z:/tmp/x.idx\\b.ids, then \"Z:\\y\".", u"See /tmp/x.idx/b.ids, then \"/y\"."},
      {u"ABZ:\\tmp is not a path", u"ABZ:\\tmp is not a path"},
      {u"No path here.", u"No path here."},
      {u"Not found (Z:\\tmp\\my maps\\  x.jvx) (0x1)", u"Not found (/tmp/my maps/  x.jvx) (0x1)"},
      {u"No folder Z:\\feed\\. Look", u"No folder /feed. Look"},
  };
  for (const auto& [text, posix] : kCases) EXPECT_EQ(WithPosixPaths(text, folder), posix);

  // The line shows the bytes of the subject and of the paths in the message as the list shows a
  // name, and breaks at no control character.
  const ComError error(E_INVALIDARG,
                       u"Bad box\r\nat Z:\\tmp\\my maps\\b\xDCFF\xF05C.jvx, \x1B[2Jnear \\");
  // The error's code follows the message in brackets, here that of E_INVALIDARG. The exception
  // below carries no code, so its line ends with the message.
  EXPECT_EQ(FailureLine("cannot read", "/tmp/my maps/b\xFF\\\n", error, folder),
            "cannot read /tmp/my maps/b\\xFF\\x5C\\x0A: Bad box\\x0D\\x0Aat /tmp/my "
            "maps/b\\xFF\\x5C.jvx, \\x1B[2Jnear \\x5C (0x80070057)");
  EXPECT_EQ(FailureLine("cannot load", "lib\a.so", std::runtime_error("no \x1B[2J\xFF"), folder),
            "cannot load lib\\x07.so: no \\x1B[2J\\xFF");
}

// Bytes that are no UTF-8, backslashes and control characters as escapes that the shell's $'...'
// types back; every other character as it is.
TEST(EscapedText, ShowsWhatIsNoPrintableUtf8AsTheShellTypesItBack) {
  // The bytes C2 9B are valid UTF-8, but for a control character, so both are escaped. The text
  // with a zero byte needs its length given, as a view of a plain literal would stop before that
  // byte. After a sequence cut short, the x that follows is kept.
  const std::pair<std::string_view, std::string_view> kBytes[] = {
      {"Élan 日本 \xF0\x9F\x97\xBA", "Élan 日本 \xF0\x9F\x97\xBA"},
      {"a\\b", "a\\x5Cb"},
      {"new\nline\ttab\x7F", "new\\x0Aline\\x09tab\\x7F"},
      {"csi \xC2\x9B", "csi \\xC2\\x9B"},
      {std::string_view("nul \0", 5), "nul \\x00"},
      // A lone byte, a sequence cut short, an overlong form and an encoded surrogate.
      {"\xFF", "\\xFF"},
      {"\xE6\x97x", "\\xE6\\x97x"},
      {"\xC0\xAF", "\\xC0\\xAF"},
      {"\xED\xA0\x80", "\\xED\\xA0\\x80"},
  };
  for (const auto& [bytes, shown] : kBytes) EXPECT_EQ(EscapedText(bytes), shown);
  // The host's spelling of a name's bytes: a lone surrogate for a byte that is no UTF-8, U+F05C for
  // a backslash.
  EXPECT_EQ(EscapedText(std::u16string_view(u"x\xDCFF\xDC80\xF05Cé\x1B")),
            "x\\xFF\\x80\\x5Cé\\x1B");
}

}  // namespace
}  // namespace jvxhost
