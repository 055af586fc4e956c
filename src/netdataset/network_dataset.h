// A network description file (".rs") as the host sees it: a dataset with attributes and sources,
// whose queries hand out elements, enumerators and forward stars over the routing engine. The
// workspace makes one for each description of its folder and opens it at once; a dataset that
// fails to open is released. Every object that it hands out holds IJVXNetworkHelper and so keeps
// it alive. Apartment-bound.

#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "base/counted.h"
#include "com/unknown.h"
#include "host/api/metadata.h"
#include "host/api/network_dataset.h"
#include "host/api/network_description.h"
#include "netdataset/attribute_names.h"
#include "netdataset/element_makers.h"
#include "netdataset/network_helper.h"
#include "netdataset/realtime_traffic.h"
#include "netdataset/speed_table_links.h"
#include "network/extensions.h"
#include "network/weights/collection.h"
#include "plugin/dataset_interfaces.h"
#include "plugin/workspace/dataset_makers.h"

namespace jvx {

class CCommonDatabaseI;
class CDirDataDescriptor;
class CRoadGroupCalc;
class CNetworkDataDescriptor;
class CStreetsNetDataSourceI;
class CTimeConverterI;
class CTimeZoneReaderI;
class JVXWorkspaceFactory;
class JVXWorkspaceHelper;

// What a dataset needs of the layers above the engine.
struct NetworkDatasetServices {
  NetworkExtensions extensions = {};
  NetworkElementMakers elements = {};
};

// The turns files, time zones, time-dependent files, elements and forward stars of the library.
NetworkDatasetServices StandardNetworkServices();

// One hierarchy level: its edge source, and the value that "Hierarchy" reports for its edges.
struct NetworkLevelRecord {
  uint32_t level = 0;
  uint32_t hierarchy = 0;
  std::u16string source_name;
  std::u16string table_path;
  Counted<CEdgeSourceI> edges;
  ComPtr<IFeatureClass> feature_class;
  // The road class of an edge comes from the record of its level table.
  Counted<CCommonDatabaseI> table;
  std::shared_ptr<CRoadGroupCalc> road_groups;
  std::vector<uint32_t> road_group_fields;
  // By weight index, the weights found so far for reads without a time.
  std::vector<StaticEdgeWeight> static_weights;
};

// An edge's descriptor value, as the type of VARIANT that it becomes and the number in it.
struct EdgeDescriptorReading {
  enum class Kind : uint8_t {
    kTyped,    // the attribute's data type
    kBoolean,  // a restriction's verdict
    kInteger,  // a time zone
    kNull,
  };
  Kind kind = Kind::kNull;
  double value = 0;
};

struct JunctionSourceRecord {
  uint32_t id = kUnboundSourceId;
  std::u16string name;
  Counted<CJunctionSourceI> junctions;
  bool oid_lookup = false;  // the junctions table opened as a host table
  std::u16string table_path;
  ComPtr<ITable> table;
};

struct TurnSourceRecord {
  uint32_t id = kUnboundSourceId;
  std::u16string name;
  Counted<CTurnSourceI> turns;
  bool has_table = false;
  std::u16string table_path;
  ComPtr<ITable> table;
};

// How a restriction compares an element's value with its parameter.
enum class RestrictionKind : uint32_t {
  kPlain = 2,       // restricted unless 0
  kAboveLimit = 4,  // restricted when the value exceeds the parameter
  kBelowLimit = 5,  // restricted when the value falls short of it
};

struct AttributeUsageRecord {
  std::u16string name;
  RestrictionKind kind = RestrictionKind::kPlain;
  bool use_by_default = false;
  uint32_t element_mask = 0;
  bool soft = false;
  double soft_factor = 1;
  bool edges = false;
  bool turns = false;
  // Looked up on the first test that needs it.
  bool parameter_pending = true;
  ComPtr<INetworkAttributeParameter> parameter;
};

// Where the values of an attribute lie on each level, for edges or for turns.
struct AttributeFieldDef {
  static constexpr uint32_t kNoField = 0xFFFFFFFF;

