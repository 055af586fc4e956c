// Table datasets, read through the host as it reads them.

#include <gmock/gmock.h>

#include <cstdio>

#include "base/ole_date.h"
#include "base/text/conversion.h"
#include "com/module_state.h"
#include "com/result_of.h"
#include "host/api/errors.h"
#include "host/objects/classes.h"
#include "host/objects/data_source.h"
#include "kit/sample_tables.h"
#include "kit/samples.h"
#include "kit/table/table.h"
#include "kit/temp_folder.h"
#include "platform/com/error_info.h"
#include "plugin/dataset/dataset_helper.h"

namespace jvx {
namespace {

using ::testing::ElementsAre;
using enum kit::FieldType;
using Dataset = IPlugInDatasetHelper;

std::string TypeName(HostFieldType type) {
  switch (type) {
    case HostFieldType::kObjectId:
      return "oid";
    case HostFieldType::kInteger:
      return "integer";
    case HostFieldType::kDouble:
      return "double";
    case HostFieldType::kString:
      return "string";
    case HostFieldType::kDate:
      return "date";
    default:
      return "geometry";
  }
}

std::string ShapeTypeName(GeometryType type) {
  constexpr const char* kNames[] = {"", "point", "multipoint", "polyline", "polygon"};
  return kNames[static_cast<int>(type)];
}

kit::SeenValue Seen(const VARIANT& value) {
  switch (value.vt) {
    case VT_I4:
      return static_cast<double>(value.lVal);
    case VT_R8:
      return value.dblVal;
    case VT_BSTR:
      return ToUtf8(value.bstrVal);
    case VT_DATE: {
      const DateParts parts = OleDateToParts(value.date).value();
      char text[32];
      std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d", parts.year, parts.month,
                    parts.day, parts.hour, parts.minute, parts.second);
      return std::string(text);
    }
    default:
      return {};
  }
}

std::optional<kit::SeenShape> Seen(const host::Geometry& shape) {
  if (shape.empty()) return std::nullopt;
  kit::SeenShape parts;
  for (size_t part = 0; part < shape.part_count(); ++part) {
    parts.emplace_back();
    for (const host::Point point : shape.part(part)) parts.back().push_back({point.x, point.y});
  }
  return parts;
}

kit::SeenTable SeeAsHost(host::Table& table) {
  kit::SeenTable seen;
  for (const host::FieldInfo& field : table.fields()) {
    seen.fields.push_back({ToUtf8(field.name), TypeName(field.type)});
  }
  seen.shape_type = ShapeTypeName(Ask(&table, &IFeatureClass::GetGeometryType));
  for (host::Cursor cursor(table); cursor.Next();) {
    kit::SeenRow& row = seen.rows.emplace_back(kit::SeenRow{.oid = cursor.object_id()});
    for (const host::FieldInfo& field : cursor.fields()) {
      if (field.type == HostFieldType::kObjectId || field.type == HostFieldType::kGeometry) {
        continue;
      }
      row.values[ToUtf8(field.name)] = Seen(cursor.value(field));
    }
    row.shape = Seen(cursor.shape());
  }
  return seen;
}

class DatasetTest : public ::testing::Test {
 protected:
  DatasetTest() {
    host::RegisterHostClasses();
    factory_ = MakeCom<JVXWorkspaceFactory>(DatasetMakers{.table = OpenTableDataset});
  }
  ~DatasetTest() override {
    factory_ = nullptr;
    EXPECT_EQ(LiveObjectCount(), 0);
  }

  ComPtr<host::Workspace> Open(const std::filesystem::path& folder,
                               std::optional<int32_t> code = std::nullopt) {
    return host::OpenWorkspace(factory_.As<IWorkspaceFactory>(), folder.string(), code);
  }

  ComPtr<JVXWorkspaceFactory> factory_;
};

TEST_F(DatasetTest, ShowsEverySampleAsItsWriterMeantIt) {
  const auto workspace = Open(kit::SamplesFolder() / "tables");
  for (const std::string& name : kit::SampleTableNames()) {
    SCOPED_TRACE(name);
    const auto table = workspace->OpenClass(FromUtf8(name + ".jvx"));
    EXPECT_EQ(kit::FirstDifference(kit::ExpectedSampleTable(name), SeeAsHost(*table)), "");
  }
}

}  // namespace
}  // namespace jvx
