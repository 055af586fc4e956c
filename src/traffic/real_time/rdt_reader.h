// Real-time data files (".rdt"): for each hierarchy level, a bit array of the elements that have
// values and a chain of layers, each valid during a time slice and holding coded value blocks.
// Element ids are used as they come, so an edge's two directions are two ids.

#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/counted.h"
#include "base/error.h"
#include "network/elements.h"
#include "network/time/evaluator.h"
#include "storage/stream/comp_stream.h"
#include "traffic/real_time/memory_pool.h"

namespace jvx {

class CRdtLevel;
class CTimeZoneConverterI;

// Every structure is checked when it is first read: a damaged one throws CArchiveException, one
// that this reader does not know CNotSupportedException; each is thrown as the engine exception of
// that code, whose text names the file.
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
  // Empty for a level past the last. Made on first demand; later callers share it. A level that
  // cannot be read gives an evaluator whose every value fails with the damage, so that what uses
  // the file says so while the rest of the network still serves.
  Counted<CTDWeightsEvalI> GetLevelEvaluator(uint32_t level, Counted<CTimeZoneConverterI> zones,
                                             ElementKind kind);

  // Throws the engine exception that says the file is damaged, with the code of the exception
  // being handled; memory that ran out is thrown as it is.
  [[noreturn]] void ThrowDamaged() const;
  [[noreturn]] void ThrowDamaged(ErrorCode code) const;

  CCompFileStreamShare& stream() { return stream_; }
  CRdtMemoryPool& pool() { return pool_; }

 private:
  void ReadHeaderAndLevelTable();
  CIMExceptionImpl DamageOf(ErrorCode code) const;

  std::u16string path_;
  CCompFileStreamShare stream_;
  CRdtMemoryPool pool_;
  std::vector<uint32_t> level_offsets_;
  std::vector<std::unique_ptr<CRdtLevel>> levels_;
  bool local_time_ = false;
  uint32_t source_;
};

}  // namespace jvx
