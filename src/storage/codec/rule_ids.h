// How files name their codings: by a kind in format 1, by a rule GUID in format 2.

#pragma once

#include <cstdint>

#include "platform/guid.h"

namespace jvx {

// A file may hold any other number too.
enum class RuleKind : uint32_t {
  kNumLen = 1,
  kSymbol = 2,
  kWord = 3,
  kFloat = 4,
  kFreqWord = 5,
  kNum2Stream = 6,
  kRleNumLen = 11,
  kRleSymbol = 12,
  kRleWord = 13,
  kRleFreqWord = 15,
  kStreetRange = 21,
  kNumberPair = 22,
  kPoint = 71,
  kLine = 72,
  kBoundary = 73,
  kSeparatedSymbol = 202,
  kSeparatedLine = 272,
  kSeparatedBoundary = 273,
  kSeparatedLineWithBoxes = 372,
  kSeparatedBoundaryWithBoxes = 373,
};

inline constexpr GUID kNumLenRule = MakeGuid("C682F4E4-5B79-421F-A3CC-1CA9632D5044");
inline constexpr GUID kNumLen64Rule = MakeGuid("9710052E-4565-493D-BDCB-5273C15C0C4C");
inline constexpr GUID kSymbolRule = MakeGuid("8DF92473-4CD6-4BB5-BE23-9B2B08ED8DBF");
inline constexpr GUID kWordRule = MakeGuid("DA04F9E9-58D7-451C-8227-427819ECE1DA");
inline constexpr GUID kFloatRule = MakeGuid("0E64875A-36DB-41C6-A3C3-903230C0B589");
inline constexpr GUID kFreqWordRule = MakeGuid("D3B0716B-A9EB-4AC1-84ED-2F13F459CCE0");
inline constexpr GUID kRleNumLenRule = MakeGuid("0EA100F5-6463-4C5C-A2A7-006C6CF187EA");
inline constexpr GUID kRleNumLen64Rule = MakeGuid("CF0843E2-572B-4934-98EF-365150272882");
inline constexpr GUID kRleSymbolRule = MakeGuid("C05B437A-F77B-4CF9-841D-B5A0FF2648D8");
inline constexpr GUID kRleWordRule = MakeGuid("AC7853B4-C7DF-471D-925A-21C9D35F96E5");
inline constexpr GUID kRleFreqWordRule = MakeGuid("F247BC09-278F-4D3B-A46E-87781219948E");
inline constexpr GUID kStreetRangeRule = MakeGuid("6983D415-46F5-4D4C-811A-9F5FD6558C14");
inline constexpr GUID kNumberPairRule = MakeGuid("32342E11-866E-4AF2-83A9-BFCF772DCA71");
inline constexpr GUID kPointRule = MakeGuid("B987C269-FDEF-4B90-85C8-8EDC59F711B9");
inline constexpr GUID kPolyRule = MakeGuid("0F5BEE0B-7929-4836-AE31-688FE185842C");
inline constexpr GUID kSeparatedSymbolRule = MakeGuid("C502389F-F7EA-4F9A-BBED-0DF813B4A516");
inline constexpr GUID kSeparatedPolyRule = MakeGuid("AF2D5381-EEF3-4632-BD25-F8BD21F9755E");
inline constexpr GUID kSeparatedPolyWithBoxesRule =
    MakeGuid("F782AFFD-58A7-4F88-B920-8C51296B9916");

// Whether the values of a rule are byte strings.
constexpr bool IsStringRuleGuid(const GUID& rule) {
  return rule == kSymbolRule || rule == kWordRule || rule == kFreqWordRule ||
         rule == kRleSymbolRule || rule == kRleWordRule || rule == kRleFreqWordRule ||
         rule == kSeparatedSymbolRule;
}

}  // namespace jvx
