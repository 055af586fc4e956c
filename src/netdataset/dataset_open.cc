// The open of a network dataset: its descriptions, the streets table, the engine network, time
// zones, and the levels, junctions and turns over which its queries run.

#include <cstdio>
#include <new>
#include <utility>

#include "base/error.h"
#include "base/exception.h"
#include "base/text/compare.h"
#include "base/text/number_text.h"
#include "base/text_map.h"
#include "com/host_objects.h"
#include "host/api/errors.h"
#include "host/api/workspace.h"
#include "host/core/machine_registry.h"
#include "netdataset/host_turns_table.h"
#include "netdataset/network_dataset.h"
#include "netdataset/network_elements.h"
#include "netdataset/realtime_traffic.h"
#include "netdataset/source_tables.h"
#include "network/description/directions_description.h"
#include "network/description/network_description.h"
#include "network/open.h"
#include "network/road_groups/road_group_calc.h"
#include "network/services/edge_source.h"
#include "network/services/junction_source.h"
#include "network/services/level_mapper.h"
#include "network/time/zones.h"
#include "network/turn/source.h"
#include "plugin/dataset/dataset_helper.h"
#include "projection/text/prj_file.h"
#include "projection/text/wkt_record.h"
#include "query/table_factory.h"
#include "tables/table.h"
#include "traffic/evaluator_factories.h"
#include "traffic/live_factory.h"
#include "traffic/zones/com_zones.h"
#include "traffic/zones/engine_zones.h"
#include "turns/turn_source.h"
#include "turns/turns_database.h"
#include "values/units.h"

