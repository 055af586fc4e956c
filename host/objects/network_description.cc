// The data element of a network dataset, and its network-wide directions settings. Both keep what
// they are given.

#include "host/api/network_description.h"

#include <map>
#include <string>
#include <utility>

#include "host/objects/classes.h"
#include "host/objects/host_object.h"
#include "platform/com/calls.h"
#include "platform/com/object.h"

namespace host {
namespace {

// Each property is stored by itself: no setter checks its value against another property or
// updates one. A caller that changes the attributes, for instance, has to bring the hierarchy
// attribute and the time zone attribute's name into line itself.
class NetworkDescription final
    : public Implements<ComObject, IDataElement, INetworkDescriptionElement,
                        INetworkDescriptionElement2> {
 public:
  HRESULT GetName(BSTR* out) override { return HandOut(out, name_); }
  HRESULT PutName(LPCOLESTR name) override { return Store(name_, TextOf(name)); }
  HRESULT GetCategory(BSTR* out) override { return HandOut(out, category_); }
  HRESULT PutCategory(LPCOLESTR category) override { return Store(category_, TextOf(category)); }
  HRESULT GetCatalogPath(BSTR* out) override { return HandOut(out, path_); }
  HRESULT PutCatalogPath(LPCOLESTR path) override { return Store(path_, TextOf(path)); }
  HRESULT GetDatasetType(DatasetType* out) override { return HandOut(out, type_); }
  // Records the type only; the other properties keep their values whatever type is set.
  HRESULT PutDatasetType(DatasetType type) override { return Store(type_, type); }

  // Hands out the stored array itself as an interface pointer, or null while none has been put.
  HRESULT GetAttributes(IArray** out) override { return HandOut(out, attributes_); }
  HRESULT PutAttributes(IArray* attributes) override { return Store(attributes_, attributes); }
  HRESULT GetSources(IArray** out) override { return HandOut(out, sources_); }
  HRESULT PutSources(IArray* sources) override { return Store(sources_, sources); }
  HRESULT GetNetworkType(int32_t* out) override { return HandOut(out, network_type_); }
  HRESULT PutNetworkType(int32_t type) override { return Store(network_type_, type); }
  HRESULT GetSpatialReference(ISpatialReference** out) override { return HandOut(out, reference_); }
  HRESULT PutSpatialReference(ISpatialReference* reference) override {
    return Store(reference_, reference);
  }
  HRESULT GetExtent(IEnvelope** out) override { return HandOut(out, extent_); }
  HRESULT PutExtent(IEnvelope* extent) override { return Store(extent_, extent); }
  HRESULT GetHierarchyAttribute(INetworkAttribute** out) override {
    return HandOut(out, hierarchy_);
  }
  // Kept apart from the attributes array, so putting an attribute here does not add it there.
  HRESULT PutHierarchyAttribute(INetworkAttribute* attribute) override {
    return Store(hierarchy_, attribute);
  }
  HRESULT GetHierarchyLevelCount(int32_t* out) override { return HandOut(out, level_count_); }
  // The count is a plain number beside the ranges: raising it creates no range, and lowering it
  // removes none.
  HRESULT PutHierarchyLevelCount(int32_t count) override { return Store(level_count_, count); }
  HRESULT GetHierarchyRange(int32_t level, int32_t* low, int32_t* high) override {
    // Both pointers are checked before either is written, so a call with one null pointer leaves
    // the other's target as it was.
    if (!low || !high) return E_POINTER;
    const auto found = ranges_.find(level);
    // A level that was never put is an error, not an empty range, and low and high stay unwritten.
    // After PutHierarchyRange(1, 1, 2), level 1 answers 1 and 2, while level 2 answers
    // E_INVALIDARG, even if the level count is 2.
    if (found == ranges_.end()) return E_INVALIDARG;
    std::tie(*low, *high) = found->second;
    return S_OK;
  }
  HRESULT PutHierarchyRange(int32_t level, int32_t low, int32_t high) override {
    // Adds the level or replaces its earlier range. Levels may come in any order and with gaps,
    // and low is not compared with high. The insertion can allocate, which is why it runs inside
    // Perform.
    return Perform([&] { ranges_[level] = {low, high}; });
  }
  HRESULT GetTimeZoneAttributeName(BSTR* out) override { return HandOut(out, zone_attribute_); }
  // Only the name is kept; whether the attributes hold one of that name is not looked up.
  HRESULT PutTimeZoneAttributeName(LPCOLESTR name) override {
    return Store(zone_attribute_, TextOf(name));
  }
  HRESULT GetTimeZoneTableName(BSTR* out) override { return HandOut(out, zone_table_); }
  HRESULT PutTimeZoneTableName(LPCOLESTR name) override { return Store(zone_table_, TextOf(name)); }
  HRESULT GetTrafficData(IUnknown** out) override { return HandOut(out, traffic_); }
  HRESULT PutTrafficData(IUnknown* data) override { return Store(traffic_, data); }
  HRESULT GetNetworkDirections(IUnknown** out) override { return HandOut(out, directions_); }
  // Taken as a bare IUnknown, so whoever reads it back has to query for the directions interfaces
  // it needs.
  HRESULT PutNetworkDirections(IUnknown* directions) override {
    return Store(directions_, directions);
  }
  HRESULT GetBuildable(VARIANT_BOOL* out) override { return HandOut(out, buildable_); }
  HRESULT PutBuildable(VARIANT_BOOL buildable) override { return Store(buildable_, buildable); }
  HRESULT GetTrafficIncidents(VARIANT_BOOL* out) override { return HandOut(out, incidents_); }
  HRESULT PutTrafficIncidents(VARIANT_BOOL incidents) override {
    return Store(incidents_, incidents);
  }

  HRESULT GetSettingsVersion(int32_t* out) override { return HandOut(out, settings_version_); }
  HRESULT PutSettingsVersion(int32_t version) override { return Store(settings_version_, version); }

 private:
  std::u16string name_;
  std::u16string category_;
  std::u16string path_;
  // A new element claims no particular dataset type until PutDatasetType is called.
  DatasetType type_ = DatasetType::kAny;
  ComPtr<IArray> attributes_;
  ComPtr<IArray> sources_;
  int32_t network_type_ = 0;
  ComPtr<ISpatialReference> reference_;
  ComPtr<IEnvelope> extent_;
  ComPtr<INetworkAttribute> hierarchy_;
  int32_t level_count_ = 0;
  // Low and high by level, holding just the levels that were put; its size need not equal
  // level_count_.
  std::map<int32_t, std::pair<int32_t, int32_t>> ranges_;
  std::u16string zone_attribute_;
  std::u16string zone_table_;
  ComPtr<IUnknown> traffic_;
  ComPtr<IUnknown> directions_;
  // Kept as VARIANT_BOOL, in which true is -1 and not 1, so the value goes in and out in the
  // interface's own form. A new element counts as buildable.
  VARIANT_BOOL buildable_ = VARIANT_TRUE;
  VARIANT_BOOL incidents_ = VARIANT_FALSE;
  int32_t settings_version_ = 0;
};

// One object answers for both the directions settings and the signposts, so a caller holding
// either interface reaches the other through QueryInterface. The two groups share no field, and
// setting one leaves the other alone.
class NetworkDirections final : public Implements<ComObject, INetworkDirections, ISignposts> {
 public:
  HRESULT GetDefaultOutputLengthUnits(int32_t* out) override { return HandOut(out, units_); }
  // The unit is stored as a number, without a check of its range.
  HRESULT PutDefaultOutputLengthUnits(int32_t units) override { return Store(units_, units); }
  HRESULT GetLengthAttributeName(BSTR* out) override { return HandOut(out, length_); }
  HRESULT PutLengthAttributeName(LPCOLESTR name) override { return Store(length_, TextOf(name)); }
  HRESULT GetTimeAttributeName(BSTR* out) override { return HandOut(out, time_); }
  HRESULT PutTimeAttributeName(LPCOLESTR name) override { return Store(time_, TextOf(name)); }
  HRESULT GetRoadClassAttributeName(BSTR* out) override { return HandOut(out, road_class_); }
  HRESULT PutRoadClassAttributeName(LPCOLESTR name) override {
    return Store(road_class_, TextOf(name));
  }

  HRESULT GetSignpostFeatureClassName(BSTR* out) override { return HandOut(out, signposts_); }
  // The class and the streets table are set separately, so one can be named while the other is
  // still empty.
  HRESULT PutSignpostFeatureClassName(LPCOLESTR name) override {
    return Store(signposts_, TextOf(name));
  }
  HRESULT GetSignpostStreetsTableName(BSTR* out) override {
    return HandOut(out, signpost_streets_);
  }
  HRESULT PutSignpostStreetsTableName(LPCOLESTR name) override {
    return Store(signpost_streets_, TextOf(name));
  }

 private:
  int32_t units_ = 0;
  std::u16string length_;
  std::u16string time_;
  std::u16string road_class_;
  std::u16string signposts_;
  std::u16string signpost_streets_;
};

}  // namespace

// The classes are local to this file, so this table is how the rest of the host gets to create
// them. Each entry pairs a class identifier with the function that makes a new object with the
// defaults above.
std::vector<HostClass> NetworkDescriptionClasses() {
  return {{kNetworkDescriptionClass, CreateComObject<NetworkDescription>},
          {kNetworkDirectionsClass, CreateComObject<NetworkDirections>}};
}

}  // namespace host
