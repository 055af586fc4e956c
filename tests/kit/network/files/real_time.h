#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

// Writes a real-time data file (.rdt):
//
//   kit::Encode(kit::RealTimeFile{.levels = {{
//       .element_count = 100,
//       .layers = {{kit::HourOfDay(8), {{4, 30}, {5, 45}}}},  // raw values by element id
//       .sequential = true}}});

namespace kit {

// In days. A kind above 2 is unknown to readers, which skip its bytes.
struct TimeSlice {
  uint32_t kind = 0;
  double start = 0;
  double end = 0;
  double period = 0;
  std::string skipped = {};
};

inline TimeSlice InfiniteSlice() { return {0}; }
inline TimeSlice Interval(double start, double end) { return {1, start, end}; }
inline TimeSlice Periodic(double start, double end, double period) {
  return {2, start, end, period};
}
inline TimeSlice HourOfDay(int hour) { return Periodic(hour / 24.0, (hour + 1) / 24.0, 1); }

enum class IdSource {
  kStored,
  kStoredInline,  // right behind the block's record, which has no address for them
  kBitArray,      // elements that lack a value get the no-value marker where they must
};

struct RealTimeLayer {
  using Values = std::map<uint32_t, int32_t>;

  TimeSlice slice = {};
  Values values = {};

  // Each makes blocks that are chained in front of those before it, and may only name their ids.
  std::vector<Values> overrides = {};

  IdSource ids = IdSource::kStored;
  bool plain_ids = false;     // coded as Num2Stream, not NumLen
  bool plain_values = false;  // coded as Num2Stream, whatever the level says

  // Damage, in the first block of each chain.
  std::optional<uint32_t> declared_flags = {};
  std::optional<uint32_t> declared_count = {};
  bool circular = false;  // it names itself as the next
};

inline constexpr uint32_t kNumLenKind = 1;
inline constexpr uint32_t kNum2StreamKind = 6;
inline constexpr uint32_t kNumLenRunsKind = 11;

struct RealTimeLevel {
  uint32_t element_count = 0;
  std::vector<RealTimeLayer> layers = {};
  bool sequential = false;  // else layers are found by index, and must follow on evenly
  uint32_t block_size = 1024;
  double scale = 1;
  int32_t no_value = -1;
  uint32_t codec = kNumLenKind;            // another kind than the three is only declared
  std::vector<uint32_t> also_marked = {};  // in the bit array, besides the elements with values

  // Damage.
  std::optional<uint32_t> declared_layers = {};
  bool circular = false;  // the last layer names the first as the next
};

struct RealTimeFile {
  std::vector<RealTimeLevel> levels = {};
  bool local_time = true;
  std::optional<uint32_t> declared_flags = {};
};

std::string Encode(const RealTimeFile& file);

}  // namespace kit
