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

}  // namespace

CRdtReader::CRdtReader(std::u16string_view path, uint64_t budget_bytes, uint32_t source)
    : pool_(CRdtMemoryPool::CapacityOfBudget(budget_bytes)), source_(source) {
  stream_.Open(path);
  stream_.SeekByte(0);
  stream_.RequireRoomFor(kHeaderBytes, 8);
  ThrowArchiveBadIndexIfFalse(ReadUInt32FromStream(stream_) == kMagic);
  ThrowArchiveBadIndexIfFalse(ReadUInt32FromStream(stream_) == kVersion);
  ReadUInt32FromStream(stream_);
  const uint32_t level_table = ReadUInt32FromStream(stream_);
  const uint32_t flags = ReadUInt32FromStream(stream_);
  ThrowNotSupportedIfFalse(flags & kRequiredFlag);
  local_time_ = flags & kLocalTimeFlag;

  stream_.SeekByte(level_table);
  stream_.RequireRoomFor(1, 32);
  const uint32_t count = ReadUInt32FromStream(stream_);
  stream_.RequireRoomFor(count, 32);
  level_offsets_.resize(count);
  for (uint32_t& offset : level_offsets_) offset = ReadUInt32FromStream(stream_);
  levels_.resize(count);
}

CRdtReader::~CRdtReader() = default;

Counted<CTDWeightsEvalI> CRdtReader::GetLevelEvaluator(uint32_t level,
                                                       Counted<CTimeZoneConverterI> zones,
                                                       ElementKind kind) {
  if (level >= GetLevelCount()) return nullptr;
  if (!levels_[level]) {
    try {
      levels_[level] =
          std::make_unique<CRdtLevel>(*this, RdtLevelSetup{.number = level,
                                                           .offset = level_offsets_[level],
                                                           .local_time = local_time_,
                                                           .source = source_,
                                                           .kind = kind,
                                                           .zones = std::move(zones)});
    } catch (const CException&) {
      return nullptr;
    }
  }
  CRdtLevel& made = *levels_[level];
  return made.Share<CTDWeightsEvalI>(&made);
}

}  // namespace jvx
