// The enumerators of edges, junctions and turns that the dataset's queries hand out. Each makes one
// element on its first use and hands out that same object, bound anew, on every next: a host that
// keeps an element across a next sees it change.

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "com/unknown.h"
#include "netdataset/element_base.h"
#include "netdataset/network_elements.h"
#include "network/services/edge_source.h"
#include "network/services/junction_collection.h"
#include "network/turn/record.h"
#include "platform/com/calls.h"
#include "platform/com/com_error.h"

namespace jvx {
namespace {

// `Source` binds the element to its next one, or answers false at the end.
template <typename Source>
class ElementEnum final : public Implements<Unknown, IEnumNetworkElement> {
 public:
  static constexpr ClassIdentity kIdentity = {.name = Source::kName,
                                              .error_source = Source::kErrorSource};

  ElementEnum(IJVXNetworkHelper& helper, Source source)
      : Implements(kIdentity), helper_(&helper), source_(std::move(source)) {}

  // Only the source goes back to its start. The element stays, so the next round binds the same
  // object again.
  HRESULT Reset() override {
    return Guard([&] {
      source_.Reset();
      return S_OK;
    });
  }
  HRESULT Next(INetworkElement** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    return Guard([&] {
      // The element is made before the source is asked, so even an empty enumeration makes one,
      // and a failure to make it is reported ahead of the end.
      if (!element_) ThrowIfFailed((helper_.get()->*Source::kCreate)(element_.Put()));
      // At the end the caller gets S_FALSE and the null set above. A failed binding throws
      // instead, and Guard turns that into the HRESULT, so the two can be told apart.
      if (!source_.BindNext(*helper_, element_.get())) return S_FALSE;
      return HandOut(out, element_);
    });
  }

 private:
  ComPtr<IJVXNetworkHelper> helper_;
  Source source_;
  ComPtr<INetworkElement> element_;
};

template <typename Source>
ComPtr<IUnknown> MakeEnum(IJVXNetworkHelper& helper, Source source) {
  return MakeCom<ElementEnum<Source>>(helper, std::move(source)).template As<IUnknown>();
}

// The parts that a cursor lists.
struct CursorEdges {
  static constexpr auto kCreate = &IJVXNetworkHelper::CreateEdgeElement;
  static constexpr std::u16string_view kName = u"JVXEnumEdges";
  static constexpr std::u16string_view kErrorSource = u"\"wexoJVXNetwork.JVXEnumEdges\"";

  void Reset() { next = 0; }
  bool BindNext(IJVXNetworkHelper& helper, INetworkElement* element) {
    if (next >= edges.size()) return false;
    // The position moves on before the binding: if that throws, the next call goes on with the
    // following part instead of failing on the same one.
    const LevelEdgePart& part = edges[next++];
    // The empty context replaces whatever the element held, so an edge from here carries no
    // forward star's adjustments.
    ThrowIfFailed(helper.BindEdgeElement(part.level, part.part, {}, element));
    return true;
  }

  CEdgeCursor edges = {};
  size_t next = 0;
};

// The directed edge of each feature in one direction: one element for each object id. The host
// knows it as an edge enumerator like the others.
struct FeatureEdges {
  static constexpr auto kCreate = &IJVXNetworkHelper::CreateEdgeElement;
  static constexpr std::u16string_view kName = CursorEdges::kName;
  static constexpr std::u16string_view kErrorSource = CursorEdges::kErrorSource;

  void Reset() { next = 0; }
  bool BindNext(IJVXNetworkHelper& helper, INetworkElement* element) {
    // One call may use up several ids. With oids {7, 8, 9} and 8 missing from the level, the
    // second call passes over 8, binds 9 and leaves next at 3.
    while (next < oids.size()) {
      // A feature that the level lacks has no edges.
      const std::optional<DirectedEdgeOfRecord> found = FindDirectedEdgeOfRecord(
          *edges, oids[next++], /*stored_order=*/direction == EdgeDirection::kAlong);
      if (!found) continue;
      const DirectedEdge edge = found->edge;
      // The against flag has to belong to this very edge, because the dataset works out both the
      // EID and the element's direction from the pair.
      ThrowIfFailed(helper.BindEdgeElement(
          source_id, {.edge = edge, .against = edges->IsReversed(edge)}, {}, element));
      return true;
    }
    return false;
  }

  uint32_t source_id = 0;
  Counted<CEdgeSourceI> edges = {};
  std::vector<uint32_t> oids = {};
  EdgeDirection direction = EdgeDirection::kAlong;
  size_t next = 0;
};

// Every edge of some levels, each once: in the direction of its stored shape.
struct LevelEdges {
  static constexpr auto kCreate = &IJVXNetworkHelper::CreateEdgeElement;
  static constexpr std::u16string_view kName = u"JVXEnumAllEdges";
  static constexpr std::u16string_view kErrorSource = u"\"wexoJVXNetwork.JVXEnumAllEdges\"";

  void Reset() {
    level = 0;
    next = 0;
  }
  bool BindNext(IJVXNetworkHelper& helper, INetworkElement* element) {
    // Both positions are members, so a call resumes where the last one stopped. next must go back
    // to 0 together with the step to another level, or that level's first edges would be left out.
    for (; level < levels.size(); ++level, next = 0) {
      CEdgeSourceI& edges = *levels[level].second;
      for (; next < edges.GetDirectedEdgeCount(); ++next) {
        // With four directed edges of which 1 and 3 are reversed, the calls bind 0 and 2 and then
        // go on to the next level.
        if (edges.IsReversed(next)) continue;
        // The return bypasses the loop's own increment, so next has to move on here; otherwise
        // every call would bind the same edge.
        ThrowIfFailed(helper.BindEdgeElement(levels[level].first, {.edge = next++}, {}, element));
        return true;
      }
    }
    return false;
  }