namespace jvx {
namespace {

constexpr std::u16string_view kSettingsKey = u"SOFTWARE\\WEXO\\JVX\\Network";
constexpr std::u16string_view kEdgeSourceName = u"JVX Edge Source";
constexpr std::u16string_view kJunctionSourceName = u"JVX Junction Source";
constexpr std::u16string_view kTurnSourceName = u"JVX Turn Source";

constexpr double kMilesPerMeter = 1 / 1609.347;
constexpr double kDegreesPerRadian = 57.29577951308232;

// Format-1 shapes of the streets table divide their coordinate scale by this.
double ShapeCoordinateDivisor(const SWktRecord& system) {
  // In WKT a projected system contains a geographic one, so the projected case must be tested
  // first. A linear unit of one metre gives 16000 / 1609.347, about 9.94. An angular unit of one
  // degree, 0.01745 radians, gives about 1100000. A system without its unit factor is refused.
  if (system.Has(SWktRecord::kProjectedSystem) && system.Has(SWktRecord::kLinearUnitFactor)) {
    return system.linear_unit_factor * kMilesPerMeter * 16000;
  }
  if (system.Has(SWktRecord::kGeographicSystem) && system.Has(SWktRecord::kAngularUnitFactor)) {
    return system.angular_unit_factor * kDegreesPerRadian * 1100000;
  }
  ThrowIMException(ErrorCode::kNotSupported);
}

std::u16string EdgeSourceName(uint32_t level_index) {
  // Level 0 has the bare name and the others count from 2, so level 1 is "JVX Edge Source 2".
  if (level_index == 0) return std::u16string(kEdgeSourceName);
  return std::u16string(kEdgeSourceName) + u" " + IntegerToText(level_index + 1);
}

// The result of a failed step, as the open reports it: no error information of its own.
HRESULT ResultOfCurrentException() noexcept {
  // The bare throw needs an exception in flight, so this may be called only from inside a catch
  // block; elsewhere it would end the process. The bad_alloc handler must stand before that of
  // std::exception, its base class, or memory running out would be reported as an ordinary error.
  try {
    throw;
  } catch (const ComError& error) {
    return error.result();
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  } catch (const std::exception& exception) {
    return IMErrorToHResult(ErrorOf(exception).code());
  } catch (...) {
    return E_FAIL;
  }
}

// The road classes of a level come from the directions' filters over its table.
void SetUpRoadGroups(NetworkLevelRecord& record, CNetworkLevelI& level,
                     const CDirDataDescriptor* directions) {
  record.table = level.GetLevelTable();
  if (!record.table) ThrowIMException(ErrorCode::kNotFound);
  record.road_groups = std::make_shared<CRoadGroupCalc>(record.table, directions);
  // The field indexes are stored in the order of GetFieldNames, one for each name. A single name
  // that the table lacks fails the open, so the two lists cannot drift apart.
  for (const std::u16string& name : record.road_groups->GetFieldNames()) {
    const std::optional<uint32_t> field = FindTableFieldByName(*record.table, name);
    if (!field) ThrowIMException(ErrorCode::kNotFound, name);
    record.road_group_fields.push_back(*field);
  }
}

}  // namespace

NetworkDatasetServices StandardNetworkServices() {
  NetworkExtensions extensions = WithTurns({});
  extensions.create_zone_converter = [](CNetworkLevelI& level, CWeightsManagerI& edges,
                                        CWeightsManagerI& turns,
                                        const Counted<CTimeZoneReaderI>& zones) {
    return CreateLevelZoneConverter(level, edges, turns, zones);
  };
  // This factory serves the time-dependent files only and ignores the network it is given.
  // NetworkExtensionsForOpen wraps it when there is a live feed.
  extensions.create_evaluator_factory = [](const CNetworkDataDescriptor& description,
                                           CStreetsNetDataSourceI&, uint32_t kilobytes) {
    return Counted<CTDEvaluatorFactoryI>(MakeFileEvaluatorFactory(description, kilobytes));
  };
  return {.extensions = std::move(extensions), .elements = StandardElementMakers()};
}

ComPtr<IDataset> OpenNetworkDataset(const NetworkDatasetRequest& request,
                                    NetworkDatasetServices services) {
  const auto dataset = MakeCom<JVXNetworkDataset>(request.workspace, request.description_path,
                                                  request.container_index, std::move(services));
  // A failed open throws here, and the local pointer releases the half-opened dataset, so callers
  // get only datasets whose open succeeded.
  ThrowIfFailed(dataset->OpenNetworkDataset());
  return dataset.As<IDataset>();
}

std::optional<uint32_t> JVXNetworkDataset::ReadNetworkCacheSize() {
  const std::optional<RegistryKey> key = WEXO_HKLM::XMLRegOpenKeyExW(kSettingsKey);
  if (!key) return std::nullopt;
  const std::optional<RegistryValue> value = key->QueryValue(u"CacheSize");
  // The value is read as the host reads it into a 32-bit number, whatever its type: a longer one
  // does not fit and is not read, a shorter one fills the low bytes.
  if (!value || value->bytes.empty() || value->bytes.size() > sizeof(uint32_t)) {
    return std::nullopt;
  }
  uint32_t size = 0;
  // The first byte is the lowest: the two bytes 00 10 give 0x1000, which is 4096.
  for (size_t i = 0; i < value->bytes.size(); ++i) size |= uint32_t{value->bytes[i]} << (8 * i);
  // Zero counts as no setting, so callers see either a size above zero or nothing.
  if (size == 0) return std::nullopt;
  return size;
}

HRESULT JVXNetworkDataset::OpenNetworkDataset() {
  // The steps build on one another. The descriptions name the tables, the network needs the
  // streets and the live traffic, and BuildNetworkDescription reads the levels and the time zone
  // flag set before it. Exceptions stop here and leave as a result code.
  try {
    LoadNetworkDescriptions();

    CMyURLImpl parameters;
    parameters.SetText(kDescriptionPathEntry, path_);
    parameters.SetText(kTurnWeightsPathEntry, u"");
    const std::optional<uint32_t> cache_size = ReadNetworkCacheSize();
    // Without a setting the entry is still written, with empty text.
    parameters.SetText(kCacheSizeEntry, cache_size ? IntegerToText(*cache_size) : u"");
    parameters.SetText(kNoSectorCostsEntry, u"1");

    const Counted<CSMLLDatabaseI> streets = OpenStreetsTable();
    // Must come before the network is created, because NetworkExtensionsForOpen looks at
    // live_traffic_ to decide whether to wrap the evaluator factory.
    live_traffic_ = SetUpRealtimeTraffic(path_);
    network_ = CreateStreetsNetDataSource(parameters, {.streets = streets,
                                                       .description = description_,
                                                       .extensions = NetworkExtensionsForOpen()});
    if (network_->GetTimeZoneReader()) SetUpTimeZones();
    BuildNetworkLevels();
    BuildNetworkDescription();
    return S_OK;
  } catch (...) {
    return ResultOfCurrentException();
  }
}

// The live speeds of a ".rtt" feed are laid over the evaluators of the time-dependent files.
NetworkExtensions JVXNetworkDataset::NetworkExtensionsForOpen() {
  // A copy, so that the wrapping below leaves the dataset's own services as they were.
  NetworkExtensions extensions = services_.extensions;
  if (!live_traffic_) return extensions;
  // The capture takes the old factory before the assignment replaces it, so the new one calls the
  // old and not itself. It also holds a plain this pointer and may run only while the dataset
  // lives.
  extensions.create_evaluator_factory = [this, files = extensions.create_evaluator_factory](
                                            const CNetworkDataDescriptor& description,
                                            CStreetsNetDataSourceI& network, uint32_t kilobytes) {
    live_traffic_->SetSource(network, kilobytes);
    // Without a factory for files the live evaluators get null as their base.
    return Counted<CTDEvaluatorFactoryI>(MakeCounted<CRtEvaluatorFactory>(
        files ? files(description, network, kilobytes) : nullptr, live_traffic_->attributes));
  };
  return extensions;
}

void JVXNetworkDataset::LoadNetworkDescriptions() {
  // Whatever keeps the descriptions from loading, memory running out included, fails the open as
  // a plain failure; from the next step on, memory running out is reported as such.
  try {
    FailWith(E_FAIL, [&] {
      description_ = MakeCounted<CNetworkDataDescriptor>();
      description_->Load(path_);
      directions_ = MakeCounted<CDirDataDescriptor>();
      directions_->Load(path_);
    });
  } catch (const std::bad_alloc&) {
    ThrowComError(E_FAIL);
  }
}

Counted<CSMLLDatabaseI> JVXNetworkDataset::OpenStreetsTable() {
  Counted<CSMDatabaseAccessI> database;
  try {
    const std::optional<std::u16string_view> href = description_->FindSourceHref(u"streets");
    if (!href) ThrowIMException(ErrorCode::kNotFound, u"streets");
    const Counted<CSMFactoryI> factory = CreateTableFactory();
    database = factory->OpenDatabase(*href);
    // Recorded before the projection is checked, which is why both handlers below empty it again:
    // after a failure the dataset names no streets table.
    streets_path_ = *href;
    const std::optional<std::u16string> projection = FindPrjFilePath(*href);
    if (!projection) ThrowIMException(ErrorCode::kNotFound, *href);
    // The shapes' scale is set on the database before the table is opened from it. A streets table
    // without a projection file, or with a system that gives no divisor, therefore fails the open.
    database->SetUnitFactor(ShapeCoordinateDivisor(ParseWktText(ReadPrjFileText(*projection))));
  } catch (...) {
    streets_path_.clear();
    const HRESULT result = ResultOfCurrentException();
    // Only memory running out keeps its own code; a missing source, a missing projection and the
    // rest become E_FAIL.
    ThrowComError(result == E_OUTOFMEMORY ? result : E_FAIL);
  }
  // Of the failures of the streets, only a table that does not open from its database tells the
  // host why, as an error of the dataset's interface; the others leave the code alone.
  try {
    return database->OpenLLDatabase();
  } catch (...) {
    // Empties the member but keeps the path for the error text below.
    const std::u16string path = std::exchange(streets_path_, {});
    const HRESULT result = CatchComErrors([&] {
      try {
        // The lambda runs while the outer handler is still active, so the bare throw raises the
        // table's failure again and lets it be sorted by type.
        throw;
      } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
      } catch (const std::exception& exception) {
        return ReportComError(identity(), E_FAIL, DescribeTableOpenFailure(path, exception));
      }
    });
    ThrowComError(HolCoreUtil::ChainError(result, INetworkDataset::kIid));
  }
}

