// The values of one attribute at one level from a time-dependent table.

#pragma once

#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/counted.h"
#include "network/elements.h"
#include "network/time/evaluator.h"
#include "traffic/tables/td_table_reader.h"

namespace jvx {

class CTimeZoneConverterI;
class CWeightsEvalI;
class CWeightsManagerI;

// Evaluates the records of an element at the element's local time, and answers the validity in
// the time base of the question. Where the level has a weight named after the attribute with
// "tdflag" appended, only elements whose flag is not 0 are looked up.
class CTDEvaluator : public CTDWeightsEvalI {
 public:
  // Throws kCheckFailed when the reader has no field for the attribute.
  CTDEvaluator(Counted<CTimeDomainReaderI> reader, uint32_t level, std::u16string_view attribute,
               CWeightsManagerI& weights, Counted<CTimeZoneConverterI> zones, ElementKind kind);

  TimedValue Evaluate(uint32_t element, TDQueryTime when) override;
  uint32_t GetEdgeFlags(uint32_t element) override;
  void ResetCaches() override { records_.clear(); }
  // The rules say nothing of a step.
  uint32_t GetTimeStep() override { return 0; }
  bool HasData() override { return false; }

 private:
  // The decoded records of the element; null when it has no time-dependent data. Throws what
  // the table throws; but with `records_readable`, a record that cannot be read clears that and
  // gives null.
  const std::vector<TDRecord>* GetRecords(uint32_t element, bool* records_readable);

  // So many elements keep their records between questions.
  static constexpr size_t kCachedElements = 4096;

  Counted<CTimeDomainReaderI> reader_;
  uint32_t level_;
  uint32_t value_field_ = 0;
  Counted<CWeightsEvalI> flags_;
  Counted<CTimeZoneConverterI> zones_;
  ElementKind kind_;
  std::unordered_map<uint32_t, std::vector<TDRecord>> records_;
};

}  // namespace jvx
