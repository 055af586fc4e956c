// Real-time data files (".rdt"): for each hierarchy level, a bit array of the elements that have
// values and a chain of layers, each valid during a time slice and holding coded value blocks.
// Element ids are used as they come, so an edge's two directions are two ids.

#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "base/counted.h"
#include "network/elements.h"
#include "network/time/evaluator.h"
#include "storage/stream/comp_stream.h"
#include "traffic/real_time/memory_pool.h"

namespace jvx {

class CRdtLevel;
class CTimeZoneConverterI;

// Every structure is checked when it is first read: a damaged one throws CArchiveException, one
// that this reader does not know CNotSupportedException.
class CRdtReader : public CountedObject {
 public:
  // Reads the header and the level table. `source` is what the levels report as the source of
  // their values.
  static Counted<CRdtReader> Open(std::u16string_view path, uint64_t budget_bytes,
                                  uint32_t source) {
    return MakeCounted<CRdtReader>(path, budget_bytes, source);
  }
  CRdtReader(std::u16string_view path, uint64_t budget_bytes, uint32_t source);
  ~CRdtReader() override;

  uint32_t GetLevelCount() const { return static_cast<uint32_t>(level_offsets_.size()); }
  bool IsLocalTime() const { return local_time_; }
  // Empty for a level past the last, or one that cannot be read. Made on first demand; later
  // callers share it.
  Counted<CTDWeightsEvalI> GetLevelEvaluator(uint32_t level, Counted<CTimeZoneConverterI> zones,
                                             ElementKind kind);

  CCompFileStreamShare& stream() { return stream_; }
  CRdtMemoryPool& pool() { return pool_; }

 private:
  CCompFileStreamShare stream_;
  CRdtMemoryPool pool_;
  std::vector<uint32_t> level_offsets_;
  std::vector<std::unique_ptr<CRdtLevel>> levels_;
  bool local_time_ = false;
  uint32_t source_;
};

}  // namespace jvx
