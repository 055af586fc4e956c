#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "network/cache/managers.h"
#include "network/description/level_attributes.h"
#include "network/extensions.h"
#include "network/level/edge_ends_memo.h"
#include "network/level/level.h"
#include "network/level/participation_memo.h"
#include "network/level/star_cursor.h"
#include "network/tables/network_tables.h"
#include "network/weights/catalogue.h"

namespace jvx {

// What the levels of a network have in common. The network owns it, and it outlives them.
struct NetworkCommons {
  NetworkDatasetKind kind = NetworkDatasetKind::kUnknown;
  NetworkTables tables;
  std::u16string alternative_folder;
  Counted<CCommonRouteDataCache> cache;
  CTurnWeightsIm turn_weights;
  bool sector_costs = true;
  // The rest is only for an XML description, and may be empty even then.
  TurnsFileKind turns_file = TurnsFileKind::kNone;
  Counted<CTurnsDatabaseI> turns;
  Counted<CTDEvaluatorFactoryI> timed_factory;
};

// What the description says about one level.
struct CNetLevelOpenParams {
  uint32_t index = 0;
  std::u16string path;  // of the topology file
  CLevelAttributesImpl attributes;
  std::vector<std::u16string> weight_names = {};        // of a profile
  std::vector<DescribedWeight> described_weights = {};  // of an XML description
  CNetworkLevelI* lower = nullptr;  // to be walked when the level's edge map is missing
};

// A level over its files. It is embedded in its network, which it keeps alive while it is held.
class CNetLevelDataSource final : public CNetworkLevelI, public CountedObject {
 public:
  // Opens the files. The level can be used once OpenNetLevel has given it its weights; that is a
  // step of its own so that the makers of evaluators can already find the level in its network.
  CNetLevelDataSource(CUnkParentI* network, const NetworkCommons& commons,
                      const CPassableI& barriers, const CNetLevelOpenParams& params);
  // Throws kCheckFailed when a weight is refused, or one that the engine needs is missing.
  void OpenNetLevel(const CNetLevelOpenParams& params, const NetworkExtensions& extensions);

  bool HasTimeDependentData() const { return catalogue_.HasTimeDependentData(); }

  bool IsPassable(DirectedEdge edge, float from, float to) const override {
    return barriers_.IsPassable(edge, from, to);
  }
  uint32_t GetElementCount(ElementKind kind) const override;

  Counted<CStarCursorI> GetStarCursor(const StarStart& start) override;
  Counted<CStarCursorI> GetWeightedStarCursor(const WeightedStarStart& start) override;
  DirectedEdge FirstEdgeOfJunction(JunctionId junction) override;
  EdgeJunctions GetEdgeEnds(DirectedEdge edge) override;
  EdgeJunctions GetEdgeEndsAnyway(DirectedEdge edge) override;
  bool IsDirectedEdgeDrivable(DirectedEdge edge) override {
    return weights().GetDirection(edge).IsDrivable(edge);
  }
  bool IsReversed(DirectedEdge edge) override {
    return weights().GetDirection(edge).IsReversed(edge);
  }

  EdgeTableRecord GetEdgeRecord(DirectedEdge edge) override;
  DirectedEdgeOfRecord GetDirectedEdgeOfRecord(uint32_t record_id, bool stored_order) override;
  uint32_t GetRecordDrivability(uint32_t record_id) override;

  uint32_t GetWeightCount() const override { return weights().GetCount(); }
  std::optional<uint32_t> FindWeight(std::u16string_view name) const override {
    return weights().FindByName(name);
  }
  const CNetWeightInfoI* GetWeight(uint32_t weight) const override {
    return weights().GetAt(weight);
  }
  bool AddWeight(std::u16string_view name, FormulaMode mode, std::u16string_view formula) override;
  std::optional<double> GetWeightValue(uint32_t element, ElementKind kind,
                                       uint32_t weight) override {
    return weights().GetWeightValue(element, kind, weight);
  }
  StaticEdgeWeight FindStaticEdgeWeight(uint32_t weight) const override {
    return weights().FindStaticEdgeWeight(weight);
  }
  float GetWeightValueSimple(uint32_t element, ElementKind kind, uint32_t weight) override {
    return static_cast<float>(weights().GetWeightValueSimple(element, kind, weight));
  }
  TimedValue EvaluateWeight(uint32_t element, ElementKind kind, uint32_t weight,
                            TDQueryTime when) override {
    return weights().EvaluateWeight(element, kind, weight, when);
  }
  uint32_t GetWeightFlags(uint32_t element, ElementKind kind, uint32_t weight) override {
    return weights().GetWeightFlags(element, kind, weight);
  }
  void SetEdgeWeight(DirectedEdge edge, uint32_t weight, std::optional<double> value) override {
    Editable(weight).SetWeight(EdgeOf(edge), value);
    ForgetParticipation();
  }
  void ClearEdgeWeightEdits(uint32_t weight) override {
    Editable(weight).ClearEdits();
    ForgetParticipation();
  }

