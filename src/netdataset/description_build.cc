// The host's description of an opened network: its data element with attributes, sources,
// hierarchy, time zones and traffic data, and the network-wide settings of driving directions.

#include "base/text/compare.h"
#include "com/host_objects.h"
#include "host/api/network_description.h"
#include "host/core/file_system_path.h"
#include "netdataset/network_dataset.h"
#include "netdataset/source_tables.h"
#include "network/description/directions_description.h"
#include "network/description/network_description.h"
#include "network/level/level.h"
#include "network/network.h"
#include "network/time/evaluator.h"
#include "network/weights/info.h"
#include "traffic/traffic_data.h"
#include "values/units.h"

namespace jvx {
namespace {

constexpr std::u16string_view kTimeZoneAttribute = u"TimeZoneID";
constexpr int32_t kBuiltNetworkType = 3;
constexpr int32_t kSettingsVersion = 1;
constexpr size_t kLongestFolderPath = 260;  // in UTF-16 units

bool IsMetricLength(uint32_t units) {
  using enum HostUnit;
  switch (static_cast<HostUnit>(units)) {
    case kMillimeters:
    case kCentimeters:
    case kMeters:
    case kKilometers:
    case kDecimeters:
      return true;
    default:
      return false;
  }
}

}  // namespace

void JVXNetworkDataset::BuildNetworkDescription() {
  const auto element = CreateHostInstance<INetworkDescriptionElement>(kNetworkDescriptionClass);
  // The network is read from files that another tool writes. Like the hierarchy settings below,
  // an element that keeps no such setting does not stop the open, but memory that runs out does.
  ThrowIfOutOfMemory(element->PutBuildable(VARIANT_FALSE));
  BuildNetworkAttributes();
  ThrowIfFailed(element->PutAttributes(attributes_array_.get()));
  BuildNetworkSources();
  ThrowIfFailed(element->PutSources(sources_array_.get()));
  ThrowIfFailed(element->PutSpatialReference(spatial_reference_.get()));
  ThrowIfFailed(element->PutExtent(extent_.get()));

  const auto data = element.As<IDataElement>();
  ThrowIfFailed(data->PutDatasetType(DatasetType::kNetworkDataset));
  ThrowIfFailed(data->PutName(name_.c_str()));
  ThrowIfFailed(data->PutCategory(type_description_.c_str()));
  const FileSystemPath path(path_);
  ThrowIfFailed(
      data->PutCatalogPath(FileSystemPath(path.GetPath(), path.GetBaseName()).text().c_str()));
  ThrowIfFailed(element->PutNetworkType(kBuiltNetworkType));

  if (hierarchy_attribute_) {
    ThrowIfOutOfMemory(element->PutHierarchyAttribute(hierarchy_attribute_.get()));
  }
  const auto levels = static_cast<int32_t>(levels_.size());
  ThrowIfOutOfMemory(element->PutHierarchyLevelCount(levels));
  for (int32_t i = levels; i >= 1; --i) ThrowIfOutOfMemory(element->PutHierarchyRange(i, i, i));

  ThrowIfFailed(element->PutTrafficIncidents(VARIANT_FALSE));
  ThrowIfFailed(element.As<INetworkDescriptionElement2>()->PutSettingsVersion(kSettingsVersion));
  if (time_zones_in_use_) SetTimeZoneAttribute(*element);
  // No traffic data until the network has shown that it has them.
  ThrowIfFailed(element->PutTrafficData(nullptr));
  if (network_->HasTimeDependentData() && traffic_attribute_ != 0xFFFFFFFF) {
    if (const std::optional<double> step = FindTrafficSpeedWeight()) {
      const auto traffic =
          MakeCom<JVXTrafficData>(*step, JVXTrafficData::kDatasetTimeStepKind,
                                  live_traffic_ ? live_traffic_->feed.get() : nullptr);
      ThrowIfFailed(element->PutTrafficData(traffic.As<IUnknown>().get()));
    }
  }
  description_element_ = element;

  try {
    BuildNetworkDirections();
  } catch (const ComError& error) {
    // An open network may have no directions; memory that runs out still fails the open.
    if (error.result() == E_OUTOFMEMORY) throw;
  }
}

// The zones' attribute, and their table relative to the description's folder. A description whose
// path is longer than the folder paths that the host keeps gives the table's whole path instead.
void JVXNetworkDataset::SetTimeZoneAttribute(INetworkDescriptionElement& element) {
  ThrowIfFailed(element.PutTimeZoneAttributeName(std::u16string(kTimeZoneAttribute).c_str()));
  for (const TableDefinition& table : description_->GetTables()) {
    if (!EqualsNoCase(table.id, u"timezones")) continue;
    const FileSystemPath description(path_);
    const std::u16string_view folder =
        path_.size() > kLongestFolderPath ? std::u16string_view() : description.GetPath();
    const std::u16string relative(PathBelowFolder(table.href, folder));
    ThrowIfFailed(element.PutTimeZoneTableName(relative.c_str()));
    return;
  }
}

// The seconds for which traffic values hold: the time step of the first of the two speed weights
// that has time-dependent values along the edges and that every level has.
std::optional<double> JVXNetworkDataset::FindTrafficSpeedWeight() {
  traffic_speed_weights_.clear();
  CNetworkLevelI& first = *network_->BorrowLevel(0);
  for (const std::u16string_view name : {u"BaselineTrafficSpeed", u"StaticSpeed"}) {
    const std::optional<uint32_t> index = first.FindWeight(name);
    if (!index) continue;
    const CNetWeightInfoI& weight = *first.GetWeight(*index);
    if (!weight.HasTimeDependentEvaluator(ElementKind::kEdge)) continue;
    const uint32_t value = weight.GetTimeStep(ElementKind::kEdge);
    if (value == kNoTimeStep) continue;
    std::vector<uint32_t> weights = {*index};
    for (uint32_t l = 1; l < network_->GetLevelCount(); ++l) {
      const std::optional<uint32_t> on_level = network_->BorrowLevel(l)->FindWeight(name);
      if (!on_level) return std::nullopt;
      weights.push_back(*on_level);
    }
    traffic_speed_weights_ = std::move(weights);
    return value;
  }
  return std::nullopt;
}

void JVXNetworkDataset::BuildNetworkDirections() {
  const auto directions = CreateHostInstance<INetworkDirections>(kNetworkDirectionsClass);
  const std::optional<std::u16string_view> length = directions_->FindAttribute(u"Length");
  if (!length) ThrowComError(E_FAIL);
  ThrowIfFailed(directions->PutLengthAttributeName(std::u16string(*length).c_str()));
  if (const auto time = directions_->FindAttribute(u"Time")) {
    // Directions can do without the time that the host does not keep, but not without memory.
    ThrowIfOutOfMemory(directions->PutTimeAttributeName(std::u16string(*time).c_str()));
  }
  ThrowIfFailed(directions->PutRoadClassAttributeName(u"RoadClass"));

  int32_t units = static_cast<int32_t>(HostUnit::kMiles);
  for (const AttributeFieldDef& field : edge_fields_) {
    const AttributeDefinition& definition = definitions_[field.definition];
    if (definition.name != u"Length") continue;
    if (IsMetricLength(definition.units)) units = static_cast<int32_t>(HostUnit::kKilometers);
    break;
  }
  ThrowIfFailed(directions->PutDefaultOutputLengthUnits(units));
  SetupSignposts(*directions.As<ISignposts>());
  ThrowIfFailed(description_element_->PutNetworkDirections(directions.As<IUnknown>().get()));
}

void JVXNetworkDataset::SetupSignposts(ISignposts& signposts) {
  if (!directions_->FindLandmark(u"signposts")) return;
  const std::optional<std::u16string_view> table = directions_->FindParam(u"signposts", u"table");
  if (!table) ThrowComError(E_FAIL);
  const std::optional<std::u16string_view> href = directions_->FindTable(*table);
  if (!href) ThrowComError(E_FAIL);
  const FileSystemPath relative(PathBelowFolder(*href, FileSystemPath(path_).GetPath()));
  const std::u16string feature_class =
      relative.text() + u":" + std::u16string(relative.GetBaseName());
  ThrowIfFailed(signposts.PutSignpostFeatureClassName(feature_class.c_str()));
  FileSystemPath streets(relative.GetPath(), std::u16string(relative.GetBaseName()) + u"q");
  streets.SetExtension(relative.GetExtension());
  if (relative.GetPath().empty()) {
    streets = FileSystemPath(std::u16string(relative.GetBaseName()) + u"q" +
                             std::u16string(relative.GetExtension()));
  }
  ThrowIfFailed(signposts.PutSignpostStreetsTableName(streets.text().c_str()));
}

}  // namespace jvx
