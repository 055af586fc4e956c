/*
 * Opens a street network and then serves as the parent of its levels and barriers. Opening reads
 * the parameters, loads a profile or an XML description into the commons that the levels share,
 * and then builds the levels from the first upwards. Later calls hand out levels, barriers and
 * tables, or flush the levels' caches.
 */
#include "network/open.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/file/path.h"
#include "base/text/number_text.h"
#include "network/description/network_description.h"
#include "network/description/profile_description.h"
#include "network/level/barriers.h"
#include "network/level/level_data_source.h"

namespace jvx {
namespace {

// An entry that is present but empty passes; a missing one throws.
std::u16string_view RequiredEntry(const CMyURLI& parameters, uint32_t entry) {
  const std::optional<std::u16string_view> text = parameters.GetText(entry);
  ThrowNotSupportedIfFalse(text.has_value());
  return *text;
}

// A missing entry is converted as empty text, so optional numbers need no check by the caller.
int32_t NumberEntry(const CMyURLI& parameters, uint32_t entry) {
  return TextToInt32(parameters.GetText(entry).value_or(u""));
}

std::vector<DescribedWeight> GetDescribedWeights(const LevelDefinition& level) {
  std::vector<DescribedWeight> weights;
  for (const FieldDefinition& attribute : level.attributes) {
    // The cast relies on both enums giving the same number to each usage but kUnspecified, which
    // is mapped by name. A usage added to one must get the same number in the other.
    const WeightUsage usage = attribute.usage == AttributeUsage::kUnspecified
                                  ? WeightUsage::kUnspecified
                                  : static_cast<WeightUsage>(attribute.usage);
    weights.push_back({attribute.name, attribute.type, attribute.value, usage});
  }
  return weights;
}

class CStreetsNetDataSource final : public CStreetsNetDataSourceI, public CountedObject {
 public:
  void OpenStreetsNetwork(const CMyURLI& parameters, const NetworkSources& sources);

  uint32_t GetLevelCount() const override { return commons_.tables.levels->GetCount(); }
  Counted<CNetworkLevelI> GetLevel(uint32_t index) override {
    CNetLevelDataSource* level = BorrowLevel(index);
    return level ? level->Share<CNetworkLevelI>(level) : nullptr;
  }
  // Bounded by the levels built so far, not by the table count: while the network opens, a level
  // that is not yet in levels_ gives null. The narrower return type spares the class's own callers
  // a cast.
  CNetLevelDataSource* BorrowLevel(uint32_t index) override {
    return index < levels_.size() ? levels_[index].get() : nullptr;
  }

  TurnsFileKind GetTurnsFileKind() const override { return commons_.turns_file; }
  Counted<CNetworkBarriersCollectionI> GetBarriers() override { return Share(&*barriers_); }
  Counted<CDistanceCalculatorI> GetDistanceCalculator() const override {
    return commons_.tables.distance_calculator;
  }
  Counted<CTimeZoneReaderI> GetTimeZoneReader() const override {
    return commons_.tables.time_zones;
  }

  bool HasTimeDependentData() const override {
    return !levels_.empty() && levels_.front()->HasTimeDependentData();
  }
  void FlushCaches() override {
    for (const auto& level : levels_) level->FlushCaches();
    ++flush_count_;
  }
  uint32_t GetFlushCount() const override { return flush_count_; }

 private:
  void ReadProfileDescription(std::u16string_view path, const NetworkSources& sources);
  void ReadXmlNetworkDescription(std::u16string_view path, const NetworkSources& sources,
                                 uint32_t cache_size);
  void OpenTurns(std::u16string_view level_path, const NetworkExtensions& extensions);
  CNetLevelOpenParams ReadProfileLevel(uint32_t index, std::u16string_view path,
                                       const CKeyDecoderI* decoder) const;
  CNetLevelOpenParams ReadXmlLevel(uint32_t index);