void JVXNetworkDataset::SetUpTimeZones() {
  const Counted<CTimeZoneReaderI> reader = network_->GetTimeZoneReader();
  time_zones_in_use_ = reader->HasZoneNames();
  Counted<CComTimeZoneConverterI> zones;
  if (time_zones_in_use_) {
    const auto named = MakeCounted<CComTimeZoneConverter>();
    ThrowIfFailed(named->Initialize(*reader));
    zones = named;
  } else {
    // Without zone names no time is shifted, whatever the zones' offsets say.
    zones = MakeCounted<CNullComTimeZoneConverter>();
  }
  // One converter is shared by the dataset and all levels, whichever kind of zones it wraps.
  zone_converter_ = MakeCounted<CComTimeConverter>(zones);
  for (uint32_t i = 0; i < network_->GetLevelCount(); ++i) {
    const Counted<CNetworkLevelI> level = network_->GetLevel(i);
    const Counted<CTimeZoneConverterI> level_zones =
        level ? level->GetTimeZoneConverter() : nullptr;
    // The network has a zone reader at this point, so a level that is missing or has no zone
    // converter of its own fails the open.
    if (!level_zones) ThrowComError(E_FAIL);
    level_zones->SetTimeConverter(zone_converter_);
  }
}

void JVXNetworkDataset::BuildNetworkLevels() {
  const uint32_t count = network_->GetLevelCount();
  if (count == 0) ThrowComError(E_FAIL);
  // The mapper is shared by the turn, junction and edge sources. These are built in that order,
  // because the junctions take the turns and each edge level takes them too.
  const Counted<CLevelMapper> mapper = MakeCounted<CLevelMapper>(network_);

  turn_source_.name = kTurnSourceName;
  // Turns of the current kind go through the mapper and may have a table of their own; other kinds
  // are read straight from the network and get no table.
  if (network_->GetTurnsFileKind() == TurnsFileKind::kCurrent) {
    ComPtr<ITable> table;
    if (const auto href = description_->FindSourceHref(u"turns")) {
      table = TryOpenSourceTable(*href, kNoSpatialReferenceCode);
      // The path is recorded only for a table that did open. A missing one does not stop the open:
      // the turn source is then built over a null table and has_table is false.
      if (table) turn_source_.table_path = *href;
    }
    turn_source_.turns = CreateTurnSource(mapper, MakeHostTurnsTable(table.get()));
    turn_source_.has_table = table != nullptr;
    turn_source_.table = table;
  } else {
    turn_source_.turns = CreateLegacyTurnSource(network_);
  }
  turn_source_.id = kTurnSourceFlag;

  junction_source_.name = kJunctionSourceName;
  if (const auto href = description_->FindSourceHref(u"junctions")) {
    junction_source_.table = TryOpenSourceTable(*href, kNoSpatialReferenceCode);
    if (junction_source_.table) junction_source_.table_path = *href;
  }
  // Object IDs can be looked up only when the junctions' table opened, and the junction level is
  // told so when it is made.
  junction_source_.oid_lookup = junction_source_.table != nullptr;
  junction_source_.junctions =
      CreateJunctionLevel(mapper, turn_source_.turns, junction_source_.oid_lookup);
  junction_source_.id = CJunctionSourceI::GetSourceCode();

  // Every weight in a time unit counts in seconds, whatever its description says.
  std::vector<std::u16string> time_weights = {u"time", u"statictime"};
  for (const FieldDefinition& attribute : description_->GetLevels()[0].attributes) {
    const HostUnitInfo* unit = FindHostUnit(attribute.units);
    // An attribute of level 0 measured in minutes joins the list, one in kilometres does not, and
    // one whose units are unknown to FindHostUnit is passed over. The finished list is given to
    // the edge level of each network level.
    if (unit && unit->kind == HostUnitKind::kTime) time_weights.push_back(attribute.name);
  }

  for (uint32_t i = 0; i < count; ++i) {
    // The network may have more levels than the description. Such a level has no definition, hence
    // no shape attribute, and fails the open below.
    const LevelDefinition* definition =
        i < description_->GetLevelCount() ? &description_->GetLevels()[i] : nullptr;
    const FieldDefinition* shape = nullptr;
    for (const FieldDefinition& attribute :
         definition ? std::span(definition->attributes) : std::span<const FieldDefinition>()) {
      if (attribute.type == FormulaMode::kGeometry) {
        // The first geometry attribute wins, and its value goes to the edge level as the shape.
        shape = &attribute;
        break;
      }
    }
    if (!shape) ThrowComError(kErrorNoGeometryField);

    NetworkLevelRecord record;
    record.edges = CreateEdgeLevel({i, mapper, turn_source_.turns, shape->value, time_weights});
    record.level = record.edges->GetLevel();
    record.hierarchy = record.edges->GetLevelsAbove();
    record.source_name = EdgeSourceName(i);
    // The first level's table is the "streets" source; from level 1 on the description gives each
    // level its own table. A level without one fails the open.
    const std::optional<std::u16string_view> href =
        i == 0 ? description_->FindSourceHref(u"streets") : description_->GetLevelHref(i);
    if (!href) ThrowComError(E_FAIL);
    record.table_path = *href;
    SetUpRoadGroups(record, *network_->BorrowLevel(i), directions_.get());
    // Added only once complete. No level is skipped, so a record's position in levels_ equals its
    // level index in the network.
    levels_.push_back(std::move(record));
  }
}

}  // namespace jvx
