// The sample tables come from a writer that shares nothing with the library or the kit.

#include <gmock/gmock.h>

#include <cstdio>
#include <optional>
#include <random>
#include <tuple>
#include <vector>

#include "base/exception.h"
#include "base/text/conversion.h"
#include "kit/sample_tables.h"
#include "kit/temp_folder.h"
#include "storage/codec/limits.h"
#include "storage/header_info.h"
#include "storage/table/table_rows.h"
#include "values/geometry/shape.h"
#include "values/record.h"

namespace jvx {
namespace {

// What the host passes.
constexpr double kUnitFactor = 1.1e6;

// Kinds without a case of their own are reported as geometry.
std::string HostTypeOf(FieldKind kind) {
  switch (kind) {
    case FieldKind::kInt32:
      return "integer";
    case FieldKind::kFixedPt:
      return "double";
    case FieldKind::kString:
      return "string";
    case FieldKind::kDate:
      return "date";
    default:
      return "geometry";
  }
}

// Integers and reals both become doubles, and a date becomes text at midnight, such as
// 1989-06-01T00:00:00. A null depends on the field's type: an empty text for a string field, an
// empty value otherwise.
kit::SeenValue AsSeen(const kit::Value& value, const std::string& type) {
  if (const auto* integer = value.As<int64_t>()) return static_cast<double>(*integer);
  if (const auto* real = value.As<double>()) return *real;
  if (const auto* text = value.As<std::string>()) return *text;
  if (const auto* date = value.As<kit::Date>()) {
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT00:00:00", date->year, date->month, date->day);
    return text;
  }
  return type == "string" ? kit::SeenValue("") : kit::SeenValue();
}

std::optional<kit::SeenShape> AsSeen(const kit::Shape* shape, const ShapeFieldInfo& field) {
  if (!shape || shape->parts.empty()) return std::nullopt;
  kit::SeenShape seen;
  for (const auto& part : shape->parts) {
    // The parts of a multipoint are gathered into one list of points, while other shapes keep one
    // list per part.
    if (seen.empty() || field.shape_type != ShapeType::kMultipoint) seen.emplace_back();
    for (const kit::Point point : part) {
      const PointF64 real = field.coordinates.ToReal(point.x, point.y);
      seen.back().push_back({real.x, real.y});
    }
  }
  return seen;
}

kit::SeenTable SeeAsHost(const std::string& name) {
  const auto database =
      CreateStorageFactory(nullptr)->OpenDatabase(kit::WindowsPath(kit::SampleTablePath(name)));
  // Both settings are made on the database before the table is opened from it.
  database->SetUnitFactor(kUnitFactor);
  database->SetOidFieldName(u"ObjectID");
  const auto table = database->OpenLLDatabase();
  const std::vector<kit::Row> rows = ReadRows(*table);
  const uint32_t oid_field = table->GetOidField().value();

  kit::SeenTable seen = {.fields = {{"ObjectID", "oid"}}, .shape_type = {}, .rows = {}};
  for (const kit::Row& row : rows) {
    seen.rows.push_back({.oid = static_cast<uint32_t>(*row[oid_field].As<int64_t>())});
  }
  // Stops at the id field, which already stands first in seen as ObjectID and supplied the row ids
  // above.
  for (uint32_t field = 0; field < oid_field; ++field) {
    const CDFieldType& type = *table->GetHeader().GetFieldType(field);
    const auto shape = DescribeShapeField(type);
    // The first shape field becomes the table's geometry, and later ones are left out altogether.
    if (shape && !seen.shape_type.empty()) continue;
    std::u16string_view stored_name = table->GetHeader().GetFieldName(field);
    if (shape && stored_name == u"SHAPE") stored_name = u"Shape";
    // The names refer into seen.fields, whose next growth may move its elements, so they hold for
    // this pass of the loop alone.
    const auto& [field_name, type_name] =
        seen.fields.emplace_back(kit::SeenField{ToUtf8(stored_name), HostTypeOf(type.GetKind())});
    if (shape) {
      // Indexed by the numeric value of the shape type, so the order here has to match the enum.
      constexpr const char* kNames[] = {"point", "polyline", "polygon", "multipoint"};
      seen.shape_type = kNames[static_cast<size_t>(shape->shape_type.value())];
    }
    for (size_t i = 0; i < rows.size(); ++i) {
      if (shape) {
        seen.rows[i].shape = AsSeen(rows[i][field].As<kit::Shape>(), *shape);
      } else {
        seen.rows[i].values[field_name] = AsSeen(rows[i][field], type_name);
      }
    }
  }
  return seen;
}

TEST(SampleTables, ReadAsExpected) {
  const std::vector<std::string> names = kit::SampleTableNames();
  // Without this an empty sample list would pass, as the loop would check nothing.
  ASSERT_FALSE(names.empty());
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    // An exception is recorded as a failure of this sample, and the loop goes on to the next one.
    EXPECT_NO_THROW(
        EXPECT_EQ(kit::FirstDifference(kit::ExpectedSampleTable(name), SeeAsHost(name)), ""));
  }
}

// Reads a few records of every block, for a damaged count can be huge and yet valid.
void ReadEnds(CSMLLDatabaseI& table) {
  const auto blocks = table.CreateBlockSet(1);
  for (uint32_t block = 0; block < table.GetIdRange().block_count; ++block) {
    for (uint32_t field = 0; field < table.GetFieldCount(); ++field) {
      // The record set holds a single field, so its value is at index 0 below, whatever the
      // field's number in the table.
      const auto records = blocks->GetBlock(block)->OpenRecordSet({&field, 1});
      // The break below leaves the remaining fields of the block unread as well. Counts above the
      // limit are not skipped, so the reader has to deal with them itself.
      const uint32_t count = records->GetRecordCount();
      // Such a block is within the limits, and only slow to fill.
      if (count > 100'000 && count <= kMaxDecodedBytes / sizeof(uint32_t)) break;
      // For an empty block count - 1 wraps to 4294967295, and the check below skips all four
      // positions. Small blocks repeat some: with one record, position 0 is read three times.
      for (const uint32_t position : {0U, 1U, count / 2, count - 1}) {
        if (position >= count) continue;
        if (const auto value = records->GetRecord(position)->GetValue(0)) ToKitValue(*value);
      }
    }
  }
}

class DamagedSamples : public testing::Test {
 protected:
  DamagedSamples() { folder_.Write("damaged.jvi", ""); }

  Counted<CSMLLDatabaseI> Open(std::string_view bytes) {
    return OpenPlainTable(folder_.Write("damaged.jvx", bytes), u"ObjectID");
  }

  kit::TempFolder folder_;
  // The fixed seed makes the cuts and damage repeat from run to run. As each test gets its own
  // fixture, the sequence does not depend on which tests ran before.
  std::mt19937 random_{2024};
};

// Where the shapes of each shape field lie, as the header gives it.
using ShapePlaces = std::vector<
    std::tuple<std::optional<Extent32>, std::optional<PointF64>, std::optional<double>>>;

ShapePlaces PlacesOf(const CSMLLDatabaseI& table) {
  ShapePlaces places;
  const CCfHeaderI& header = table.GetHeader();
  for (uint32_t field = 0; field < header.GetFieldCount(); ++field) {
    if (header.IsShapeField(field)) {
      places.emplace_back(header.GetShapeExtent(field), header.GetShapeOrigin(field),
                          header.GetShapeScale(field));
    }
  }
  return places;
}

TEST_F(DamagedSamples, GiveTheirWholeHeaderAndRowsOrAnEngineErrorWhenCutAtAnyLength) {
  for (const std::string name : {"f1_point_chain", "f1_polyline", "f1_polygon", "f2_point_chain",
                                 "f2_polyline", "f2_two_shape_fields"}) {
    const std::string bytes = kit::ReadFile(kit::SampleTablePath(name));
    const auto intact = Open(bytes);
    // The places and rows have to be taken now, because Open writes to the same file for each cut
    // below.
    const ShapePlaces places = PlacesOf(*intact);
    ASSERT_FALSE(places.empty()) << name;
    const std::vector<kit::Row> rows = ReadRows(*intact);
    // Tries every length from an empty file to one byte short. A cut may go unnoticed only if
    // header places and rows are both complete; otherwise a CException is the accepted outcome,
    // and another type of exception fails the test.
    for (size_t size = 0; size < bytes.size(); ++size) {
      try {
        const auto table = Open(bytes.substr(0, size));
        ASSERT_TRUE(PlacesOf(*table) == places) << name << " cut at " << size;
        ASSERT_TRUE(ReadRows(*table) == rows) << name << " cut at " << size;
      } catch (const CException&) {
      }
    }
  }
}

TEST_F(DamagedSamples, GiveAllTheirRowsOrAnEngineErrorWhenCut) {
  for (const std::string& name : kit::SampleTableNames()) {
    const std::string bytes = kit::ReadFile(kit::SampleTablePath(name));
    const std::vector<kit::Row> rows = ReadRows(*Open(bytes));
    for (int round = 0; round < 8; ++round) {
      // The remainder is below the full size, so at least one byte is lost.
      const size_t size = random_() % bytes.size();
      try {
        EXPECT_TRUE(ReadRows(*Open(bytes.substr(0, size))) == rows) << name << " " << size;
      } catch (const CException&) {
      }
    }
  }
}

TEST_F(DamagedSamples, GiveValuesOrEngineErrorsWhenCorrupted) {
  const size_t live_objects = LiveEngineObjects();
  for (const std::string& name : kit::SampleTableNames()) {
    const std::string bytes = kit::ReadFile(kit::SampleTablePath(name));
    for (int round = 0; round < 20; ++round) {
      std::string damaged = bytes;
      for (int hits = 0; hits <= round % 4; ++hits) {
        // Rounds damage one to four places, which may coincide. Even rounds write 0xFF to one or
        // three of them, which makes counts and offsets large, and odd rounds write random bytes
        // to two or four.
        damaged[random_() % damaged.size()] = static_cast<char>(round % 2 ? random_() : 0xFF);
      }
      try {
        // The values are not compared, since damaged bytes can still be valid; reading just has to
        // end normally or with a CException.
        ReadEnds(*Open(damaged));
      } catch (const CException&) {
      }
    }
  }
  // Objects built before an error was thrown must have been released too, so the count is back
  // where it started.
  EXPECT_EQ(LiveEngineObjects(), live_objects);
}

}  // namespace
}  // namespace jvx
