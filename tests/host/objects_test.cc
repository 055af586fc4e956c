/*
 * Drives the host's objects mostly through their COM interfaces: shape import, cloning of nested
 * collections, spatial references and the network cache setting. Create() registers the classes
 * and activates one by its class id, and Record() lays out the bytes that a shape import reads.
 * The network test changes the registry, which outlives a single object, so it clears the registry
 * before and after.
 */
#include <gmock/gmock.h>

#include "host/core/machine_registry.h"
#include "host/objects/classes.h"
#include "host/objects/data_source.h"
#include "host/objects/network_settings.h"
#include "kit/temp_folder.h"

namespace host {
namespace {

using ::testing::ElementsAre;

// Registers the classes on each call, so that a test needs no set-up of its own. A failed
// activation throws and never returns a null pointer.
template <typename Interface>
ComPtr<Interface> Create(const GUID& clsid) {
  RegisterHostClasses();
  ComPtr<Interface> object;
  ThrowIfFailed(CoCreateInstance(clsid, nullptr, CLSCTX_ALL, Interface::kIid, object.PutVoid()));
  return object;
}

// Joins the bytes of the arguments as they lie in memory. The type of a literal therefore matters:
// `0` adds four bytes and `0.0` adds eight.
std::vector<uint8_t> Record(const auto&... numbers) {
  std::vector<uint8_t> bytes;
  (bytes.insert(bytes.end(), reinterpret_cast<const uint8_t*>(&numbers),
                reinterpret_cast<const uint8_t*>(&numbers + 1)),
   ...);
  return bytes;
}

TEST(Geometry, ImportsEachKindOfRecordAndRefusesMalformedOnes) {
  const auto shape = MakeCom<Geometry>();
  // `missing` lowers only the size that is announced; the buffer behind it stays whole.
  const auto import = [&](const std::vector<uint8_t>& record, size_t missing = 0) {
    return shape->ImportShapeRecord(kImportShapeAsStored,
                                    static_cast<int32_t>(record.size() - missing), record.data());
  };
  const EnvelopeBounds box = {1, 2, 5, 6};
  const Point a = {1, 2}, b = {3, 4}, c = {5, 6};

  ASSERT_EQ(import(Record(1, b, 0.0)), S_OK);
  EXPECT_THAT(shape->part(0), ElementsAre(b));
  ASSERT_EQ(import(Record(8, box, 2, a, c)), S_OK);
  EXPECT_EQ(shape->type(), GeometryType::kMultipoint);
  EXPECT_THAT(shape->part(0), ElementsAre(a, c));

  // Two parts and three points, with the parts starting at points 0 and 2: the first part gets `a`
  // and `b`, the second gets `c`.
  const auto polygon = Record(5, box, 2, 3, 0, 2, a, b, c);
  ASSERT_EQ(import(polygon), S_OK);
  EXPECT_EQ(shape->type(), GeometryType::kPolygon);
  EXPECT_EQ(shape->bounds(), box);
  EXPECT_THAT(shape->part(0), ElementsAre(a, b));
  EXPECT_THAT(shape->part(1), ElementsAre(c));
  // A smaller shape after a larger one shows none of the larger one's points.
  ASSERT_EQ(import(Record(8, box, 1, b)), S_OK);
  EXPECT_EQ(shape->part_count(), 1u);
  EXPECT_THAT(shape->points(), ElementsAre(b));

  // Goes on until the announced size is 0. The first refusal must also drop the point that the
  // import above left in the shape.
  for (size_t missing = 1; missing <= polygon.size(); ++missing) {
    EXPECT_EQ(import(polygon, missing), E_INVALIDARG);
    EXPECT_TRUE(shape->empty());
  }
  // The second part starts at point 2, but the record has only one point.
  EXPECT_EQ(import(Record(3, box, 2, 1, 0, 2, a)), E_INVALIDARG);
  EXPECT_EQ(import(Record(7, a)), E_INVALIDARG);
}

TEST(Indexes, ACloneIsUntouchedByLaterChanges) {
  const auto field = Create<IFieldEdit>(kFieldClass);
  const auto fields = Create<IFieldsEdit>(kFieldsClass);
  const auto index = Create<IIndexEdit>(kIndexClass);
  const auto indexes = Create<IIndexesEdit>(kIndexesClass);
  field->SetName(u"Shape");
  fields->AddField(field.get());
  index->SetFields(fields.get());
  indexes->AddIndex(index.get());

  const auto clone = Ask(indexes.As<IClone>(), &IClone::Clone);
  EXPECT_TRUE(Ask(clone, &IClone::IsEqual, indexes.As<IClone>().get()));
  // The change is made through the original field. That `indexes` then differs from the clone
  // shows that the collections hold this very object, while the clone has one of its own.
  field->SetName(u"Other");
  EXPECT_FALSE(Ask(clone, &IClone::IsEqual, indexes.As<IClone>().get()));

  const auto cloned = Ask(Ask(clone.As<IIndexes>(), &IIndexes::GetIndex, 0), &IIndex::GetFields);
  // The clone still has the old name, and the search ignores case.
  EXPECT_EQ(Ask(cloned, &IFields::FindField, u"SHAPE"), 0);
  // The collection has one field, at index 0, so index 1 is out of range.
  EXPECT_EQ(fields->SetField(1, field.get()), E_INVALIDARG);
}

TEST(SpatialReference, ComesFromAProjectionFileOrACode) {
  const kit::TempFolder folder;
  const auto reader = Create<ISpatialReferenceReader>(kSpatialReferenceEnvironmentClass);
  const auto read = [&](std::string_view text) {
    return Ask(reader, &ISpatialReferenceReader::CreateFromFile,
               folder.Write("a.prj", text).c_str());
  };

  // The byte order mark in front and the line break behind must not disturb the parser. The code
  // 4326 follows from the name, since the text holds no number for it.
  const auto geographic = read("\xEF\xBB\xBFGEOGCS[\"GCS_WGS_1984\",DATUM[]]\r\n");
  EXPECT_EQ(Ask(geographic, &ISpatialReference::GetCode), 4326);
  EXPECT_TRUE(geographic.TryAs<IGeographicReference>());

  // The name is that of the outer system, and the geographic system nested in it does not make the
  // result geographic.
  const auto projected = read("PROJCS[\"Town grid\",GEOGCS[\"GCS_WGS_1984\"]]");
  EXPECT_EQ(Ask(projected, &ISpatialReference::GetName), u"Town grid");
  EXPECT_FALSE(projected.TryAs<IGeographicReference>());

  // Nothing at all, a bracket without content, a quote that is never closed, and a keyword that
  // names no coordinate system.
  for (const char* bad : {"", "GEOGCS[", "GEOGCS[\"open", "NOTES[\"a\"]"}) {
    EXPECT_THROW(read(bad), ComError) << bad;
  }
  const auto catalog = reader.As<ISpatialReferenceCatalog>();
  EXPECT_NO_THROW(Ask(catalog, &ISpatialReferenceCatalog::CreateFromCode, 4269));
  EXPECT_THROW(Ask(catalog, &ISpatialReferenceCatalog::CreateFromCode, 1), ComError);
}

// As the library reads the setting when a network opens.
std::optional<uint32_t> CacheSizeSetting() {
  // Reads the registry directly, so that the test does not rely on the code it checks. A missing
  // key and a missing value both give no setting.
  const std::optional<RegistryKey> key =
      WEXO_HKLM::XMLRegOpenKeyExW(u"SOFTWARE\\WEXO\\JVX\\Network");
  const std::optional<RegistryValue> value = key ? key->QueryValue(u"CacheSize") : std::nullopt;
  return value ? value->AsDword() : std::nullopt;
}

TEST(NetworkSettings, SetsTheCacheSizeThatTheLibraryReadsAndRemovesIt) {
  ClearRegistry();
  // Removing a setting that does not exist must do no harm.
  SetNetworkCacheSize(std::nullopt);
  EXPECT_EQ(CacheSizeSetting(), std::nullopt);
  // The last size is the largest that 32 bits hold; it would show a detour through a signed or
  // narrower number.
  for (const uint32_t size : {1u, 199800u, 0xFFFFFFFFu}) {
    SetNetworkCacheSize(size);
    EXPECT_EQ(CacheSizeSetting(), size);
  }
  SetNetworkCacheSize(std::nullopt);
  EXPECT_EQ(CacheSizeSetting(), std::nullopt);
  ClearRegistry();
}

}  // namespace
}  // namespace host
