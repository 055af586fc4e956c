#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/counted.h"
#include "network/time/zones.h"

namespace jvx {

class CCommonDatabaseI;
class CCommonDBNamedCollI;

// A table with the fields "zone_id", "shift" and optionally "MSTimeZone", held in memory. Immutable
// once made.
class CTimeZoneReader : public CTimeZoneReaderI {
 public:
  // Reads the table "timezones". Empty when there is none.
  static Counted<CTimeZoneReader> Open(const CCommonDBNamedCollI& tables);

  // Throws kNotSupported for a name that cannot be had as a text, and kCheckFailed for whatever
  // else is wrong with the table, such as an id that occurs twice.
  explicit CTimeZoneReader(CCommonDatabaseI& table);

  uint32_t GetZoneCount() const override { return static_cast<uint32_t>(zones_.size()); }
  std::optional<uint32_t> FindZoneIndex(int32_t zone_id) const override;
  std::optional<double> GetShift(uint32_t zone) const override;
  bool HasZoneNames() const override { return has_names_; }
  std::optional<std::u16string_view> GetZoneName(uint32_t zone) const override;

 private:
  struct Zone {
    double shift;
    std::u16string name;
  };

  void LoadZoneTable(CCommonDatabaseI& table);

  std::vector<Zone> zones_;
  std::unordered_map<int32_t, uint32_t> index_of_id_;
  bool has_names_ = false;
};

}  // namespace jvx
