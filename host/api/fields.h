// The schema of a table. These objects also offer IClone, and a clone shares nothing that can
// change. An index outside a collection gives E_INVALIDARG.

#pragma once

#include <cstdint>

#include "host/api/geometry.h"
#include "platform/com/bstr.h"
#include "platform/com/variant.h"

// Describes a table's columns and indexes as COM objects that are filled through an edit interface
// and read through the base it extends. Fields are gathered in a collection, which an index also
// uses for its own columns, and indexes are gathered in another. Calls go by vtable slot, so the
// methods must keep their order. A returned BSTR or interface is the caller's to free or release.
enum class HostFieldType : int32_t {
  kInteger = 1,
  // The value 2 has no enumerator, so the numbers cannot serve as a dense array index.
  kDouble = 3,
  kString = 4,
  kDate = 5,
  kObjectId = 6,
  kGeometry = 7,
};

inline constexpr GUID kFieldClass = MakeGuid("F94F7534-9FDF-11D0-BEC7-00805F7C4268");

struct IField : IUnknown {
  static constexpr GUID kIid = MakeGuid("FCB01CB3-9F0B-11D0-BEC7-00805F7C4268");

  virtual HRESULT GetName(BSTR* name) = 0;
  virtual HRESULT GetType(HostFieldType* type) = 0;
  virtual HRESULT GetLength(int32_t* length) = 0;
  // Precision counts all digits and scale those after the decimal point: 123.45 needs precision 5
  // and scale 2.
  virtual HRESULT GetPrecision(int32_t* digits) = 0;
  virtual HRESULT GetScale(int32_t* decimals) = 0;
  // VARIANT_TRUE is -1, not 1, so compare the answer with VARIANT_FALSE.
  virtual HRESULT IsNullable(VARIANT_BOOL* nullable) = 0;
  // Null unless it is a shape field.
  virtual HRESULT GetGeometryDef(IGeometryDef** definition) = 0;
};

struct IFieldEdit : Extends<IField> {
  static constexpr GUID kIid = MakeGuid("300AA631-B207-11D0-BECA-00805F7C4268");

  virtual HRESULT SetName(LPCOLESTR name) = 0;
  virtual HRESULT SetType(HostFieldType type) = 0;
  virtual HRESULT SetLength(int32_t length) = 0;
  virtual HRESULT SetPrecision(int32_t digits) = 0;
  virtual HRESULT SetScale(int32_t decimals) = 0;
  virtual HRESULT SetNullable(VARIANT_BOOL nullable) = 0;
  virtual HRESULT SetGeometryDef(IGeometryDef* definition) = 0;
};

inline constexpr GUID kFieldsClass = MakeGuid("F94F7535-9FDF-11D0-BEC7-00805F7C4268");

struct IFields : IUnknown {
  static constexpr GUID kIid = MakeGuid("6B2072E3-23F7-11D1-89D8-006097AFF44E");

  virtual HRESULT GetCount(int32_t* count) = 0;
  virtual HRESULT GetField(int32_t index, IField** field) = 0;
  // Without regard to case; -1 when there is none.
  virtual HRESULT FindField(LPCOLESTR name, int32_t* index) = 0;
};

struct IFieldsEdit : Extends<IFields> {
  static constexpr GUID kIid = MakeGuid("6B2072E4-23F7-11D1-89D8-006097AFF44E");

  virtual HRESULT AddField(IField* field) = 0;
  // Replaces an existing entry and cannot append: with three fields, index 3 gives E_INVALIDARG,
  // and AddField is the way to add a fourth.
  virtual HRESULT SetField(int32_t index, IField* field) = 0;
};

inline constexpr GUID kIndexClass = MakeGuid("826E2701-4DA6-11D1-8824-0000F877762D");

struct IIndex : IUnknown {
  static constexpr GUID kIid = MakeGuid("7C0A51E4-63B2-4D8F-9A41-2E5D18C7B304");

  virtual HRESULT GetName(BSTR* name) = 0;
  virtual HRESULT GetFields(IFields** fields) = 0;
  virtual HRESULT IsUnique(VARIANT_BOOL* unique) = 0;
  virtual HRESULT IsAscending(VARIANT_BOOL* ascending) = 0;
};

struct IIndexEdit : Extends<IIndex> {
  static constexpr GUID kIid = MakeGuid("2063FD02-4CE0-11D1-89DB-006097AFF44E");

  virtual HRESULT SetName(LPCOLESTR name) = 0;
  virtual HRESULT SetFields(IFields* fields) = 0;
  virtual HRESULT SetUnique(VARIANT_BOOL unique) = 0;
  virtual HRESULT SetAscending(VARIANT_BOOL ascending) = 0;
};

inline constexpr GUID kIndexesClass = MakeGuid("03859813-4DA5-11D1-8824-0000F877762D");

struct IIndexes : IUnknown {
  static constexpr GUID kIid = MakeGuid("2063FD03-4CE0-11D1-89DB-006097AFF44E");

  virtual HRESULT GetCount(int32_t* count) = 0;
  // There is no search by name here, so finding an index means going through positions 0 to count
  // - 1 and comparing what GetName gives.
  virtual HRESULT GetIndex(int32_t position, IIndex** index) = 0;
};

struct IIndexesEdit : Extends<IIndexes> {
  static constexpr GUID kIid = MakeGuid("2063FD04-4CE0-11D1-89DB-006097AFF44E");

  virtual HRESULT AddIndex(IIndex* index) = 0;
};