  std::vector<uint32_t> fields;  // a weight index, a SpecialFieldId or kNoField per level
  std::vector<uint32_t>
      traffic_fields;       // instead, while the speeds are the stored ones; may be empty
  uint32_t definition = 0;  // index into the attribute definitions
  double factor = 1;
  int32_t usage = -1;  // index into the restriction records, or -1
};

struct NetworkAttributeEntry {
  // The host may change its data type at any time: values take the one it has when read.
  ComPtr<INetworkAttribute> attribute;
  int32_t edge_field = -1;  // index into the edge field definitions, or -1
  int32_t turn_field = -1;
  bool timeless = false;  // values are read without the query time: the time stays static
};

class JVXNetworkDataset final
    : public Implements<Unknown, IGeoDataset, IDataset, INetworkDataset, INetworkQuery3,
                        INetworkQuery64, INetworkQueryImpl, IFeatureClassContainer,
                        IDatasetComponent2, IJVXNetworkHelper, IJVXDatasetImpl, INativeTypeInfo,
                        IMetadata, IMetadataEdit> {
 public:
  static constexpr ClassIdentity kIdentity = {
      .name = u"JVXNetworkDataset", .error_source = u"\"wexoDataSourcesFile.JVXNetworkDataset\""};

  // Opens the host workspace of the description's folder and enters the name in the workspace's
  // registry. Nothing of the network is read yet.
  JVXNetworkDataset(JVXWorkspaceHelper& workspace, std::u16string_view description_path,
                    uint32_t container_index, NetworkDatasetServices services);

  // Once, right after construction. A dataset that fails is of no further use.
  HRESULT OpenNetworkDataset();

  // The value of "CacheSize" under the library's machine settings, of any type, as a 32-bit number;
  // empty without one, for 0, and for a value longer than four bytes.
  static std::optional<uint32_t> ReadNetworkCacheSize();

  // IGeoDataset
  HRESULT GetSpatialReference(ISpatialReference** out) override;
  HRESULT GetExtent(IEnvelope** out) override;

  // IDataset
  HRESULT GetName(BSTR* out) override;
  HRESULT GetNameObject(IName** out) override;
  HRESULT GetDisplayName(BSTR* out) override;
  HRESULT SetDisplayName(LPCOLESTR name) override;
  HRESULT GetDatasetType(DatasetType* out) override;
  HRESULT GetKindText(BSTR* out) override;
  HRESULT GetChildDatasets(IEnumDataset** out) override;
  HRESULT GetWorkspace(IWorkspace** out) override;
  HRESULT GetPropertyObject(IPropertySet** out) override;
  HRESULT CanCopy(VARIANT_BOOL* out) override;
  HRESULT Copy(LPCOLESTR new_name, IWorkspace* target, IDataset** out) override;
  HRESULT CanDelete(VARIANT_BOOL* out) override;
  HRESULT Delete() override;
  HRESULT CanRename(VARIANT_BOOL* out) override;
  HRESULT Rename(LPCOLESTR new_name) override;

  // INetworkDataset
  HRESULT GetReservedFlag(VARIANT_BOOL* out) override;
  HRESULT GetNetworkType(int32_t* out) override;
  HRESULT GetSupportsTurns(VARIANT_BOOL* out) override;
  HRESULT GetAttributeByID(int32_t id, INetworkAttribute** out) override;
  HRESULT GetAttributeByName(LPCOLESTR name, INetworkAttribute** out) override;
  HRESULT GetAttributeCount(uint32_t* out) override;
  HRESULT GetAttribute(int32_t index, INetworkAttribute** out) override;
  HRESULT GetSourceByID(uint32_t id, INetworkSource** out) override;
  HRESULT GetSourceByName(LPCOLESTR name, INetworkSource** out) override;
  HRESULT GetSourceCount(uint32_t* out) override;
  HRESULT GetSource(int32_t index, INetworkSource** out) override;
  HRESULT GetBuildState(int32_t* out) override;

  // INetworkQuery3
  HRESULT GetMaxEID(int32_t element_type, uint32_t* out) override;
  HRESULT GetJunctionLevelTotal(uint32_t* out) override;
  HRESULT GetElementCount(int32_t element_type, uint32_t* out) override;
  HRESULT GetTurnCount(uint32_t* out) override;
  HRESULT CreateForwardStar(INetworkForwardStar** out) override;
  HRESULT CreateForwardStarAdjacencies(INetworkForwardStarAdjacencies** out) override;
  HRESULT CreateNetworkElement(int32_t element_type, INetworkElement** out) override;
  HRESULT QueryEdgeByEID(uint32_t eid, EdgeDirection direction, INetworkElement* element) override {
    return BindEdgeByEID(eid, direction, {}, element);
  }
  HRESULT QueryJunctionByEID(uint32_t eid, INetworkElement* element) override {
    return BindJunctionByEID(eid, {}, element);
  }
  HRESULT QueryTurnByEID(uint32_t eid, INetworkElement* element) override;
  HRESULT QueryElementsByOID(uint32_t source_id, uint32_t oid, IEnumNetworkElement** out) override;
  HRESULT QueryEdgesByOIDAtPosition(uint32_t source_id, uint32_t oid, double position,
                                    VARIANT_BOOL exact, IEnumNetworkElement** out) override;
  HRESULT QueryEdgesByOIDRange(uint32_t source_id, uint32_t oid, double from, double to,
                               IEnumNetworkElement** out) override;
  HRESULT QueryElementsByType(int32_t element_type, IEnumNetworkElement** out) override;
  HRESULT QueryElementsByOIDs(uint32_t source_id, ILongArray* oids,
                              IEnumNetworkElement** out) override;
  HRESULT QueryElementsBySource(uint32_t source_id, IEnumNetworkElement** out) override;
  HRESULT ReservedQuery1(uint32_t, IUnknown*, IUnknown**) override { return S_FALSE; }
  HRESULT ReservedQuery2(uint32_t, IUnknown*, IUnknown**) override { return S_FALSE; }
  HRESULT GetElementTimeZone(INetworkElement* element, uint32_t* out) override;
  HRESULT ZoneLocalToUtc(uint32_t zone, double local, double* out) override;
  HRESULT ZoneUtcToLocal(uint32_t zone, double utc, double* out) override;
  HRESULT GetTrafficWindow(double reserved, double span, double* start, double* end) override;

  // INetworkQueryImpl
  HRESULT ReservedImpl1() override;
  HRESULT ReservedImpl2() override;
  HRESULT QueryTrafficEdges(uint32_t source_id, ILongArray* oids, int32_t attribute,
                            ITimeQuery* query, IEnumTrafficNetworkEdge** out) override;

  // INetworkQuery64
  HRESULT GetMaxEID(int32_t element_type, int64_t* out) override;
  HRESULT QueryEdgeByEID(int64_t eid, EdgeDirection direction, INetworkElement* element) override;
  HRESULT QueryJunctionByEID(int64_t eid, INetworkElement* element) override;
  HRESULT QueryTurnByEID(int64_t eid, INetworkElement* element) override;
  HRESULT QueryElementsByOID(uint32_t source_id, int64_t oid, IEnumNetworkElement** out) override;
  HRESULT QueryEdgesByOIDAtPosition(uint32_t source_id, int64_t oid, double position,
                                    IEnumNetworkElement** out) override;
  HRESULT QueryEdgesByOIDRange(uint32_t source_id, int64_t oid, double from, double to,
                               IEnumNetworkElement** out) override;
  HRESULT QueryElementsByOIDs(uint32_t source_id, IInt64Array* oids,
                              IEnumNetworkElement** out) override;

  // IFeatureClassContainer
  HRESULT GetClass(int32_t index, IFeatureClass** out) override;
  HRESULT GetClassByID(int32_t object_class_id, IFeatureClass** out) override;
  HRESULT GetClassByName(LPCOLESTR name, IFeatureClass** out) override;
  HRESULT GetClassCount(int32_t* out) override;
  HRESULT GetClassEnumerator(IUnknown** out) override;

  // IDatasetComponent2
  HRESULT GetDataElement(IUnknown** out) override;
  HRESULT GetParentDataset(IDataset** out) override;
  HRESULT GetDatasetID(int32_t* out) override;

  // IJVXDatasetImpl
  HRESULT GetDatasetPath(BSTR* out) override;
  HRESULT AttachWorkspaceObject(IUnknown* object) override { return object ? S_OK : E_POINTER; }

  // INativeTypeInfo: S_FALSE without a workspace.
  HRESULT GetNativeType(INativeType** out) override;

  // IMetadata and IMetadataEdit: the dataset keeps no metadata itself, its host workspace does.
  // A failing host call gives its code unchanged.
  HRESULT GetMetadata(IPropertySet** out) override;
  HRESULT SetMetadata(IPropertySet* metadata) override;
  HRESULT SynchronizeMetadata(int32_t action, int32_t force) override;
  HRESULT CanEditMetadata(VARIANT_BOOL* out) override;

  // IJVXNetworkHelper
  HRESULT GetNetworkLevelCount(uint32_t* out) override;
  HRESULT GetLevelNumber(int32_t level_index, uint32_t* out) override;
  HRESULT GetEdgeSource(uint32_t source_id, Counted<CEdgeSourceI>* out) override;
  HRESULT GetJunctionSource(Counted<CJunctionSourceI>* out) override;
  HRESULT GetTurnSource(Counted<CTurnSourceI>* out) override;
  HRESULT CreateEdgeElement(INetworkElement** out) override;
  HRESULT CreateJunctionElement(INetworkElement** out) override;
  HRESULT CreateTurnElement(INetworkElement** out) override;
  HRESULT GetEdgeDescriptorValue(uint32_t source_id, DirectedEdge edge, int32_t attribute,
                                 const TimeQuery& when, FractionSpan span, VARIANT* value,
                                 ValidityInterval* validity) override;
  HRESULT GetEdgeRestriction(uint32_t source_id, DirectedEdge edge, int32_t attribute,
                             bool* restricted) override;
  HRESULT GetEdgeRestrictions(uint32_t source_id, DirectedEdge edge,
                              std::span<const int32_t> attributes, bool* restricted) override;
  HRESULT GetRestrictionsOfEdges(uint32_t source_id, std::span<const DirectedEdge> edges,
                                 std::span<const int32_t> attributes, std::span<uint8_t> restricted,
                                 bool* stored) override;
  HRESULT GetStoredValuesVersion(uint32_t* version) override;
  HRESULT GetEdgeCostValue(uint32_t source_id, DirectedEdge edge, int32_t attribute,
                           const TimeQuery& when, FractionSpan span,
                           const AdjustmentReference* context, VARIANT* value,
                           ValidityInterval* validity) override;
  HRESULT GetEdgeFieldState(uint32_t source_id, DirectedEdge edge, int32_t attribute,
                            uint32_t* out) override;
  HRESULT GetJunctionValue(const MacroJunction& junction, int32_t attribute,
                           VARIANT* value) override;
  HRESULT GetTurnValue(const TurnRecord& turn, int32_t attribute, const TimeQuery& when,
                       VARIANT* value, ValidityInterval* validity) override;
  HRESULT GetTurnFieldState(const TurnRecord& turn, int32_t attribute, uint32_t* out) override;
  HRESULT BindEdgeByEID(uint32_t eid, EdgeDirection direction,
                        const Counted<CForwardStarAdjustmentsContainer>& context,
                        INetworkElement* element) override;
  HRESULT BindJunctionByEID(uint32_t eid, const Counted<CForwardStarAdjustmentsContainer>& context,
                            INetworkElement* element) override;
  HRESULT BindEdgeElement(uint32_t source_id, const EdgePartRecord& part,
                          const Counted<CForwardStarAdjustmentsContainer>& context,
                          INetworkElement* element) override;
  HRESULT BindJunctionElement(const MacroJunction& junction,
                              const Counted<CForwardStarAdjustmentsContainer>& context,
                              INetworkElement* element) override;
  HRESULT BindTurnElementEdges(const CEdgeCursor* edges, INetworkElement* element) override;
  HRESULT BindTurnElementRecord(const TurnRecord& turn, INetworkElement* element) override;
  HRESULT GetTimeZoneState(uint8_t* in_use, uint32_t* state) override;
  HRESULT DecodeEdgeEID(uint32_t eid, EdgeDirection direction, uint32_t* level,
                        EdgePartRecord* part) override;
  HRESULT IsMarkedAttribute(uint32_t attribute, VARIANT_BOOL* out) override;

  // For the open's parts and the tests.
  const std::vector<NetworkLevelRecord>& levels() const { return levels_; }
  const JunctionSourceRecord& junction_source() const { return junction_source_; }
  const TurnSourceRecord& turn_source() const { return turn_source_; }
  bool time_zones_in_use() const { return time_zones_in_use_; }

 private:
  ~JVXNetworkDataset() override;

  // The open's steps. Each throws what ends the open.
  void LoadNetworkDescriptions();
  NetworkExtensions NetworkExtensionsForOpen();
  Counted<CSMLLDatabaseI> OpenStreetsTable();
  void SetUpTimeZones();
  void BuildNetworkLevels();
  void BuildNetworkAttributes();
  void CollectEngineWeights();
  // Append the field definition of an attribute, restricted by the record `usage` or -1, and give
  // its time-dependence flags; empty, and nothing appended, when the levels lack its field.
  std::optional<uint32_t> BuildEdgeFieldDef(uint32_t definition, int32_t usage);
  std::optional<uint32_t> BuildTurnFieldDef(uint32_t definition, int32_t usage);
  void ResolveUnits(AttributeDefinition& attribute, bool builtin);
  SpeedTableLinks SpeedParameters(IArray& parameters);
  void FinishAttributeTables(IArray& attributes);
  void BuildNetworkSources();
  void BuildNetworkDescription();
  void SetTimeZoneAttribute(INetworkDescriptionElement& element);
  // Empty when the network has no speed that live traffic is measured against; else the time step
  // of its values, in seconds. Keeps the weight's index on each level.
  std::optional<double> FindTrafficSpeedWeight();
  void BuildNetworkDirections();
  void SetupSignposts(ISignposts& signposts);
  // A table of the description's folder, through the host's workspaces. A code of 0 or more is
  // the spatial reference that a table without one takes.
  ComPtr<ITable> OpenSourceTable(std::u16string_view href, int32_t spatial_reference);
  // Null when the table cannot be opened; memory that runs out is thrown.
  ComPtr<ITable> TryOpenSourceTable(std::u16string_view href, int32_t spatial_reference);

  // Appends the whole edge of a feature on the level of `source_id`, in the feature's direction,
  // and the edges above that carry it.
  void CollectFeatureEdges(uint32_t source_id, uint32_t oid, CEdgeCursor& edges);
  // Throw ComError: 0x80042262 for a bad edge source id, 0x80042289 for an unknown attribute.
  NetworkLevelRecord& EdgeLevel(uint32_t source_id);
  const NetworkAttributeEntry& Attribute(int32_t id) const;
  // What the attribute object answers now; throws ComError with its failure.
  static NetworkAttributeDataType DataTypeOf(const NetworkAttributeEntry& entry);
  // The dataset's own sources; E_UNEXPECTED once it has been deleted.
  CJunctionSourceI& Junctions() const;
  CTurnSourceI& Turns() const;
  void CopyDescribedTables(IWorkspace& target, std::u16string_view target_folder);
  // Lets go of the network's files, which must be closed before they can be removed.
  void Close();
  // The engine's road class of the edge, from the directions' road-group filters. Throws ComError
  // E_FAIL when the edge's record, or a value of it that the filters need, cannot be read.
  int32_t ReadEdgeRoadGroup(NetworkLevelRecord& level, DirectedEdge edge);
  bool ApplyRestrictionTest(const AttributeFieldDef& field, double value);
  // An edge's descriptor value before it becomes a VARIANT; throws what reading it throws.
  EdgeDescriptorReading ReadEdgeDescriptor(NetworkLevelRecord& level, uint32_t source_id,
                                           const NetworkAttributeEntry& entry, DirectedEdge edge,
                                           const TimeQuery& when, const FractionSpan& span,
                                           ValidityInterval* validity);
  // GetEdgeRestriction's answer for an edge of the level: a failure that the reading throws is
  // thrown, one of the value's type is returned.
  HRESULT TestEdgeRestriction(NetworkLevelRecord& level, uint32_t source_id,
                              const NetworkAttributeEntry& entry, DirectedEdge edge,
                              bool* restricted);
  // The weight that carries an edge attribute on a level: the static time while every road group
  // has its stored speed, where the level has one, else the attribute's own.
  uint32_t EdgeFieldOf(const AttributeFieldDef& field, uint32_t level) const;
  bool IsOpen() const { return description_element_ != nullptr; }

  // Hands out the interface `iid` of what `make` returns.
  template <typename Interface, typename Make>
  HRESULT HandOutMade(Interface** out, const GUID& iid, Make&& make) {
    if (!out) return E_POINTER;
    *out = nullptr;
    return Guard([&] {
      const ComPtr<IUnknown> made = make();
      return made->QueryInterface(iid, reinterpret_cast<void**>(out));
    });
  }

  JVXWorkspaceFactory& factory_;
  ComPtr<IUnknown> workspace_helper_;
  JVXWorkspaceHelper& workspace_;
  ComPtr<IWorkspace> host_workspace_;
  NetworkDatasetServices services_;
  std::u16string path_;
  std::u16string name_;
  std::u16string display_name_;
  std::u16string type_description_;
  int32_t dataset_id_ = -1;  // the description's place among those of its folder

  Counted<CNetworkDataDescriptor> description_;
  Counted<CDirDataDescriptor> directions_;
  std::u16string streets_path_;
  Counted<CStreetsNetDataSourceI> network_;
  ComPtr<ISpatialReference> spatial_reference_;
  ComPtr<IEnvelope> extent_;

  std::vector<NetworkLevelRecord> levels_;
  JunctionSourceRecord junction_source_;
  TurnSourceRecord turn_source_;
  std::vector<std::pair<std::u16string, ComPtr<IFeatureClass>>> feature_classes_;

  Counted<CTimeConverterI> zone_converter_;
  std::optional<RealtimeTraffic> live_traffic_;
  bool time_zones_in_use_ = false;

  std::vector<NetworkAttributeEntry> attributes_;
  std::vector<int32_t> attribute_ids_;  // by attribute id: an index into attributes_, or -1
  std::vector<AttributeDefinition> definitions_;
  std::vector<AttributeFieldDef> edge_fields_;
  std::vector<AttributeFieldDef> turn_fields_;
  std::vector<AttributeUsageRecord> restrictions_;
  std::vector<uint32_t> marked_attributes_;
  uint32_t traffic_attribute_ = 0xFFFFFFFF;
  std::vector<uint32_t> traffic_speed_weights_;  // by level; empty without a traffic speed
  Counted<CRoadGroupsComparer> comparer_;
  ComPtr<IArray> attributes_array_;
  ComPtr<IArray> sources_array_;
  ComPtr<INetworkAttribute> hierarchy_attribute_;
  ComPtr<INetworkDescriptionElement> description_element_;  // set once the open is done
};

// A dataset of the workspace, opened; throws ComError with the open's result.
ComPtr<IDataset> OpenNetworkDataset(const NetworkDatasetRequest& request,
                                    NetworkDatasetServices services);

}  // namespace jvx
