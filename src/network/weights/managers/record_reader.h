#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "network/files/block_data.h"
#include "storage/cache/slot_cache.h"

namespace jvx {

class CRoadGroupsInfoI;

// What can be worked out from an edge's record. An azimuth is the bearing from an end into the
// edge, in degrees clockwise from north; a time is in minutes.
enum class BuiltInWeight : uint32_t {
  kFromX,
  kFromY,
  kToX,
  kToY,
  kFromAzimuth,
  kToAzimuth,
  kTime,   // "Length" at the speed of the "RoadGroup"
  kTime2,  // the same with "Length2"
};
inline constexpr uint32_t kShapeWeightCount = static_cast<uint32_t>(BuiltInWeight::kTime);

// Reads built-in and configured weights from one block of a level table. A value that cannot be had
// throws kCheckFailed.
class CSMReader final : public CCacheableObject {
 public:
  // Throws the plain CException when a configured name is no field of the table.
  CSMReader(CSMBlockData data, std::span<const std::u16string> configured);

  // Empty for the azimuth at an end whose two points coincide. `speeds` may be null.
  std::optional<float> GetValue(uint32_t record, BuiltInWeight weight,
                                const CRoadGroupsInfoI* speeds);
  float GetConfiguredValue(uint32_t record, uint32_t configured) {
    return ReadField(record, configured_fields_[configured]);
  }

 private:
  std::optional<float> GetShapeValue(uint32_t record, BuiltInWeight weight);
  float GetTime(uint32_t record, std::optional<uint32_t> length_field,
                const CRoadGroupsInfoI* speeds);
  float ReadField(uint32_t record, std::optional<uint32_t> field);

  CSMBlockData data_;
  std::vector<uint32_t> configured_fields_;
  std::optional<uint32_t> length_field_;
  std::optional<uint32_t> length2_field_;
  std::optional<uint32_t> road_group_field_;
  // By weight and record; NaN until read, for shapes are slow to decode.
  std::array<std::vector<float>, kShapeWeightCount> shape_values_;
};

}  // namespace jvx
