#pragma once

#include <cstdint>

#include "host/api/spatial_reference.h"
#include "platform/com/unknown.h"
#include "platform/com/variant.h"

enum class GeometryType : int32_t {
  kNone = 0,
  kPoint = 1,
  kMultipoint = 2,
  kPolyline = 3,
  kPolygon = 4,
};

// The default value is empty.
struct EnvelopeBounds {
  double xmin = 1;
  double ymin = 1;
  double xmax = 0;
  double ymax = 0;

  bool empty() const { return !(xmin <= xmax && ymin <= ymax); }
  bool operator==(const EnvelopeBounds&) const = default;
};

inline constexpr GUID kEnvelopeClass = MakeGuid("30707212-52D5-11D0-A8F2-00608C85EDE5");

struct IEnvelope : IUnknown {
  static constexpr GUID kIid = MakeGuid("1B077914-38C5-11D0-92D2-00805F7C28B0");

  virtual HRESULT GetBounds(EnvelopeBounds* bounds) = 0;
  virtual HRESULT SetBounds(const EnvelopeBounds& bounds) = 0;
  virtual HRESULT GetSpatialReference(ISpatialReference** reference) = 0;
  virtual HRESULT SetSpatialReference(ISpatialReference* reference) = 0;
};

struct IGeometry : IUnknown {
  static constexpr GUID kIid = MakeGuid("7C0A51E4-63B2-4D8F-9A41-2E5D18C7B303");

  // kNone while it is empty.
  virtual HRESULT GetGeometryType(GeometryType* type) = 0;
  virtual HRESULT SetEmpty() = 0;
};

// A shape record is little-endian. After its type (u32) come, with a box or a point as doubles:
//   point               the point
//   multipoint          the box, the point count (u32), the points
//   polyline, polygon   the box, the part count, the point count, the index of each part's first
//                       point (all u32), the points
enum class ShapeRecordType : uint32_t { kPoint = 1, kPolyline = 3, kPolygon = 5, kMultipoint = 8 };

// Copies the record as it stands, without simplifying it.
inline constexpr uint32_t kImportShapeAsStored = 5;

struct IShapeRecordImport : IUnknown {
  static constexpr GUID kIid = MakeGuid("C90EE28C-01AF-11D4-9F6C-00C04F6BDD7F");

  // Bytes after the end of the record are ignored.
  virtual HRESULT ImportShapeRecord(uint32_t flags, int32_t size, const uint8_t* record) = 0;
};

inline constexpr GUID kGeometryDefClass = MakeGuid("439A0D52-3915-11D1-9CA7-0000F8780619");

// What a shape field holds.
struct IGeometryDef : IUnknown {
  static constexpr GUID kIid = MakeGuid("439A0D50-3915-11D1-9CA7-0000F8780619");

  virtual HRESULT GetGeometryType(GeometryType* type) = 0;
  virtual HRESULT GetSpatialReference(ISpatialReference** reference) = 0;
  virtual HRESULT GetGridCount(int32_t* count) = 0;
};

struct IGeometryDefEdit : Extends<IGeometryDef> {
  static constexpr GUID kIid = MakeGuid("439A0D51-3915-11D1-9CA7-0000F8780619");

  virtual HRESULT SetGeometryType(GeometryType type) = 0;
  virtual HRESULT SetSpatialReference(ISpatialReference* reference) = 0;
  // How many levels of the host's own spatial grid index the field has.
  virtual HRESULT SetGridCount(int32_t count) = 0;
};
