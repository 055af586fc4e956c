// The live traffic feed's view of a network: the feed keys and stored speeds that its levels hold
// as weights, the edges that an edge of a higher level covers, and the table of extended feed keys.

#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "base/counted.h"
#include "network/network.h"
#include "traffic/live/traffic_helpers.h"

namespace jvx {

class CCommonDatabaseI;

inline constexpr std::u16string_view kTrafficKeyWeight = u"TrafficKey";

// Throws CNotSupportedException when a level lacks the weight. The network outlives the helpers.
std::unique_ptr<CTrafficKeyAttributeEvaluatorI> MakeTrafficKeyEvaluator(
    CStreetsNetDataSourceI& network);
std::unique_ptr<CSpeedAttributeEvaluatorI> MakeSpeedEvaluator(CStreetsNetDataSourceI& network,
                                                              std::u16string_view speed_weight);
std::unique_ptr<CHyperEdgeHelperI> MakeHyperEdgeHelper(CStreetsNetDataSourceI& network);

// Reads the fields "TrafficKey1", "TrafficKey2", ... of the record whose id is the extended key.
// An empty path gives a table that has no members for any key.
class CJVXNetExtendedTrafficKeyTable final : public CExtendedTrafficKeyTableI {
 public:
  // Throws the engine's exception when the table does not open.
  explicit CJVXNetExtendedTrafficKeyTable(std::u16string_view path);
  explicit CJVXNetExtendedTrafficKeyTable(Counted<CCommonDatabaseI> table);
  ~CJVXNetExtendedTrafficKeyTable() override;

  // Throws ComError: E_INVALIDARG for a key that names no record, E_FAIL for a value that is not
  // a 32-bit integer.
  const std::vector<int32_t>& GetKeys(int32_t extended_key) override;

 private:
  static constexpr uint32_t kNoMember = 0xFFFFFFFF;

  Counted<CCommonDatabaseI> table_;
  std::vector<uint32_t> fields_;
  int32_t loaded_ = -1;
  std::vector<int32_t> keys_;
};

}  // namespace jvx
