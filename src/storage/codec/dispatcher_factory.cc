/*
 * Turns the identifier of a coding, a RuleKind or a GUID, into a new dispatcher that already has
 * its stream. Two constant tables pair identifiers with functions that construct one class each,
 * and both public functions pass their table to the same linear search. Nothing is read from the
 * stream here; that starts when the caller runs Init.
 */
#include "storage/codec/dispatcher_factory.h"

#include <span>

#include "storage/codec/frequent_word.h"
#include "storage/codec/num2_stream.h"
#include "storage/codec/num_len.h"
#include "storage/codec/number_pair.h"
#include "storage/codec/run_length.h"
#include "storage/codec/scaled_float.h"
#include "storage/codec/separated.h"
#include "storage/codec/shape_dispatcher.h"
#include "storage/codec/street_range.h"
#include "storage/codec/symbol.h"
#include "storage/codec/word.h"

namespace jvx {
namespace {

// Gives the constructors of unrelated classes one signature, so that a table can hold them as
// plain function pointers. The result converts to a pointer to the base, whose virtual destructor
// makes deletion through it correct.
template <typename Dispatcher>
std::unique_ptr<CDecompDispatcher> Make() {
  return std::make_unique<Dispatcher>();
}

template <typename Id>
struct Coding {
  Id id;
  // A function rather than a finished object: the tables stay constexpr, and each lookup yields a
  // separate dispatcher with its own decoding state.
  std::unique_ptr<CDecompDispatcher> (*make)();
};

// Order carries no meaning, but the first match wins, so a second entry for the same kind would
// never be reached. kNum2Stream has no counterpart in kRules.
constexpr Coding<RuleKind> kKinds[] = {
    {RuleKind::kNumLen, Make<CNumLenDecompDispatcher>},
    {RuleKind::kSymbol, Make<CSymbolDecompDispatcher>},
    {RuleKind::kWord, Make<CWordDecompDispatcher>},
    {RuleKind::kFloat, Make<CFloatDecompDispatcher>},
    {RuleKind::kFreqWord, Make<CFreqWordDecompDisp>},
    {RuleKind::kNum2Stream, Make<CNum2StreamDecompDispatcher>},
    {RuleKind::kRleNumLen, Make<CRleNDecompDispatcher>},
    {RuleKind::kRleSymbol, Make<CRleSDecompDispatcher>},
    {RuleKind::kRleWord, Make<CRleWDecompDispatcher>},
    {RuleKind::kRleFreqWord, Make<CRleQDecompDispatcher>},
    {RuleKind::kStreetRange, Make<CStRangeDecompDispatcher>},
    {RuleKind::kNumberPair, Make<CNPairDecompDispatcher>},
    {RuleKind::kPoint, Make<CShpPointDecompDispatcher>},
    {RuleKind::kLine, Make<CShpLineDecompDispatcher>},
    {RuleKind::kBoundary, Make<CShpBoundaryDecompDispatcher>},
    {RuleKind::kSeparatedSymbol, Make<CSepSymbolDecompDisp>},
    {RuleKind::kSeparatedLine, Make<CSepShpLineDecompDisp>},
    {RuleKind::kSeparatedBoundary, Make<CSepShpBoundDecompDisp>},
    {RuleKind::kSeparatedLineWithBoxes, Make<CSepShpLineBBDecompDisp>},
    {RuleKind::kSeparatedBoundaryWithBoxes, Make<CSepShpBoundBBDecompDisp>},
};

// The 64-bit number codings appear only here. One poly rule stands where kKinds has a line and a
// boundary.
constexpr Coding<GUID> kRules[] = {
    {kNumLenRule, Make<CNumLenDecompDispatcher2>},
    {kNumLen64Rule, Make<CNumLenDecompDispatcher64>},
    {kSymbolRule, Make<CSymbolDecompDispatcher2>},
    {kWordRule, Make<CWordDecompDispatcher2>},
    {kFloatRule, Make<CFloatDecompDispatcher2>},
    {kFreqWordRule, Make<CFreqWordDecompDisp2>},
    {kRleNumLenRule, Make<CRleNDecompDispatcher2>},
    {kRleNumLen64Rule, Make<CRleNDecompDispatcher64>},
    {kRleSymbolRule, Make<CRleSDecompDispatcher2>},
    {kRleWordRule, Make<CRleWDecompDispatcher2>},
    {kRleFreqWordRule, Make<CRleQDecompDispatcher2>},
    {kStreetRangeRule, Make<CStRangeDecompDispatcher2>},
    {kNumberPairRule, Make<CNPairDecompDispatcher2>},
    {kPointRule, Make<CShpPointDecompDispatcher2>},
    {kPolyRule, Make<CShpPolyDecompDispatcher2>},
    {kSeparatedSymbolRule, Make<CSepSymbolDecompDisp2>},
    {kSeparatedPolyRule, Make<CSepShpPolyDecompDisp2>},
    {kSeparatedPolyWithBoxesRule, Make<CSepShpPolyBBDecompDisp2>},
};

// Callers spell out Id, because a span parameter cannot be deduced from an array.
template <typename Id>
std::unique_ptr<CDecompDispatcher> Create(std::span<const Coding<Id>> codings, const Id& id,
                                          CCompStream& stream) {
  for (const Coding<Id>& coding : codings) {
    if (coding.id != id) continue;
    std::unique_ptr<CDecompDispatcher> dispatcher = coding.make();
    // Must come before the caller's Init, which reads through this pointer. The stream is not
    // owned and has to outlive its use by the dispatcher.
    dispatcher->SetStream(stream);
    return dispatcher;
  }
  ThrowNotSupportedException();
}

}  // namespace

std::unique_ptr<CDecompDispatcher> CreateDispatcherByKind(RuleKind kind, CCompStream& stream) {
  return Create<RuleKind>(kKinds, kind, stream);
}

std::unique_ptr<CDecompDispatcher> CreateDispatcherByGuid(const GUID& rule, CCompStream& stream) {
  return Create<GUID>(kRules, rule, stream);
}

}  // namespace jvx
