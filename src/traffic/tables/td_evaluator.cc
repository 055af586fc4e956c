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

Counted<CTDBrowserI> CTDEvaluator::GetBrowser(uint32_t element) {
  // A table keys an edge, not each of its directions.
  const uint32_t key = kind_ == ElementKind::kEdge ? element >> 1 : element;
  if (flags_) {
    const std::optional<double> flag = flags_->GetWeight(key);
    if (!flag || *flag == 0) return nullptr;
  }
  return reader_->CreateBrowser(key, level_, value_field_);
}

TimedValue CTDEvaluator::Evaluate(uint32_t element, TDQueryTime when) {
  TimedValue result = {.no_value = true};
  const Counted<CTDBrowserI> browser = GetBrowser(element);
  if (!browser) return result;

  double local = when.time;
  if (zones_ && when.kind != QueryTimeKind::kLocal) {
    local = zones_->UtcToLocal(element, kind_, when.time);
  }
  const std::optional<TDLookupResult> found = LookupTimeValue(*browser, local);
  if (!found) return result;

  const double shift = when.time - local;
  result.no_value = !found->value.has_value();
  result.value = found->value.value_or(0);
  result.valid_from = found->validity.start + (IsBounded(found->validity.start) ? shift : 0);
  result.valid_to = found->validity.end + (IsBounded(found->validity.end) ? shift : 0);
  result.sources = kFileSource;
  return result;
}

uint32_t CTDEvaluator::GetEdgeFlags(uint32_t element) {
  const Counted<CTDBrowserI> browser = GetBrowser(element);
  if (!browser) return 0;
  while (const std::optional<TDRecord> record = browser->Next()) {
    if (record->value) return kFileSource;
  }
  return 0;
}

}  // namespace jvx
