// The spheroids and datums that a coordinate system can rest on. The codes are stored in files.

#pragma once

#include <cstdint>
#include <string_view>

#include "projection/reference/name_record.h"

namespace jvx {

enum class SpheroidCode : uint32_t {
  kClarke1866 = 0,
  kGrs1980 = 1,
  kGrs1980Dorsk1 = 2,
  kWgs1984 = 3,
  kClarke1866Vd3 = 4,
  kGrs1980Vd3 = 5,
  kSphere = 32000,
};

enum class DatumCode : uint32_t {
  kNad1927 = 0,
  kNad1983 = 1,
  kWgs1984 = 2,
  kNad1983Dorsk1 = 3,
  kOldHawaiian = 4,
  kNad1927Vd3 = 5,
  kNad1983Vd3 = 6,
  kNad1927Sphere = 32000,
  kNad1983Sphere = 32001,
  kWgs1984Sphere = 32002,
};

inline constexpr DatumCode kDefaultDatum = DatumCode::kWgs1984;

// Datums of one group count as the same when coordinates are converted.
enum class DatumGroup : uint8_t { kNad1927, kNad1983 };

struct SpheroidShape {
  double semi_major_axis = 0;  // metres
  double flattening = 0;       // not its inverse; 0 for a sphere

  bool operator==(const SpheroidShape&) const = default;
};

struct SSpheroidDef {
  SpheroidCode code;
  uint32_t epsg_code;
  std::u16string_view name;
  std::u16string_view wkt_name;
  SpheroidShape shape;
  SPrjNameRecord display;
};

struct SDatumDef {
  DatumCode code;
  uint32_t epsg_code;
  std::u16string_view name;
  std::u16string_view wkt_name;
  SpheroidCode spheroid;
  DatumGroup group;
  SPrjNameRecord display;
};

// These throw ErrorCode::kBadValue for a code that names no row.
const SSpheroidDef& SpheroidByCode(SpheroidCode code);
const SDatumDef& DatumByCode(DatumCode code);

// By either name, without regard to case. Null when there is no such row.
const SSpheroidDef* SpheroidByName(std::u16string_view name);
const SDatumDef* DatumByName(std::u16string_view name);

}  // namespace jvx
