#include "traffic/tables/td_evaluator.h"

#include <cmath>
#include <string>
#include <utility>

#include "base/exception.h"
#include "network/time/zones.h"
#include "network/weights/evaluator.h"
#include "network/weights/manager.h"

namespace jvx {
namespace {

bool IsBounded(double time) { return std::abs(time) != kUnboundedTime; }

// Far beyond the offset of any zone, and within the seconds that a time line counts.
constexpr double kMaxOffsetDays = 1e6;

}  // namespace

CTDEvaluator::CTDEvaluator(Counted<CTimeDomainReaderI> reader, uint32_t level,
                           std::u16string_view attribute, CWeightsManagerI& weights,
                           Counted<CTimeZoneConverterI> zones, ElementKind kind)
    : reader_(std::move(reader)), level_(level), zones_(std::move(zones)), kind_(kind) {
  const std::optional<uint32_t> field = reader_->FindValueField(attribute);
  ThrowIMExceptionIfFalse(field.has_value());
  value_field_ = *field;
  if (const std::optional<uint32_t> flag =
          weights.FindByName(std::u16string(attribute) + u"tdflag")) {
    flags_ = weights.CreateEvaluator(*flag);
    ThrowIMExceptionIfFalse(static_cast<bool>(flags_));
  }
}

const std::vector<TDRecord>* CTDEvaluator::GetRecords(uint32_t element, bool* records_readable) {
  // A table keys an edge, not each of its directions.
  const uint32_t key = kind_ == ElementKind::kEdge ? element >> 1 : element;
  if (flags_) {
    const std::optional<double> flag = flags_->GetWeight(key);
    if (!flag || *flag == 0) return nullptr;
  }
  if (const auto cached = records_.find(key); cached != records_.end()) return &cached->second;

  std::vector<TDRecord> records;
  if (const Counted<CTDBrowserI> browser = reader_->CreateBrowser(key, level_, value_field_)) {
    try {
      while (const std::optional<TDRecord> record = browser->Next()) records.push_back(*record);
    } catch (const CException&) {
      if (!records_readable) throw;
      // The element has no value for now, and is asked again next time.
      *records_readable = false;
      return nullptr;
    }
  }
  if (records_.size() >= kCachedElements) records_.clear();
  return &records_.emplace(key, std::move(records)).first->second;
}

TimedValue CTDEvaluator::Evaluate(uint32_t element, TDQueryTime when) {
  TimedValue result = {.no_value = true};
  bool readable = true;
  const std::vector<TDRecord>* records = GetRecords(element, &readable);
  if (!records || records->empty()) return result;

  double local = when.time;
  if (zones_ && when.kind != QueryTimeKind::kLocal) {
    local = zones_->UtcToLocal(element, kind_, when.time);
  }
  const std::optional<TDLookupResult> found = LookupTimeValue(*records, local);
  if (!found) return result;

  // The bounds move by the zone's offset in whole seconds, so that they stay whole seconds; an
  // offset beyond any time line moves them as it stands. The offset is taken between the seconds
  // of the two times, not between the dates: before 30 December 1899 the time of day counts away
  // from the day, and the difference of two dates is no span of time.
  const double offset = when.time - local;
  const TDSeconds seconds_apart = SecondsOf(when.time) - SecondsOf(local);
  const bool whole = std::abs(offset) < kMaxOffsetDays &&
                     std::abs(seconds_apart) < kMaxOffsetDays * double{kTDSecondsPerDay};
  const TDSeconds shift = whole ? seconds_apart : 0;
  const auto shifted = [&](TDSeconds bound) {
    const double time = OleTimeOf(bound);
    if (!IsBounded(time)) return time;
    return whole ? OleTimeOf(bound + shift) : time + offset;
  };
  result.no_value = !found->value.has_value();
  result.value = found->value.value_or(0);
  result.valid_from = shifted(found->validity.start);
  result.valid_to = shifted(found->validity.end);
  result.sources = kFileSource;
  return result;
}

uint32_t CTDEvaluator::GetEdgeFlags(uint32_t element) {
  const std::vector<TDRecord>* records = GetRecords(element, nullptr);
  if (!records) return 0;
  for (const TDRecord& record : *records) {
    if (record.value) return kFileSource;
  }
  return 0;
}

}  // namespace jvx
