// The weights files of a level (".wt2" or ".wtc"): small numbers for each edge, or for each turn.
// Every file has the weights "Direction" and "BlockID". A file and its blocks belong to one thread
// at a time.

#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "network/elements.h"
#include "network/files/block_file.h"
#include "network/weight_description.h"
#include "storage/cache/slot_cache.h"

namespace jvx {

// A block of a weights file. Every edge has a value for every weight.
class CWeightsI : public CCacheableObject {
 public:
  // Throws ErrorCode::kBadValue for a position or weight out of range. The first value of a weight
  // may have to be decoded, which throws when it is damaged.
  double GetValue(uint32_t position, uint32_t weight) {
    // The stored value first: it checks the weight that the column is then taken by.
    const uint32_t stored = GetStoredValue(position, weight);
    return Scaled(stored, columns_[weight]);
  }
  // GetValue's value where the weight is decoded and both are in range, which nothing can make
  // fail; false, and nothing read, otherwise.
  bool FindDecodedValue(uint32_t position, uint32_t weight, double* value) const {
    if (weight >= columns_.size() || position >= edge_count_ || !columns_[weight].decoded) {
      return false;
    }
    *value = Scaled(values_[size_t{position} * stride_ + columns_[weight].slot], columns_[weight]);
    return true;
  }
  // The same before scaling, which "Direction" and "BlockID" never have.
  uint32_t GetStoredValue(uint32_t position, uint32_t weight) {
    if (weight >= columns_.size() || position >= edge_count_ || !columns_[weight].decoded)
        [[unlikely]]
      Provide(position, weight);
    return values_[size_t{position} * stride_ + columns_[weight].slot];
  }

 protected:
  struct Column {
    double scale = 1;
    double offset = 0;
    bool is_unsigned = false;
    bool decoded = false;
    // Where the weight's value lies in each edge's values; kNoSlot until room is made for it.
    uint32_t slot = kNoSlot;
  };
  static constexpr uint32_t kNoSlot = UINT32_MAX;

  static double Scaled(uint32_t stored, const Column& column) {
    const int64_t number = column.is_unsigned ? int64_t{stored} : static_cast<int32_t>(stored);
    return static_cast<double>(number) * column.scale + column.offset;
  }

  // Throws CArchiveException when that is more than a block may decode to.
  CWeightsI(uint32_t edge_count, size_t weight_count);

  // Gives the weights [first, first + count), which have none yet, the next places in each
  // edge's values, in that order. A block holds only the weights that it has decoded, so a
  // weight that nobody reads takes no memory.
  void MakeRoom(uint32_t first, uint32_t count);
  // Where the value of an edge for a weight goes; the weights that were given room with it
  // follow it.
  uint32_t* ValueAt(uint32_t position, uint32_t weight) {
    return &values_[size_t{position} * stride_ + columns_[weight].slot];
  }
  // Fills a column that the constructor left undecoded, and marks it decoded.
  virtual void DecodeColumn(uint32_t /*weight*/) {}

  const uint32_t edge_count_;
  std::vector<Column> columns_;

 private:
  void Provide(uint32_t position, uint32_t weight);

  // By edge, then by weight, `stride_` values an edge: the values that a star reads for one edge
  // lie together.
  std::vector<uint32_t> values_;
  uint32_t stride_ = 0;
};

class CWeightsDataI {
 public:
  virtual ~CWeightsDataI() = default;

  uint32_t GetCount() const { return static_cast<uint32_t>(weights_.size()); }
  std::span<const WeightDescription> weights() const { return weights_; }
  // The first of that name, without regard to case.
  std::optional<uint32_t> FindByName(std::u16string_view name) const;

  uint32_t GetEdgeCount() const { return edge_count_; }
  RecordPosition SplitEdge(EdgeId edge) const { return blocks_.cracker().Split(edge); }
  uint32_t GetBlockCount() const { return blocks_.block_count(); }
  // Throws CArchiveException when there is no such block.
  virtual Counted<CWeightsI> GetBlock(uint32_t block) const = 0;

 protected:
  explicit CWeightsDataI(CStreamHolder stream) : stream_(std::move(stream)) {}

  // From where the stream stands.
  void ReadBlockTable(uint32_t record_count, CBlockCracker cracker);

  CStreamHolder stream_;
  std::vector<WeightDescription> weights_;
  uint32_t edge_count_ = 0;
  BlockDirectory blocks_;
};

// Throws ErrorCode::kFile with the path for a file of neither format.
std::unique_ptr<CWeightsDataI> OpenWeightsFile(std::u16string_view path);

}  // namespace jvx
