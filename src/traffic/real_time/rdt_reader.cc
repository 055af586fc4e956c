/*
 * Opens a data file, checks its header, loads the table of level offsets and makes the evaluator
 * of a level when it is first asked for. The reader owns the stream and the pool that its levels
 * work with. Damage found in the header stops the open, while damage found in a level gives an
 * evaluator that throws on use. Both texts come from DamageOf, which keeps the error code and adds
 * the path.
 */
#include "traffic/real_time/rdt_reader.h"

#include "base/exception.h"
#include "network/time/zones.h"
#include "traffic/real_time/rdt_level.h"

namespace jvx {
namespace {

constexpr uint32_t kMagic = 0x54444452;  // "RDDT"
constexpr uint32_t kVersion = 0x01000000;
constexpr uint32_t kHeaderBytes = 20;
constexpr uint32_t kLocalTimeFlag = 1;
constexpr uint32_t kRequiredFlag = 2;

// Stands for a level that cannot be read: it has data, and fails each use with the damage.
class CDamagedRdtLevel final : public CTDWeightsEvalI, public CountedObject {
 public:
  explicit CDamagedRdtLevel(const CIMExceptionImpl& damage) : damage_(damage) {}

  TimedValue Evaluate(uint32_t, TDQueryTime) override { throw CIMExceptionEx(damage_); }
  uint32_t GetEdgeFlags(uint32_t) override { throw CIMExceptionEx(damage_); }
  void ResetCaches() override {}
  // No step of its own, as a missing evaluator has none.
  uint32_t GetTimeStep() override { return kNoTimeStep; }
  bool HasData() override { return true; }

 private:
  // A copy, so it can be thrown again at each use.
  CIMExceptionImpl damage_;
};

}  // namespace

CRdtReader::CRdtReader(std::u16string_view path, uint64_t budget_bytes, uint32_t source)
    : path_(path), pool_(CRdtMemoryPool::CapacityOfBudget(budget_bytes)), source_(source) {
  // Outside the try block, so a failure to open is not reported as damage.
  stream_.Open(path);
  try {
    ReadHeaderAndLevelTable();
  } catch (const CException&) {
    ThrowDamaged();
  }
}

void CRdtReader::ReadHeaderAndLevelTable() {
  stream_.SeekByte(0);
  stream_.RequireRoomFor(kHeaderBytes, 8);
  ThrowArchiveBadIndexIfFalse(ReadUInt32FromStream(stream_) == kMagic);
  ThrowArchiveBadIndexIfFalse(ReadUInt32FromStream(stream_) == kVersion);
  // Read only to move on to the next word.
  ReadUInt32FromStream(stream_);
  const uint32_t level_table = ReadUInt32FromStream(stream_);
  const uint32_t flags = ReadUInt32FromStream(stream_);
  ThrowNotSupportedIfFalse(flags & kRequiredFlag);
  local_time_ = flags & kLocalTimeFlag;

  stream_.SeekByte(level_table);
  stream_.RequireRoomFor(1, 32);
  const uint32_t count = ReadUInt32FromStream(stream_);
  // Checked before the resize, so a damaged count cannot ask for a huge table.
  stream_.RequireRoomFor(count, 32);
  level_offsets_.resize(count);
  for (uint32_t& offset : level_offsets_) offset = ReadUInt32FromStream(stream_);
  levels_.resize(count);
}

// Defined here because destroying levels_ needs the complete CRdtLevel, which the header only
// declares.
CRdtReader::~CRdtReader() = default;

Counted<CTDWeightsEvalI> CRdtReader::GetLevelEvaluator(uint32_t level,
                                                       Counted<CTimeZoneConverterI> zones,
                                                       ElementKind kind) {
  if (level >= GetLevelCount()) return nullptr;
  // `zones` and `kind` count only when the level is made; later calls get it with those of the
  // first.
  if (!levels_[level]) {
    try {
      levels_[level] =
          std::make_unique<CRdtLevel>(*this, RdtLevelSetup{.number = level,
                                                           .offset = level_offsets_[level],
                                                           .local_time = local_time_,
                                                           .source = source_,
                                                           .kind = kind,
                                                           .zones = std::move(zones)});
    } catch (const CException& exception) {
      if (ErrorOf(exception).code() == ErrorCode::kOutOfMemory) throw;
      // Not stored in levels_, so the next call tries to read the level again.
      return MakeCounted<CDamagedRdtLevel>(DamageOf(ErrorOf(exception).code()));
    }
  }
  CRdtLevel& made = *levels_[level];
  return made.Share<CTDWeightsEvalI>(&made);
}

CIMExceptionImpl CRdtReader::DamageOf(ErrorCode code) const {
  const std::u16string_view what = code == ErrorCode::kNotSupported
                                       ? u" is of a form that this reader does not know."
                                       : u" is damaged.";
  return CIMExceptionImpl(code, {},
                          u"The time-dependent data file " + path_ + std::u16string(what));
}

// Call it only while an exception is being handled: the bare throw fetches that exception to learn
// its code, and without one the program ends.
void CRdtReader::ThrowDamaged() const {
  try {
    throw;
  } catch (const std::exception& exception) {
    const ErrorCode code = ErrorOf(exception).code();
    // Rethrows the original exception, not one built from its code.
    if (code == ErrorCode::kOutOfMemory) throw;
    ThrowDamaged(code);
  }
}

void CRdtReader::ThrowDamaged(ErrorCode code) const { throw CIMExceptionEx(DamageOf(code)); }

}  // namespace jvx
