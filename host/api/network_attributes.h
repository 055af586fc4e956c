// The descriptions of a network dataset that the host can keep in its documents: attributes, their
// parameters, and the sources of elements.

#pragma once

#include <cstdint>

#include "host/api/collections.h"
#include "host/api/objects.h"

enum class NetworkAttributeDataType : int32_t { kInteger, kFloat, kDouble, kBoolean };
enum class NetworkAttributeUsageType : int32_t { kCost, kDescriptor, kRestriction, kHierarchy };
enum class NetworkElementType : int32_t { kJunction = 1, kEdge = 2, kTurn = 3 };
// Which way an edge is taken: along its shape or against it. An edge element that is not bound
// answers kNone, and the calls that take a direction only for edges take kNone for the others.
enum class EdgeDirection : int32_t { kNone = 0, kAlong = 1, kAgainst = 2 };
// Whether a direction that the host passes is one of the two of an edge.
constexpr bool IsEdgeDirection(EdgeDirection direction) {
  return direction == EdgeDirection::kAlong || direction == EdgeDirection::kAgainst;
}
enum class NetworkSourceType : int32_t {
  kNetworkSource,
  kSystemJunction,
  kJunctionFeature,
  kEdgeFeature,
  kTurnFeature,
};
enum class NetworkParameterUsageType : int32_t { kGeneral, kRestriction };

struct INetworkAttribute : IUnknown {
  static constexpr GUID kIid = MakeGuid("AE92A9B6-9C80-41B1-B84D-765F18B43625");

  virtual HRESULT GetName(BSTR* name) = 0;
  virtual HRESULT PutName(LPCOLESTR name) = 0;
  virtual HRESULT GetID(int32_t* id) = 0;
  virtual HRESULT GetDataType(NetworkAttributeDataType* type) = 0;
  virtual HRESULT PutDataType(NetworkAttributeDataType type) = 0;
  virtual HRESULT GetUsageType(NetworkAttributeUsageType* type) = 0;
  virtual HRESULT PutUsageType(NetworkAttributeUsageType type) = 0;
  // A host unit code.
  virtual HRESULT GetUnits(int32_t* units) = 0;
  virtual HRESULT PutUnits(int32_t units) = 0;
};

struct INetworkAttribute2 : Extends<INetworkAttribute> {
  static constexpr GUID kIid = MakeGuid("18793A18-1432-4B6E-ADFC-63470D92223F");

  // An IArray of INetworkAttributeParameter, or null.
  virtual HRESULT GetParameters(IArray** parameters) = 0;
  virtual HRESULT PutParameters(IArray* parameters) = 0;
  // Hands the parameters' values to whatever computes the attribute.
  virtual HRESULT PushParameterValues() = 0;
  virtual HRESULT GetUseByDefault(VARIANT_BOOL* used) = 0;
  virtual HRESULT PutUseByDefault(VARIANT_BOOL used) = 0;
};

struct INetworkAttribute3 : Extends<INetworkAttribute2> {
  static constexpr GUID kIid = MakeGuid("64C3D5A7-7C12-4290-B458-15D8C76CD688");

  virtual HRESULT UseByDefaultForElementType(NetworkElementType type, VARIANT_BOOL* used) = 0;
};

struct INetworkAttributeParameter : IUnknown {
  static constexpr GUID kIid = MakeGuid("51E6E103-27B3-472F-9502-001C631064B3");

  virtual HRESULT GetName(BSTR* name) = 0;
  virtual HRESULT PutName(LPCOLESTR name) = 0;
  virtual HRESULT GetDefaultValue(VARIANT* value) = 0;
  virtual HRESULT PutDefaultValue(const VARIANT& value) = 0;
  virtual HRESULT GetValue(VARIANT* value) = 0;
  virtual HRESULT PutValue(const VARIANT& value) = 0;
  virtual HRESULT GetVarType(VARTYPE* type) = 0;
  virtual HRESULT PutVarType(VARTYPE type) = 0;
};

struct INetworkAttributeParameter2 : Extends<INetworkAttributeParameter> {
  static constexpr GUID kIid = MakeGuid("D4EF63A8-E754-4B09-B282-AFBC6DCBF5E9");

  virtual HRESULT GetParameterUsageType(NetworkParameterUsageType* type) = 0;
  virtual HRESULT PutParameterUsageType(NetworkParameterUsageType type) = 0;
};

inline constexpr GUID kNetworkSourceDirectionsClass =
    MakeGuid("29E5825C-6BCD-4063-A6DA-F943E8B262BD");

// How driving directions describe the elements of a source: which fields hold the parts of street
// names, the shields, the administrative area, and the other attributes that directions quote.
struct INetworkSourceDirections : IUnknown {
  static constexpr GUID kIid = MakeGuid("DFE6C801-152D-4D0F-B3AA-54331384D777");

  virtual HRESULT GetShields(IUnknown** shields) = 0;
  virtual HRESULT PutShields(IUnknown* shields) = 0;
  virtual HRESULT GetAdminAreaFieldName(BSTR* field) = 0;
  virtual HRESULT PutAdminAreaFieldName(LPCOLESTR field) = 0;
  // IArray of IStreetNameFields, in the order of their priorities.
  virtual HRESULT GetStreetNameFields(IArray** fields) = 0;
  virtual HRESULT PutStreetNameFields(IArray* fields) = 0;
  // IArray of IAttributeFieldMapping.
  virtual HRESULT GetAttributeFieldMappings(IArray** mappings) = 0;
  virtual HRESULT PutAttributeFieldMappings(IArray* mappings) = 0;
};

