#pragma once

#include <cstdint>

#include "platform/com/bstr.h"
#include "platform/com/unknown.h"

struct IEnvelope;

inline constexpr GUID kUnknownCoordinateSystemClass =
    MakeGuid("B286C06B-0879-11D2-AACA-00C04FA33C20");

struct ISpatialReference : IUnknown {
  static constexpr GUID kIid = MakeGuid("4434D680-F4DA-11D1-BCA6-0000F875BCCE");

  virtual HRESULT GetName(BSTR* name) = 0;
  // 0 unless it is a predefined reference.
  virtual HRESULT GetCode(int32_t* code) = 0;
  // The projection text it was read from, if any.
  virtual HRESULT GetDefinition(BSTR* text) = 0;
};

// Offered only by a reference whose coordinates are longitudes and latitudes.
struct IGeographicReference : IUnknown {
  static constexpr GUID kIid = MakeGuid("B6EA1E3B-15E5-11D2-AACD-00C04FA33C20");
};

// The area in which coordinates may lie.
struct ISpatialDomain : IUnknown {
  static constexpr GUID kIid = MakeGuid("F78B2A38-89C4-11D4-9F9F-00C04F6BC8E8");

  virtual HRESULT SetDomain(IEnvelope* domain) = 0;
  virtual HRESULT GetDomain(IEnvelope** domain) = 0;
};

// The grid to which coordinates snap.
struct ISpatialResolution : IUnknown {
  static constexpr GUID kIid = MakeGuid("833AC5B9-20E3-4896-8D55-770F4E90A2E4");

  virtual HRESULT SetDefaultResolution() = 0;
  virtual HRESULT GetResolution(double* resolution) = 0;
};

// The distance within which two points are one.
struct ISpatialTolerance : IUnknown {
  static constexpr GUID kIid = MakeGuid("587DC301-2766-4597-A3E5-9FA152329EB8");

  virtual HRESULT SetDefaultTolerance() = 0;
  virtual HRESULT SetTolerance(double tolerance) = 0;
  virtual HRESULT GetTolerance(double* tolerance) = 0;
};

inline constexpr GUID kSpatialReferenceEnvironmentClass =
    MakeGuid("7B5B7020-C4F6-11D1-BC92-0000F875BCCE");

struct ISpatialReferenceReader : IUnknown {
  static constexpr GUID kIid = MakeGuid("6CD10B60-C4F6-11D1-BC92-0000F875BCCE");

  virtual HRESULT CreateFromFile(LPCOLESTR projection_file, ISpatialReference** out) = 0;
};

struct ISpatialReferenceCatalog : IUnknown {
  static constexpr GUID kIid = MakeGuid("1F050200-DA7F-11D3-9F60-00C04F6BDD7F");

  virtual HRESULT CreateFromCode(int32_t code, ISpatialReference** out) = 0;
};
