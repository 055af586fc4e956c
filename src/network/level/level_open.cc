// How a level is put together. Its queries are in level_data_source.cc.

#include "network/level/edge_mapper.h"
#include "network/level/level_data_source.h"
#include "network/weights/level_managers.h"

namespace jvx {
namespace {

// Brings one level up in two phases. The constructor opens the level's files, puts a block cache
// over them and builds topology, weight managers and optional maps on that cache. OpenNetLevel
// then completes the weights with time zones and described weights, after which those that the
// queries and the star cursors read can be looked up by name. A level whose number lies beyond the
// turns database's level count gets no turns from it.
CTurnsDatabaseI* TurnsCovering(const NetworkCommons& commons, uint32_t level) {
  return commons.turns && level < commons.turns->GetLevelCount() ? commons.turns.get() : nullptr;
}

Counted<CDataProvider> OpenLevelFiles(const NetworkCommons& commons,
                                      const CNetLevelOpenParams& params) {
  return MakeCounted<CDataProvider>(DataProviderParams{
      .level_path = params.path,
      .alternative_folder = commons.alternative_folder,
      .table = commons.tables.levels->GetAt(params.index),
      .working_road_groups = commons.tables.working_groups,
      .exits_enabled = params.attributes.AreExitsEnabled(),
      .turns_file = commons.turns_file,
  });
}

// Three answers: nothing when the topology holds no one-way data, otherwise true when one-way
// applies by default and false when it is off by default.
std::optional<bool> OneWayFlag(const CTopoBlockReaderImpl& topology) {
  return topology.HasOneWay() ? std::optional(!topology.IsOneWayOffByDefault()) : std::nullopt;
}

}  // namespace

// Members initialize one another here: the provider feeds the cache, and the cache feeds the
// topology and both weight managers. C++ follows the declaration order in the class, so that order
// must keep each source ahead of its users.
CNetLevelDataSource::CNetLevelDataSource(CUnkParentI* network, const NetworkCommons& commons,
                                         const CPassableI& barriers,
                                         const CNetLevelOpenParams& params)
    : CountedObject(network, Residence::kEmbedded),
      number_(params.index),
      commons_(commons),
      barriers_(barriers),
      turns_(TurnsCovering(commons, number_)),
      provider_(OpenLevelFiles(commons, params)),
      cache_(MakeCounted<CRouteDataCache>(provider_, commons.cache, number_)),
      topology_(cache_),
      catalogue_({
          .level = number_,
          .edge_weights = BuildLevelWeightsManager(cache_, commons.kind, params.weight_names),
          .turn_weights = BuildTurnWeightsManager(cache_),
          .timed_factory = commons.timed_factory,
      }),
      participation_(provider_->topology().GetEdgeCount()),
      ends_memo_(provider_->topology().GetEdgeCount()) {
  OpenLevelMaps(params.lower);
}

void CNetLevelDataSource::OpenNetLevel(const CNetLevelOpenParams& params,
                                       const NetworkExtensions& extensions) {
  if (commons_.tables.time_zones && extensions.create_zone_converter) {
    const WeightSources& sources = catalogue_.sources();
    catalogue_.SetZones(extensions.create_zone_converter(
        *this, *sources.edge_weights, *sources.turn_weights, commons_.tables.time_zones));
  }
  catalogue_.AddDescribedWeights(params.described_weights);
  catalogue_.BuildLevelWeights(OneWayFlag(provider_->topology()));
  BindWeights();
  ConfigureStarCursors(params.attributes);
}

void CNetLevelDataSource::OpenLevelMaps(CNetworkLevelI* lower) {
  if (provider_->exits()) exits_.emplace(cache_);
  if (provider_->inter_level_map()) upper_map_.emplace(cache_);
  if (provider_->junction_map()) junction_map_.emplace(cache_);
  // A stored edge map wins. Without one, a level that has a junction map and a lower level gets a
  // mapper over the two levels; otherwise edge_map_ stays null. The test reads junction_map_,
  // which must be set by now.
  if (provider_->edge_map()) {
    edge_map_ = std::make_unique<CEdgeMapManager>(cache_);
  } else if (junction_map_ && lower) {
    edge_map_ = std::make_unique<CULEdgeMapperVrt>(*this, *lower);
  }
}

void CNetLevelDataSource::BindWeights() {
  block_id_ = weights().FindEdgeEvaluator(u"BlockID");
  ThrowIMExceptionIfFalse(block_id_ && weights().FindEdgeEvaluator(kLengthWeight));
  length_weight_ = *weights().FindByName(kLengthWeight);
  turn_participation_ = weights().FindEdgeEvaluator(u"TurnParticipationType");
}

void CNetLevelDataSource::ConfigureStarCursors(const CLevelAttributesImpl& attributes) {
  // Assigning the whole context puts the filter and both azimuths back to null, so the conditional
  // fields must be set after it.
  star_context_ = {.direction = weights().FindEdgeEvaluator(kDirectionWeight),
                   .turn_weights = commons_.turn_weights,
                   .all_turns_enabled = attributes.AreAllTurnsEnabled(),
                   .ends = &ends_memo_};
  // Only a table that lacks blocks has edges without values.
  if (!GetLevelTable()->AreAllBlocksPresent()) {
    star_context_.edge_filter = catalogue_.sources().edge_weights.get();
  }
  CWeightsEvalI* from = weights().FindEdgeEvaluator(u"FromAzimuth");
  CWeightsEvalI* to = weights().FindEdgeEvaluator(u"ToAzimuth");
  // Cursors test from_azimuth alone before they use either, so the pair is set together or not at
  // all.
  if (from && to && commons_.sector_costs && attributes.IsTurnAngleTimeEnabled()) {
    star_context_.from_azimuth = from;
    star_context_.to_azimuth = to;
  }
}

}  // namespace jvx
