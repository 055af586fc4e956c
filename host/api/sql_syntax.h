// How a data source describes the dialect of its where clauses.

#pragma once

#include <cstdint>

#include "host/api/collections.h"

// The values run on from 1 without a gap, up to 24 for kExtract, and 0 names no function. A new
// function belongs at the end, since one put in between would renumber those after it.
enum class SqlFunction : uint32_t {
  kUpper = 1,
  kLower,
  kCharLength,
  kConcat,
  kSubstring,
  kAbs,
  kAcos,
  kAsin,
  kAtan,
  kCeiling,
  kCos,
  kFloor,
  kLog,
  kLog10,
  kMod,
  kPower,
  kRound,
  kSign,
  kSin,
  kTan,
  kTruncate,
  kCurrentDate,
  kCast,
  kExtract,
};

// Numbered from 1 like SqlFunction, so kPatternEscape is 5 and 0 is no role.
enum class SqlSpecialCharacter : uint32_t {
  kMatchAnyRun = 1,
  kMatchOneCharacter,
  kIdentifierOpening,
  kIdentifierClosing,
  kPatternEscape,
};

// The bits of GetSupportedPredicates.
inline constexpr uint32_t kSqlComparisonPredicate = 1 << 0;
// Each predicate has a bit of its own, to be joined with |: a dialect with only IN and LIKE
// reports 4 + 8 = 12, and one with all five reports 31.
inline constexpr uint32_t kSqlBetweenPredicate = 1 << 1;
inline constexpr uint32_t kSqlInPredicate = 1 << 2;
inline constexpr uint32_t kSqlLikePredicate = 1 << 3;
inline constexpr uint32_t kSqlIsNullPredicate = 1 << 4;

// The bits of GetSupportedClauses.
inline constexpr uint32_t kSqlWhereClause = 1 << 0;

struct ISQLSyntax : IUnknown {
  static constexpr GUID kIid = MakeGuid("18E2854E-EDC8-11D2-AAEF-00C04FA37849");

  virtual HRESULT QualifyTableName(LPCOLESTR database, LPCOLESTR owner, LPCOLESTR table,
                                   BSTR* full_name) = 0;
  virtual HRESULT QualifyColumnName(LPCOLESTR table, LPCOLESTR column, BSTR* full_name) = 0;
  // The reverse of QualifyTableName: one full name goes in, and each part comes back as a separate
  // BSTR, which by COM's rules the caller frees.
  virtual HRESULT SplitTableName(LPCOLESTR full_name, BSTR* database, BSTR* owner, BSTR* table) = 0;
  virtual HRESULT SplitColumnName(LPCOLESTR full_name, BSTR* database, BSTR* owner, BSTR* table,
                                  BSTR* column) = 0;
  // These two answer S_FALSE and null for what the dialect lacks.
  virtual HRESULT GetFunctionName(SqlFunction function, BSTR* name) = 0;
  virtual HRESULT GetSpecialCharacter(SqlSpecialCharacter role, BSTR* character) = 0;
  virtual HRESULT GetSupportedPredicates(uint32_t* predicates) = 0;
  virtual HRESULT GetSupportedClauses(uint32_t* clauses) = 0;
  // These three are true where case matters.
  virtual HRESULT GetIdentifierCase(VARIANT_BOOL* matters) = 0;
  // Concerns names written between the kIdentifierOpening and kIdentifierClosing characters, whose
  // case rule may differ from that of bare names.
  virtual HRESULT GetDelimitedIdentifierCase(VARIANT_BOOL* matters) = 0;
  virtual HRESULT GetStringComparisonCase(VARIANT_BOOL* matters) = 0;
  virtual HRESULT GetKeywords(IEnumBSTR** keywords) = 0;
  virtual HRESULT GetInvalidCharacters(BSTR* characters) = 0;
  // Kept apart from GetInvalidCharacters because a character can be allowed within a name and yet
  // not begin one, as a digit in standard SQL.
  virtual HRESULT GetInvalidStartingCharacters(BSTR* characters) = 0;
};
