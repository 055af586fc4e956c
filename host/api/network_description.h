// The data element in which the host describes a network dataset: its attributes, sources,
// hierarchy, time zones, traffic data and driving directions, and the network-wide directions
// settings.

#pragma once

#include <cstdint>

#include "host/api/collections.h"
#include "host/api/geometry.h"
#include "host/api/network_dataset.h"
#include "host/api/spatial_reference.h"

inline constexpr GUID kNetworkDescriptionClass = MakeGuid("FF8808B7-E50C-45FE-84EA-1C061D7431F6");

// What every data element answers.
struct IDataElement : IUnknown {
  static constexpr GUID kIid = kDataElementIid;

  virtual HRESULT GetName(BSTR* name) = 0;
  virtual HRESULT PutName(LPCOLESTR name) = 0;
  virtual HRESULT GetCategory(BSTR* category) = 0;
  virtual HRESULT PutCategory(LPCOLESTR category) = 0;
  // The dataset's path without its extension.
  virtual HRESULT GetCatalogPath(BSTR* path) = 0;
  virtual HRESULT PutCatalogPath(LPCOLESTR path) = 0;
  virtual HRESULT GetDatasetType(DatasetType* type) = 0;
  virtual HRESULT PutDatasetType(DatasetType type) = 0;
};

struct INetworkDescriptionElement : IUnknown {
  static constexpr GUID kIid = MakeGuid("71E4AA21-1957-4224-B505-984C189AA520");

  // IArray of INetworkAttribute.
  virtual HRESULT GetAttributes(IArray** attributes) = 0;
  virtual HRESULT PutAttributes(IArray* attributes) = 0;
  // IArray of INetworkSource.
  virtual HRESULT GetSources(IArray** sources) = 0;
  virtual HRESULT PutSources(IArray* sources) = 0;
  virtual HRESULT GetNetworkType(int32_t* type) = 0;
  virtual HRESULT PutNetworkType(int32_t type) = 0;
  virtual HRESULT GetSpatialReference(ISpatialReference** reference) = 0;
  virtual HRESULT PutSpatialReference(ISpatialReference* reference) = 0;
  virtual HRESULT GetExtent(IEnvelope** extent) = 0;
  virtual HRESULT PutExtent(IEnvelope* extent) = 0;
  // The attribute of the hierarchy, and the number of its levels.
  virtual HRESULT GetHierarchyAttribute(INetworkAttribute** attribute) = 0;
  virtual HRESULT PutHierarchyAttribute(INetworkAttribute* attribute) = 0;
  virtual HRESULT GetHierarchyLevelCount(int32_t* count) = 0;
  virtual HRESULT PutHierarchyLevelCount(int32_t count) = 0;
  // The hierarchy values that rank `level`, from `low` to `high`.
  virtual HRESULT GetHierarchyRange(int32_t level, int32_t* low, int32_t* high) = 0;
  virtual HRESULT PutHierarchyRange(int32_t level, int32_t low, int32_t high) = 0;
  // The attribute that gives each element's zone, and the table of zones relative to the dataset.
  virtual HRESULT GetTimeZoneAttributeName(BSTR* name) = 0;
  virtual HRESULT PutTimeZoneAttributeName(LPCOLESTR name) = 0;
  virtual HRESULT GetTimeZoneTableName(BSTR* name) = 0;
  virtual HRESULT PutTimeZoneTableName(LPCOLESTR name) = 0;
  // An ITrafficData, or null.
  virtual HRESULT GetTrafficData(IUnknown** data) = 0;
  virtual HRESULT PutTrafficData(IUnknown* data) = 0;
  // An INetworkDirections, or null.
  virtual HRESULT GetNetworkDirections(IUnknown** directions) = 0;
  virtual HRESULT PutNetworkDirections(IUnknown* directions) = 0;
  // Whether the host may build the network again from its sources.
  virtual HRESULT GetBuildable(VARIANT_BOOL* buildable) = 0;
  virtual HRESULT PutBuildable(VARIANT_BOOL buildable) = 0;
  // Whether the traffic data come with incidents as well as speeds.
  virtual HRESULT GetTrafficIncidents(VARIANT_BOOL* incidents) = 0;
  virtual HRESULT PutTrafficIncidents(VARIANT_BOOL incidents) = 0;
};

// Settings of the element added later; a dataset that fills them says in which version.
struct INetworkDescriptionElement2 : IUnknown {
  static constexpr GUID kIid = MakeGuid("F511706E-DC11-49EA-B6E4-A95BE4AA8188");

  virtual HRESULT GetSettingsVersion(int32_t* version) = 0;
  virtual HRESULT PutSettingsVersion(int32_t version) = 0;
};

inline constexpr GUID kNetworkDirectionsClass = MakeGuid("F921BD59-A8AD-4425-B5A0-75BCE88D22FE");

// Network-wide settings of driving directions.
struct INetworkDirections : IUnknown {
  static constexpr GUID kIid = MakeGuid("ACDA7B59-B41F-48B8-A1CE-582FE481053F");

  // A host unit code: kilometers or miles.
  virtual HRESULT GetDefaultOutputLengthUnits(int32_t* units) = 0;
  virtual HRESULT PutDefaultOutputLengthUnits(int32_t units) = 0;
  virtual HRESULT GetLengthAttributeName(BSTR* name) = 0;
  virtual HRESULT PutLengthAttributeName(LPCOLESTR name) = 0;
  virtual HRESULT GetTimeAttributeName(BSTR* name) = 0;
  virtual HRESULT PutTimeAttributeName(LPCOLESTR name) = 0;
  virtual HRESULT GetRoadClassAttributeName(BSTR* name) = 0;
  virtual HRESULT PutRoadClassAttributeName(LPCOLESTR name) = 0;
};

// Where a network's signposts are: a feature class and its table of streets, as "file:base".
struct ISignposts : IUnknown {
  static constexpr GUID kIid = MakeGuid("E44759D6-D13B-4E36-93CE-1E755F3177D5");

  virtual HRESULT GetSignpostFeatureClassName(BSTR* name) = 0;
  virtual HRESULT PutSignpostFeatureClassName(LPCOLESTR name) = 0;
  virtual HRESULT GetSignpostStreetsTableName(BSTR* name) = 0;
  virtual HRESULT PutSignpostStreetsTableName(LPCOLESTR name) = 0;
};