  // Level numbers with their edge sources. The number is what BindEdgeElement takes as the source
  // id, and the counted reference keeps each source alive as long as the enumerator.
  std::vector<std::pair<uint32_t, Counted<CEdgeSourceI>>> levels = {};
  size_t level = 0;
  DirectedEdge next = 0;
};

struct JunctionRecords {
  static constexpr std::u16string_view kName = u"JVXEnumJunctions";
  static constexpr std::u16string_view kErrorSource = u"\"wexoJVXNetwork.JVXEnumJunctions\"";
  static constexpr auto kCreate = &IJVXNetworkHelper::CreateJunctionElement;

  void Reset() { junctions.Reset(); }
  bool BindNext(IJVXNetworkHelper& helper, INetworkElement* element) {
    const std::optional<MacroJunction> junction = junctions.Next();
    if (!junction) return false;
    ThrowIfFailed(helper.BindJunctionElement(*junction, {}, element));
    return true;
  }

  CJunctionEnum junctions;
};

struct TurnRecords {
  static constexpr std::u16string_view kName = u"JVXEnumTurns";
  static constexpr std::u16string_view kErrorSource = u"\"wexoJVXNetwork.JVXEnumTurns\"";
  static constexpr auto kCreate = &IJVXNetworkHelper::CreateTurnElement;

  void Reset() { turns->Reset(); }
  bool BindNext(IJVXNetworkHelper& helper, INetworkElement* element) {
    const std::optional<TurnRecord> turn = turns->Next();
    if (!turn) return false;
    ThrowIfFailed(helper.BindTurnElementRecord(*turn, element));
    return true;
  }

  // Shared, not copied: the position is in the turn enumerator itself, so another holder that
  // advances or resets it moves this enumeration too.
  Counted<CTurnEnumI> turns;
};

// Called while an enumerator is being made, so a bad source id throws there and not at the first
// Next.
Counted<CEdgeSourceI> EdgeSourceOf(IJVXNetworkHelper& helper, uint32_t source_id) {
  Counted<CEdgeSourceI> edges;
  ThrowIfFailed(helper.GetEdgeSource(source_id, &edges));
  return edges;
}

}  // namespace

ComPtr<IUnknown> MakeEdgeCursorEnum(IJVXNetworkHelper& helper, CEdgeCursor edges) {
  CursorEdges cursor;
  cursor.edges = std::move(edges);
  return MakeEnum(helper, std::move(cursor));
}

ComPtr<IUnknown> MakeJunctionEnum(IJVXNetworkHelper& helper, Counted<CJVXJunctionCollI> junctions) {
  return MakeEnum(helper, JunctionRecords{.junctions = CJunctionEnum(std::move(junctions))});
}

// The turns are not reset here, so the enumeration starts wherever the given enumerator stands.
ComPtr<IUnknown> MakeTurnEnum(IJVXNetworkHelper& helper, Counted<CTurnEnumI> turns) {
  return MakeEnum(helper, TurnRecords{.turns = std::move(turns)});
}

// Sets the enumerator makers only; those for single elements, forward stars and adjacencies stay
// as the caller left them.
void AddEnumeratorMakers(NetworkElementMakers& makers) {
  makers.edges_of_cursor = MakeEdgeCursorEnum;
  makers.edges_of_feature = [](IJVXNetworkHelper& helper, uint32_t source_id, uint32_t oid,
                               double from, double to) {
    FeatureEdges edges;
    edges.source_id = source_id;
    edges.edges = EdgeSourceOf(helper, source_id);
    edges.oids = {oid};
    // Only the order of the two fractions counts: 0.2 to 0.8 gives kAlong, 0.8 to 0.2 gives
    // kAgainst, and equal ones give kAlong.
    edges.direction = to >= from ? EdgeDirection::kAlong : EdgeDirection::kAgainst;
    return MakeEnum(helper, std::move(edges));
  };
  makers.edges_of_features = [](IJVXNetworkHelper& helper, uint32_t source_id, ILongArray& oids) {
    FeatureEdges edges;
    edges.source_id = source_id;
    edges.edges = EdgeSourceOf(helper, source_id);
    // The ids are copied out now, so later changes to the host's array do not reach the
    // enumerator. Their order is kept, and an id listed twice is handed out twice.
    const int32_t count = Ask(&oids, &ILongArray::GetCount);
    for (int32_t i = 0; i < count; ++i) {
      edges.oids.push_back(static_cast<uint32_t>(Ask(&oids, &ILongArray::GetElement, i)));
    }
    edges.direction = EdgeDirection::kAlong;
    return MakeEnum(helper, std::move(edges));
  };
  makers.all_edges = [](IJVXNetworkHelper& helper, std::optional<uint32_t> level) {
    LevelEdges edges;
    if (level) {
      edges.levels.emplace_back(*level, EdgeSourceOf(helper, *level));
    } else {
      uint32_t count = 0;
      ThrowIfFailed(helper.GetNetworkLevelCount(&count));
      for (uint32_t i = 0; i < count; ++i) {
        uint32_t number = 0;
        // The loop counts level indexes, but sources are looked up and edges bound by level
        // number, so each index is translated first.
        ThrowIfFailed(helper.GetLevelNumber(static_cast<int32_t>(i), &number));
        edges.levels.emplace_back(number, EdgeSourceOf(helper, number));
      }
    }
    return MakeEnum(helper, std::move(edges));
  };
  makers.junctions = MakeJunctionEnum;
  makers.turns = MakeTurnEnum;
}

}  // namespace jvx
