/*
 * Turns a network description, XML or INI profile, into one table per level, along with the
 * coordinate unit, the distance calculator and, for XML, road groups and time zones. Both public
 * openers go through Remembered, which runs a reader just for a path that its memo lacks. A reader
 * first settles the level count, unit and calculator, because the level tables depend on them, and
 * then walks the levels upwards. Level 0 is the caller's `streets`; the higher ones are opened
 * from their own files. Failures leave as exceptions, so a half-read network is not remembered.
 */
#include "network/tables/network_tables.h"

#include <utility>
#include <vector>

#include "base/exception.h"
#include "base/file/path.h"
#include "base/text/number_text.h"
#include "network/description/network_description.h"
#include "network/description/profile_section.h"
#include "network/tables/source_tables.h"
#include "network/time/zone_table.h"
#include "projection/dataset_system.h"
#include "projection/distance.h"
#include "projection/text/prj_file.h"
#include "projection/text/wkt_record.h"
#include "query/table_factory.h"
#include "tables/engine/open.h"
#include "tables/level_table.h"

namespace jvx {
namespace {

// The engine keeps a cache of its own above these tables.
constexpr uint32_t kCachedBlocks = 1;

// What the formulas of a higher level call its table.
constexpr std::u16string_view kUpperTableName = u"net";

// `read` runs before emplace adds the entry, so when it throws the memo is unchanged and a later
// call tries again. The caller gets a copy of the record, whose counted members still point to the
// shared objects.
template <typename Read>
NetworkTables Remembered(NetworkDescriptionMemo::Entries& memo, std::u16string_view path,
                         Read read) {
  auto entry = memo.find(path);
  if (entry == memo.end()) entry = memo.emplace(path, read()).first;
  return entry->second;
}

// Takes 64 bits so that the range is checked before the value is narrowed: 4294967297 is refused
// here, while a cast made first would turn it into 1.
uint32_t CheckLevelCount(int64_t count) {
  ThrowNotSupportedIfFalse(count >= 1 && count <= kMaxNetworkLevels);
  return static_cast<uint32_t>(count);
}

Counted<CCommonDBNamedCollI> OpenSourceTables(QCommonDB::CTablesCollFactory& factory,
                                              const CNetworkDataDescriptor& description) {
  std::vector<QCommonDB::NamedTablePath> tables;
  for (const auto& [id, href] : description.GetTables()) tables.push_back({id, href});
  return factory.OpenNamedTables(tables);
}

// The projection is required: without a file beside the table this throws kNotFound instead of
// assuming a coordinate system.
SWktRecord ReadProjectionBeside(std::u16string_view table_path) {
  const std::optional<std::u16string> path = FindPrjFilePath(table_path);
  if (!path) ThrowIMException(ErrorCode::kNotFound);
  return ParseWktText(ReadPrjFileText(*path));
}

// Stored coordinates count sixteen-thousandths of a mile, of which a degree has 1,100,000.
double StorageUnitFactor(SUnitInfo unit) {
  // An angular factor is in radians and a linear one in meters. For degrees, 57.29578 * 0.0174533
  // * 1100000 gives 1100000 units; for meters, 0.00062137 * 1 * 16000 gives about 9.94.
  constexpr double kDegreesPerRadian = 57.29577951308232;
  constexpr double kMilesPerMeter = 0.0006213699494949485;
  constexpr double kUnitsPerDegree = 1100000;
  constexpr double kUnitsPerMile = 16000;
  if (unit.kind == UnitKind::kAngular) return kDegreesPerRadian * unit.factor * kUnitsPerDegree;
  ThrowNotSupportedIfFalse(unit.kind == UnitKind::kLinear);
  return kMilesPerMeter * unit.factor * kUnitsPerMile;
}

// Swaps the extension: "C:\town\major.jvx" with u".rdc" gives "C:\town\major.rdc". Both the old
// and the new path must stay below MAX_PATH, since the new extension may be longer than the old
// one.
std::u16string LevelFilePath(std::u16string_view href, std::u16string_view extension) {
  std::u16string path(href.substr(0, href.size() - FindPathExtension(href).size()));
  path += extension;
  ThrowMemoryExceptionIfFalse(href.size() < MAX_PATH && path.size() < MAX_PATH);
  return path;
}

// Both files are named after the href, and the name and unit factor are set before the table is
// opened. The result has no block set; ReadXmlTables adds it.
LevelSource OpenUpperLevel(const CSMFactoryI& storage, uint32_t level, std::u16string_view href,
                           double unit_factor) {
  const Counted<CSMDatabaseAccessI> access = storage.OpenDatabase(LevelFilePath(href, u".rdc"));
  access->SetJviName(LevelFilePath(href, u".jvi"));
  access->SetUnitFactor(unit_factor);
  return {level, std::u16string(kUpperTableName), access->OpenLLDatabase()};
}

NetworkTables ReadXmlTables(const Counted<CNetworkDataDescriptor>& description,
                            const Counted<CSMLLDatabaseI>& streets,
                            const Counted<CSMBlockSetI>& street_blocks) {
  QCommonDB::CTablesCollFactoryEx table_factory;
  // `named` has the working speeds editor in place of the stored speeds table, so formulas
  // evaluated through the chain below see edits to it.
  const Counted<CCommonDBNamedCollI> named = OpenSourceTables(table_factory, *description);

  // The first source supplies both the projection for the whole network and the name of level 0's
  // table.
  const TableDefinition* first_source = description->GetFirstSource();
  ThrowMemoryExceptionIfFalse(first_source != nullptr);
  const SWktRecord projection = ReadProjectionBeside(first_source->href);
  const SUnitInfo unit = projection.GetUnitInfo();
  const double unit_factor = StorageUnitFactor(unit);
  const auto calculator = CreateDistanceCalculatorPRJ(projection, unit);
  ThrowIMExceptionIfFalse(static_cast<bool>(calculator));

  const uint32_t level_count = CheckLevelCount(description->GetLevelCount());
  const Counted<CSMFactoryI> storage = CreateTableFactory();
  // One evaluator chain and one field factory serve all levels, so they are made once, ahead of
  // the loop.
  const auto chain = QFormulaParser::MakeEvaluatorChain(named, calculator);
  const auto field_factory = MakeCounted<CFormulaFieldFactory>(description);
  const auto levels = MakeCounted<CCommonDBCollectionImpl>();
  for (uint32_t level = 0; level < level_count; ++level) {
    LevelSource source =
        level == 0
            ? LevelSource{level, first_source->id, streets, street_blocks}
            : OpenUpperLevel(*storage, level, *description->GetLevelHref(level), unit_factor);
    // Fills the gap for every higher level, and for level 0 when the caller passed no
    // `street_blocks`.
    if (!source.blocks) source.blocks = source.table->CreateBlockSet(kCachedBlocks);
    levels->Append(CreateNetLevelCommonDatabase(std::move(source), *named, chain, field_factory));
  }

  // The factory's editors are read only now, after OpenSourceTables had the chance to set them;
  // before that they would be empty.
  return {.levels = levels,
          .unit = unit,
          .distance_calculator = calculator,
          .default_groups = table_factory.default_speeds(),
          .working_groups = table_factory.working_speeds(),
          .time_zones = CTimeZoneReader::Open(*named)};
}

// A missing key is accepted and gives the unknown system, but a key whose dataset yields no system
// throws. ReadProfileTables then still refuses a system without a unit.
Counted<CProjectionIEx> LoadCoordinateSystem(const DescriptionSection& general) {
  constexpr std::u16string_view kKey = u"ProjectionDesc";
  if (!general.Find(kKey)) return CreateUnknownCS();
  Counted<CProjectionIEx> system = LoadDatasetCoordinateSystem(general.RequirePath(kKey));
  ThrowNotSupportedIfFalse(static_cast<bool>(system));
  return system;
}

DistanceVersion ReadDistanceVersion(const DescriptionSection& general) {
  const std::optional<std::u16string> text = general.Find(u"DistanceVersion");
  return text ? static_cast<DistanceVersion>(TextToInt32(*text)) : DistanceVersion::kPlanar;
}

// Unlike the XML overload, this one derives nothing: the section must state both paths and the
// unit factor, and a missing key throws.
Counted<CSMLLDatabaseI> OpenUpperLevel(const CSMFactoryI& storage,
                                       const DescriptionSection& section) {
  const Counted<CSMDatabaseAccessI> access = storage.OpenDatabase(section.RequirePath(u"JVX"));
  access->SetJviName(section.RequirePath(u"JVI"));
  access->SetUnitFactor(ParseDoubleAnySeparator(section.Require(u"SMUnit")));
  return access->OpenLLDatabase();
}

NetworkTables ReadProfileTables(std::u16string_view path, const Counted<CSMLLDatabaseI>& streets,
                                const CKeyDecoderI* decoder) {
  // The general section is read in full before any higher level is opened, so an unsupported count
  // or a missing FieldsDesc fails early.
  const DescriptionSection general(path, kGeneralSection, decoder);
  const uint32_t level_count = CheckLevelCount(TextToInt32(general.Require(u"LevelsNum")));
  const std::u16string fields_path = general.RequirePath(u"FieldsDesc");
  const Counted<CProjectionIEx> system = LoadCoordinateSystem(general);
  const auto calculator = CreateDistanceCalculator(ReadDistanceVersion(general), system);
  const SUnitInfo unit = GetCSUnitFactor(*system);
  ThrowNotSupportedIfFalse(unit.kind != UnitKind::kNone);

  const Counted<CSMFactoryI> storage = CreateTableFactory();
  const auto levels = MakeCounted<CCommonDBCollectionImpl>();
  for (uint32_t level = 0; level < level_count; ++level) {
    // Level numbers start at 0 here but at 1 in section names, so level 1 reads [Level2]. The same
    // name picks the level's section in the fields file, which level 0 needs too, though it has no
    // section in the description.
    const std::u16string section = LevelSectionName(level);
    const Counted<CSMLLDatabaseI> table =
        level == 0 ? streets : OpenUpperLevel(*storage, {path, section, decoder});
    levels->Append(CreateSMCommonDatabaseWithFields(table, table->CreateBlockSet(kCachedBlocks),
                                                    system, calculator,
                                                    CIniKeyReader(fields_path, section)));
  }
  return {.levels = levels, .unit = unit, .distance_calculator = calculator};
}

}  // namespace

NetworkDatasetKind GetNetworkDatasetKind(std::u16string_view path) {
  const std::u16string_view extension = FindPathExtension(path);
  if (EqualsNoCase(extension, u".rni")) return NetworkDatasetKind::kProfile;
  if (EqualsNoCase(extension, u".rs")) return NetworkDatasetKind::kXml;
  return NetworkDatasetKind::kUnknown;
}

// On a remembered path the other arguments are ignored, `streets` included: the result holds the
// tables of the first successful call.
NetworkTables OpenNetworkTablesXml(NetworkDescriptionMemo& memo, std::u16string_view path,
                                   const Counted<CNetworkDataDescriptor>& description,
                                   const Counted<CSMLLDatabaseI>& streets,
                                   const Counted<CSMBlockSetI>& street_blocks) {
  return Remembered(memo.xml, path,
                    [&] { return ReadXmlTables(description, streets, street_blocks); });
}

// Uses a map apart from the XML one, so the same path read both ways gives two independent
// results.
NetworkTables OpenNetworkTablesIni(NetworkDescriptionMemo& memo, std::u16string_view path,
                                   const Counted<CSMLLDatabaseI>& streets,
                                   const CKeyDecoderI* decoder) {
  return Remembered(memo.profile, path, [&] { return ReadProfileTables(path, streets, decoder); });
}

}  // namespace jvx
