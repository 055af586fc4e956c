/*
 * Sorts the time domains of a network description by file extension into two lists, whose entries
 * tie an attribute name and element kind to an open reader. A lookup searches such a list, and the
 * first match supplies the reader that makes the evaluator. The combined factory puts tables
 * before real-time files, so a file serves an attribute that a table also has only when the
 * table's evaluator cannot be made. The lists must be filled before lookups, since lookups open
 * nothing.
 */
#include "traffic/evaluator_factories.h"

#include "base/exception.h"
#include "base/file/path.h"
#include "base/text/compare.h"
#include "network/description/network_description.h"
#include "traffic/attribute_entries.h"
#include "traffic/tables/td_evaluator.h"

namespace jvx {
namespace {

// The extension after the last dot of the file name.
bool HasExtension(std::u16string_view path, std::u16string_view extension) {
  return EqualsNoCase(FindPathExtension(path), extension);
}

// The extension is tested before the element type is converted, so a domain of another file type
// is skipped even if its type number would throw.
template <typename Add>
void ForEachTimeDomain(const CNetworkDataDescriptor& description, std::u16string_view extension,
                       Add add) {
  for (const TimeDomain& domain : description.GetTimeDomains()) {
    if (!HasExtension(domain.path, extension)) continue;
    add(domain.path, domain.attribute,
        ElementKindOfTimeDomain(static_cast<uint32_t>(domain.element_type)));
  }
}

}  // namespace

ElementKind ElementKindOfTimeDomain(uint32_t element_type) {
  switch (element_type) {
    case 0:
      return ElementKind::kEdge;
    case 1:
      return ElementKind::kJunction;
    case 2:
      return ElementKind::kTurn;
    default:
      ThrowIMException(ErrorCode::kCheckFailed);
  }
}

// True promises only that a member knows the attribute: CreateEvaluator can still return null for
// the same name and kind.
bool CTDMultiFactory::HasAttribute(std::u16string_view name, ElementKind kind) {
  for (const auto& factory : factories_) {
    if (factory->HasAttribute(name, kind)) return true;
  }
  return false;
}

Counted<CTDWeightsEvalI> CTDMultiFactory::CreateEvaluator(uint32_t level, std::u16string_view name,
                                                          CWeightsManagerI& weights,
                                                          const Counted<CTimeZoneConverterI>& zones,
                                                          ElementKind kind) {
  // A member that has the attribute but cannot make its evaluator leaves it to the next.
  for (const auto& factory : factories_) {
    if (auto made = factory->CreateEvaluator(level, name, weights, zones, kind)) return made;
  }
  return nullptr;
}

void CRdcEvaluatorFactory::FindRdcFiles(const CNetworkDataDescriptor& description) {
  ForEachTimeDomain(description, u".rdc",
                    [&](auto path, auto name, ElementKind kind) { AddTable(path, name, kind); });
}

void CRdcEvaluatorFactory::AddTable(std::u16string_view path, std::u16string_view name,
                                    ElementKind kind) {
  Counted<CTimeDomainReaderI> reader = CTDTableReader::Open(path);
  // The choice of reader is made once, here: a table with no value field named after the attribute
  // is wrapped, and CreateEvaluator uses whichever reader the entry holds.
  if (!reader->FindValueField(name)) reader = MakeCounted<CTDSimpleTableReader>(reader);
  entries_.push_back({std::u16string(name), kind, std::move(reader)});
}

bool CRdcEvaluatorFactory::HasAttribute(std::u16string_view name, ElementKind kind) {
  return FindAttributeEntry(entries_, name, kind) != nullptr;
}

Counted<CTDWeightsEvalI> CRdcEvaluatorFactory::CreateEvaluator(
    uint32_t level, std::u16string_view name, CWeightsManagerI& weights,
    const Counted<CTimeZoneConverterI>& zones, ElementKind kind) {
  const Entry* entry = FindAttributeEntry(entries_, name, kind);
  if (!entry) return nullptr;
  try {
    return MakeCounted<CTDEvaluator>(entry->reader, level, name, weights, zones, kind);
  } catch (const CException&) {
    // Null rather than an exception lets CTDMultiFactory go on to its next member.
    return nullptr;
  }
}

void CRdtEvaluatorFactory::FindRdtFiles(const CNetworkDataDescriptor& description) {
  ForEachTimeDomain(description, u".rdt",
                    [&](auto path, auto name, ElementKind kind) { AddFile(path, name, kind); });
}

void CRdtEvaluatorFactory::AddFile(std::u16string_view path, std::u16string_view name,
                                   ElementKind kind) {
  Counted<CRdtReader> reader;
  // Entries with the same path, compared without case, hold the same reader, so it does not matter
  // which match the loop keeps.
  for (const Entry& entry : entries_) {
    if (EqualsNoCase(entry.path, path)) reader = entry.reader;
  }
  if (!reader) reader = CRdtReader::Open(path, budget_bytes_, source_);
  entries_.push_back({std::u16string(path), std::u16string(name), kind, std::move(reader)});
}

bool CRdtEvaluatorFactory::HasAttribute(std::u16string_view name, ElementKind kind) {
  return FindAttributeEntry(entries_, name, kind) != nullptr;
}

Counted<CTDWeightsEvalI> CRdtEvaluatorFactory::CreateEvaluator(
    uint32_t level, std::u16string_view name, CWeightsManagerI&,
    const Counted<CTimeZoneConverterI>& zones, ElementKind kind) {
  const Entry* entry = FindAttributeEntry(entries_, name, kind);
  // No exception is caught here, so one thrown by the reader ends the search through the
  // factories.
  return entry ? entry->reader->GetLevelEvaluator(level, zones, kind) : nullptr;
}

Counted<CTDMultiFactory> MakeFileEvaluatorFactory(const CNetworkDataDescriptor& description,
                                                  uint32_t cache_kilobytes) {
  auto tables = MakeCounted<CRdcEvaluatorFactory>();
  tables->FindRdcFiles(description);
  // Widening comes before the multiplication: 4194304 kilobytes make 4294967296 bytes, which 32
  // bits would wrap to 0.
  auto files = MakeCounted<CRdtEvaluatorFactory>(uint64_t{cache_kilobytes} * 1024, kFileSource);
  files->FindRdtFiles(description);
  auto all = MakeCounted<CTDMultiFactory>();
  all->AddFactory(std::move(tables));
  all->AddFactory(std::move(files));
  return all;
}

}  // namespace jvx