  Counted<CNetworkDataDescriptor> description_;  // empty for a profile
  NetworkCommons commons_;
  std::optional<CBarriersCollectionImpl> barriers_;
  uint32_t flush_count_ = 0;
  std::vector<std::unique_ptr<CNetLevelDataSource>> levels_;  // last, for they use the others
};

void CStreetsNetDataSource::OpenStreetsNetwork(const CMyURLI& parameters,
                                               const NetworkSources& sources) {
  const std::u16string_view path = RequiredEntry(parameters, kDescriptionPathEntry);
  commons_.turn_weights = ReadTurnWeights(RequiredEntry(parameters, kTurnWeightsPathEntry));
  // The entry switches the costs off, so 0 leaves them on and 1 turns them off.
  commons_.sector_costs = NumberEntry(parameters, kNoSectorCostsEntry) == 0;
  int32_t cache_size = NumberEntry(parameters, kCacheSizeEntry);
  if (cache_size <= 0) cache_size = CCommonRouteDataCache::kDefaultSize;

  commons_.kind = GetNetworkDatasetKind(path);
  ThrowNotSupportedIfFalse(commons_.kind != NetworkDatasetKind::kUnknown);
  if (commons_.kind == NetworkDatasetKind::kProfile) {
    ReadProfileDescription(path, sources);
  } else {
    ReadXmlNetworkDescription(path, sources, cache_size);
  }

  // The level count comes from the tables, so barriers and cache wait until the description has
  // been read; the levels below take both.
  barriers_.emplace(*this, GetLevelCount());
  commons_.cache = MakeCounted<CCommonRouteDataCache>(cache_size, GetLevelCount());
  for (uint32_t index = 0; index < GetLevelCount(); ++index) {
    const CNetLevelOpenParams params =
        description_ ? ReadXmlLevel(index)
                     : ReadProfileLevel(index, path, sources.path_decoder.get());
    // Levels are added in rising order, because ReadXmlLevel borrows the level below from levels_.
    // Each is stored before its second phase runs, so the network already owns it if that phase
    // throws.
    levels_.push_back(
        std::make_unique<CNetLevelDataSource>(this, commons_, barriers_->OfLevel(index), params));
    levels_.back()->OpenNetLevel(params, sources.extensions);
  }
}

// A profile fills neither turns nor timed_factory nor description_, and the empty description_
// later selects ReadProfileLevel.
void CStreetsNetDataSource::ReadProfileDescription(std::u16string_view path,
                                                   const NetworkSources& sources) {
  NetworkDescriptionMemo memo;
  ProfileNetwork profile =
      ReadIniGeneralSection(memo, path, sources.streets, sources.path_decoder.get());
  commons_.tables = std::move(profile.tables);
  commons_.alternative_folder = std::move(profile.alternative_folder);
}

void CStreetsNetDataSource::ReadXmlNetworkDescription(std::u16string_view path,
                                                      const NetworkSources& sources,
                                                      uint32_t cache_size) {
  description_ = sources.description;
  if (!description_) {
    description_ = MakeCounted<CNetworkDataDescriptor>();
    description_->Load(path);
  }
  NetworkDescriptionMemo memo;
  commons_.tables =
      OpenNetworkTablesXml(memo, path, description_, sources.streets, sources.street_blocks);

  // The turns files are named after the first level, so a description that gives no path for level
  // 0 cannot be opened.
  const std::optional<std::u16string_view> first_level = description_->GetLevelHref(0);
  ThrowNotSupportedIfFalse(first_level.has_value());
  OpenTurns(*first_level, sources.extensions);
  if (const auto& create = sources.extensions.create_evaluator_factory) {
    commons_.timed_factory = create(*description_, *this, cache_size);
  }
}

void CStreetsNetDataSource::OpenTurns(std::u16string_view level_path,
                                      const NetworkExtensions& extensions) {
  if (!extensions.open_turns) return;
  // level_path is a view held by value, so cutting it leaves the caller's text alone. A level
  // net.ext leads to net2.tur and, if that does not open, to net.tur.
  level_path.remove_suffix(FindPathExtension(level_path).size());
  const std::u16string base(level_path);
  // The first file that opens settles turns_file, which each level passes to its data provider. If
  // neither opens, turns stays null and the levels go without a turns database.
  if ((commons_.turns = extensions.open_turns(base + u"2.tur"))) {
    commons_.turns_file = TurnsFileKind::kCurrent;
  } else if ((commons_.turns = extensions.open_turns(base + u".tur"))) {
    commons_.turns_file = TurnsFileKind::kLegacy;
  }
}

CNetLevelOpenParams CStreetsNetDataSource::ReadProfileLevel(uint32_t index,
                                                            std::u16string_view path,
                                                            const CKeyDecoderI* decoder) const {
  ProfileLevel level = ReadIniLevelSection(path, index, GetLevelCount(), decoder);
  // No lower level is given for a profile, so its levels get an edge map only if one is stored.
  return {.index = index,
          .path = std::move(level.path),
          .attributes = level.attributes,
          .weight_names = std::move(level.weight_names)};
}

CNetLevelOpenParams CStreetsNetDataSource::ReadXmlLevel(uint32_t index) {
  const LevelDefinition& level = description_->GetLevels()[index];
  // Level 0 has nothing below it; level 2, say, gets level 1, which the loop in OpenStreetsNetwork
  // has already built.
  return {.index = index,
          .path = level.href,
          .attributes = ReadXmlLevelParams(*description_, index),
          .described_weights = GetDescribedWeights(level),
          .lower = index > 0 ? BorrowLevel(index - 1) : nullptr};
}

}  // namespace

Counted<CStreetsNetDataSourceI> CreateStreetsNetDataSource(const CMyURLI& parameters,
                                                           const NetworkSources& sources) {
  // The counted handle exists before opening starts, because opening hands the network to its
  // levels as their parent. If opening throws, the handle releases what was built so far.
  auto network = MakeCounted<CStreetsNetDataSource>();
  network->OpenStreetsNetwork(parameters, sources);
  return network;
}

}  // namespace jvx
