// The factories that turn the time domains of a network description into evaluators: tables
// (".rdc") and real-time data files (".rdt"), asked in turn.

#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/counted.h"
#include "network/time/evaluator.h"
#include "traffic/real_time/rdt_reader.h"
#include "traffic/tables/td_table_reader.h"

namespace jvx {

class CNetworkDataDescriptor;

// Asks its members in the order of adding; the first that makes an evaluator answers.
class CTDMultiFactory : public CTDEvaluatorFactoryI {
 public:
  void AddFactory(Counted<CTDEvaluatorFactoryI> factory) {
    factories_.push_back(std::move(factory));
  }

  bool HasAttribute(std::u16string_view name, ElementKind kind) override;
  Counted<CTDWeightsEvalI> CreateEvaluator(uint32_t level, std::u16string_view name,
                                           CWeightsManagerI& weights,
                                           const Counted<CTimeZoneConverterI>& zones,
                                           ElementKind kind) override;

 private:
  std::vector<Counted<CTDEvaluatorFactoryI>> factories_;
};

// Element types of a time domain (0 edge, 1 junction, 2 turn) as element kinds.
ElementKind ElementKindOfTimeDomain(uint32_t element_type);

class CRdcEvaluatorFactory : public CTDEvaluatorFactoryI {
 public:
  // Opens every ".rdc" file of the description. What does not open is thrown.
  void FindRdcFiles(const CNetworkDataDescriptor& description);
  void AddTable(std::u16string_view path, std::u16string_view name, ElementKind kind);

  bool HasAttribute(std::u16string_view name, ElementKind kind) override;
  // Empty, too, when the evaluator cannot be made.
  Counted<CTDWeightsEvalI> CreateEvaluator(uint32_t level, std::u16string_view name,
                                           CWeightsManagerI& weights,
                                           const Counted<CTimeZoneConverterI>& zones,
                                           ElementKind kind) override;

 private:
  struct Entry {
    std::u16string name;
    ElementKind kind;
    Counted<CTimeDomainReaderI> reader;
  };

  std::vector<Entry> entries_;
};

class CRdtEvaluatorFactory : public CTDEvaluatorFactoryI {
 public:
  // `source` is what the levels report as the source of their values.
  CRdtEvaluatorFactory(uint64_t budget_bytes, uint32_t source)
      : budget_bytes_(budget_bytes), source_(source) {}

  // Opens every ".rdt" file of the description; several domains of one file share a reader.
  void FindRdtFiles(const CNetworkDataDescriptor& description);
  void AddFile(std::u16string_view path, std::u16string_view name, ElementKind kind);

  bool HasAttribute(std::u16string_view name, ElementKind kind) override;
  Counted<CTDWeightsEvalI> CreateEvaluator(uint32_t level, std::u16string_view name,
                                           CWeightsManagerI& weights,
                                           const Counted<CTimeZoneConverterI>& zones,
                                           ElementKind kind) override;

 private:
  struct Entry {
    std::u16string path;
    std::u16string name;
    ElementKind kind;
    Counted<CRdtReader> reader;
  };

  uint64_t budget_bytes_;
  uint32_t source_;
  std::vector<Entry> entries_;
};

// The tables and then the real-time files of a network description, the files sharing a budget of
// `cache_kilobytes`. What does not open is thrown.
Counted<CTDMultiFactory> MakeFileEvaluatorFactory(const CNetworkDataDescriptor& description,
                                                  uint32_t cache_kilobytes);

}  // namespace jvx