inline constexpr GUID kShieldsClass = MakeGuid("F2D646B4-F0D6-40B5-A798-823C1BFA4E99");

// Where the road shields of a source are read: a type field and a number field, or one field that
// holds both; and what each shield type stands for, when the types are looked up in a table.
struct IShields : IUnknown {
  static constexpr GUID kIid = MakeGuid("9E82750B-BDDC-40A1-9A63-FF699FFC55E1");

  virtual HRESULT GetShieldTypeFieldName(BSTR* field) = 0;
  virtual HRESULT PutShieldTypeFieldName(LPCOLESTR field) = 0;
  virtual HRESULT GetShieldNumberFieldName(BSTR* field) = 0;
  virtual HRESULT PutShieldNumberFieldName(LPCOLESTR field) = 0;
  virtual HRESULT GetCombinedFieldName(BSTR* field) = 0;
  virtual HRESULT PutCombinedFieldName(LPCOLESTR field) = 0;
  virtual HRESULT GetUseCombinedField(VARIANT_BOOL* use) = 0;
  virtual HRESULT PutUseCombinedField(VARIANT_BOOL use) = 0;
  virtual HRESULT GetShieldDescriptionCount(int32_t* count) = 0;
  // In the order in which they were added. kErrorIndexOutOfRange for an index out of range.
  virtual HRESULT GetShieldDescription(int32_t index, BSTR* type, BSTR* description) = 0;
  virtual HRESULT RemoveAllShieldDescriptions() = 0;
  virtual HRESULT AddShieldDescription(LPCOLESTR type, LPCOLESTR description) = 0;
};

inline constexpr GUID kStreetNameFieldsClass = MakeGuid("FE4B2823-407B-418E-AB25-40D85767EA24");

// The fields that hold the parts of one way to name a street. Empty names stand for no field.
struct IStreetNameFields : IUnknown {
  static constexpr GUID kIid = MakeGuid("195DEE8D-4025-49AE-A76B-3A198D110FDB");

  virtual HRESULT GetPrefixFieldName(BSTR* field) = 0;
  virtual HRESULT PutPrefixFieldName(LPCOLESTR field) = 0;
  virtual HRESULT GetPrefixTypeFieldName(BSTR* field) = 0;
  virtual HRESULT PutPrefixTypeFieldName(LPCOLESTR field) = 0;
  virtual HRESULT GetStreetNameFieldName(BSTR* field) = 0;
  virtual HRESULT PutStreetNameFieldName(LPCOLESTR field) = 0;
  virtual HRESULT GetSuffixTypeFieldName(BSTR* field) = 0;
  virtual HRESULT PutSuffixTypeFieldName(LPCOLESTR field) = 0;
  virtual HRESULT GetSuffixFieldName(BSTR* field) = 0;
  virtual HRESULT PutSuffixFieldName(LPCOLESTR field) = 0;
  // 1 for the first choice.
  virtual HRESULT GetPriority(int32_t* priority) = 0;
  virtual HRESULT PutPriority(int32_t priority) = 0;
  virtual HRESULT GetDirectionFieldName(BSTR* field) = 0;
  virtual HRESULT PutDirectionFieldName(LPCOLESTR field) = 0;
  virtual HRESULT GetLanguageFieldName(BSTR* field) = 0;
  virtual HRESULT PutLanguageFieldName(LPCOLESTR field) = 0;
  virtual HRESULT GetFullNameFieldName(BSTR* field) = 0;
  virtual HRESULT PutFullNameFieldName(LPCOLESTR field) = 0;
};

inline constexpr GUID kAttributeFieldMappingClass =
    MakeGuid("1AAADF55-7530-4CA5-9D41-90FF94C91C5A");

// The field that holds an attribute of directions, for each direction of travel.
struct IAttributeFieldMapping : IUnknown {
  static constexpr GUID kIid = MakeGuid("83A34C32-8230-4F0E-A647-E63765CE7AF4");

  virtual HRESULT PutAttributeName(LPCOLESTR name) = 0;
  virtual HRESULT GetAttributeName(BSTR* name) = 0;
  virtual HRESULT PutFieldName(EdgeDirection direction, LPCOLESTR field) = 0;
  // An empty name for a direction without a field.
  virtual HRESULT GetFieldName(EdgeDirection direction, BSTR* field) = 0;
};

struct INetworkSource : IUnknown {
  static constexpr GUID kIid = MakeGuid("10F8D75C-1D54-4F2A-8CE8-FB7D50A0DF1D");

  virtual HRESULT GetID(int32_t* id) = 0;
  virtual HRESULT GetElementType(NetworkElementType* type) = 0;
  // A source of this library has no network of its own to name: the value is left as it is.
  virtual HRESULT GetNetworkDataset(IUnknown** network) = 0;
  virtual HRESULT GetName(BSTR* name) = 0;
  virtual HRESULT PutName(LPCOLESTR name) = 0;
  virtual HRESULT GetPropertySet(IPropertySet** properties) = 0;
  virtual HRESULT PutPropertySet(IPropertySet* properties) = 0;
  // Whether the elements come from a feature class.
  virtual HRESULT GetHasFeatureClass(VARIANT_BOOL* has) = 0;
  virtual HRESULT GetSourceType(NetworkSourceType* type) = 0;
  virtual HRESULT GetNetworkSourceDirections(INetworkSourceDirections** directions) = 0;
  virtual HRESULT PutNetworkSourceDirections(INetworkSourceDirections* directions) = 0;
};