  uint32_t GetLevelNumber() const override { return number_; }
  uint32_t GetTopologyLevelValue() const override {
    return provider_->topology().GetJunctionElementCount();
  }
  Counted<CCommonDatabaseI> GetLevelTable() const override { return provider_->records().table(); }
  Counted<CRoadGroupsInfoEditorI> GetWorkingRoadGroups() const override {
    return commons_.tables.working_groups;
  }
  Counted<CRoadGroupsInfoI> GetDefaultRoadGroups() const override {
    return commons_.tables.default_groups;
  }
  Counted<CTimeZoneConverterI> GetTimeZoneConverter() const override;

  CTurnsIndexI* GetTurnsIndex() const override {
    return turns_ ? &turns_->GetIndex(number_) : nullptr;
  }
  bool HasTurnParticipation() const override { return turn_participation_ != nullptr; }
  uint32_t GetTurnParticipation(DirectedEdge edge) override {
    return GetTurnParticipationOfBoth(edge).edge;
  }
  TurnParticipationCodes GetTurnParticipationOfBoth(DirectedEdge edge) override;

  bool HasExits(JunctionId junction) override { return exits_ && exits_->HasExits(junction); }
  std::optional<MappedEdge> MapToOtherLevel(DirectedEdge edge) override {
    return upper_map_ ? upper_map_->Map<double>(edge) : std::nullopt;
  }
  std::optional<MappedEdgeF> MapToOtherLevelF(DirectedEdge edge) override {
    return upper_map_ ? upper_map_->Map<float>(edge) : std::nullopt;
  }
  bool HasLevelMaps() const override { return junction_map_ && edge_map_; }
  JunctionId LookupJunction(JunctionId junction) override;
  void MapEdgePartInto(DirectedEdge edge, Stretch stretch, CEdgesCollection& parts) override;

  void FlushCaches() override;

 private:
  void OpenLevelMaps(CNetworkLevelI* lower);
  void BindWeights();
  void ConfigureStarCursors(const CLevelAttributesImpl& attributes);

  const CNetWeightsCollectionIm& weights() const { return catalogue_.weights(); }
  CEditableWeightsEval& Editable(uint32_t weight) const;
  bool IsCursorInUse() const { return cursor_.GetRefCount() > 0; }
  Counted<CStarCursor> AcquireStarCursor();
  TopologyBlock BlockOf(JunctionId junction) const;
  EdgeEnds FindEdgeEnds(DirectedEdge edge);
  EdgeId EdgeOfRecord(uint32_t record_id) const;
  // Reads the stored codes of both directions of `edge`, and keeps them. Out of line, for the memo
  // answers most calls, and its look-up then needs no frame of its own.
  [[gnu::noinline]] uint32_t ReadParticipation(EdgeId edge);
  // After an edit, which may have changed the stored participation.
  void ForgetParticipation() { participation_.Clear(); }

  const uint32_t number_;
  const NetworkCommons& commons_;
  const CPassableI& barriers_;
  CTurnsDatabaseI* const turns_;  // null unless the turns file covers this level

  const Counted<CDataProvider> provider_;
  const Counted<CRouteDataCache> cache_;
  const CTopoManager topology_;
  std::optional<CExitsManager> exits_;
  std::optional<CInterLevelMapManager> upper_map_;
  std::optional<CJunctionMapManager> junction_map_;
  std::unique_ptr<CULEdgeMapperI> edge_map_;

  WeightCatalogue catalogue_;
  uint32_t length_weight_ = kNoWeight;
  CWeightsEvalI* block_id_ = nullptr;
  CWeightsEvalI* turn_participation_ = nullptr;  // may stay null
  // The stored participation of the edges read so far, both directions of an edge in one.
  ParticipationMemo participation_;
  // The ends of the edge last asked for: a search asks for the ends of the edge that it settles,
  // then whether the junction where it arrives is one of them.
  std::optional<DirectedEdge> ends_edge_;
  EdgeEnds ends_;
  // The ends that the level's stars have told lately.
  EdgeEndsMemo ends_memo_;

  // Holds the level while the embedded cursor is held, and lets go of the cursor's block when it is
  // given back, so that an idle cursor keeps no block beyond the cache's bound.
  class CursorParent final : public CUnkParentI {
   public:
    explicit CursorParent(CNetLevelDataSource& level) : level_(level) {}

    void ParentAddRef() override { level_.ParentAddRef(); }
    void ParentRelease() override {
      level_.cursor_.ReleaseTopology();
      level_.ParentRelease();  // last, for it may end the level
    }

   private:
    CNetLevelDataSource& level_;
  };

  StarContext star_context_;
  CursorParent cursor_parent_{*this};
  CStarCursor cursor_{&cursor_parent_, Residence::kEmbedded, star_context_};
};

}  // namespace jvx
