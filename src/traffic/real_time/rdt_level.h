// One level of a real-time data file, as the evaluator of its values.

#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "base/counted.h"
#include "network/elements.h"
#include "network/time/evaluator.h"
#include "traffic/real_time/layer_finders.h"

namespace jvx {

class CRdtReader;
class CTimeZoneConverterI;

struct RdtLevelSetup {
  uint32_t number = 0;
  uint32_t offset = 0;
  bool local_time = false;  // the file's time base
  uint32_t source = 0;
  ElementKind kind = ElementKind::kEdge;
  Counted<CTimeZoneConverterI> zones;  // may be empty
};

// Lives inside its reader, which it keeps alive while it is held.
class CRdtLevel final : public CTDWeightsEvalI, public CountedObject {
 public:
  // Reads the level's header, attribute and layer chain.
  CRdtLevel(CRdtReader& reader, RdtLevelSetup setup);

  // A part of the bit array that cannot be read fails with kBadValue.
  TimedValue Evaluate(uint32_t element, TDQueryTime when) override;
  uint32_t GetEdgeFlags(uint32_t element) override;
  void ResetCaches() override;
  uint32_t GetTimeStep() override { return finder_->GetTimeStep(); }
  bool HasData() override { return true; }

 private:
  struct Layer {
    RdtTimeSlice slice;
    uint32_t block_count = 0;
    uint32_t block_table = 0;
  };
  // The blocks of one chain, the first (of the highest priority) first.
  struct Block {
    std::vector<uint32_t> ids;  // ascending positions inside the block
    std::vector<int32_t> values;
  };
  using Chain = std::vector<Block>;
  using Words = std::vector<uint32_t>;
  using BlockTable = std::vector<uint32_t>;

  void ReadRdtLevelHeader();
  void ReadRdtLayerChain(uint32_t first_layer);
  void ReadRdtAttribute(uint32_t offset);
  bool HasBit(uint32_t element);
  std::shared_ptr<const Words> LoadBitArrayBlock(uint32_t number);
  std::shared_ptr<const BlockTable> GetLayer(uint32_t layer);
  std::shared_ptr<const Chain> GetLayerBlock(uint32_t offset, uint32_t block);
  Block LoadLayerBlock(uint32_t offset, uint32_t block, uint32_t& next);
  std::vector<uint32_t> IdsFromBitArray(uint32_t block, uint32_t count);
  std::vector<uint32_t> DecodeNumbers(uint32_t kind, uint32_t offset, uint32_t count);
  std::optional<int32_t> FindValueInBlock(const Chain& chain, uint32_t position) const;

  CRdtReader& reader_;
  RdtLevelSetup setup_;
  uint32_t element_count_ = 0;
  uint32_t block_size_ = 0;
  uint32_t bit_array_ = 0;
  uint32_t value_codec_ = 0;
  double scale_ = 1;
  int32_t no_value_ = 0;
  std::vector<Layer> layers_;
  std::unique_ptr<CRdtLayerFinderI> finder_;
};

}  // namespace jvx
