/*
 * Declares the base class through which the workspace factory answers ISQLSyntax. It adds no
 * fields, and its methods are final, so the factory cannot vary the dialect.
 */
#pragma once

#include "com/unknown.h"
#include "host/api/sql_syntax.h"

namespace jvx {

// The part of the workspace factory that describes the dialect of where clauses.
class SqlSyntax : public Implements<Unknown, ISQLSyntax> {
 public:
  using Implements::Implements;

  // Database and owner are ignored; an empty table name gives a null string.
  HRESULT QualifyTableName(LPCOLESTR database, LPCOLESTR owner, LPCOLESTR table, BSTR* out) final;
  HRESULT QualifyColumnName(LPCOLESTR table, LPCOLESTR column, BSTR* out) final;
  HRESULT SplitTableName(LPCOLESTR full_name, BSTR* database, BSTR* owner, BSTR* table) final;
  // All four pointers are required, unlike in SplitTableName. Database and owner come back null.
  HRESULT SplitColumnName(LPCOLESTR full_name, BSTR* database, BSTR* owner, BSTR* table,
                          BSTR* column) final;
  HRESULT GetFunctionName(SqlFunction function, BSTR* out) final;
  HRESULT GetSpecialCharacter(SqlSpecialCharacter role, BSTR* out) final;
  HRESULT GetSupportedPredicates(uint32_t* out) final;
  HRESULT GetSupportedClauses(uint32_t* out) final;
  HRESULT GetIdentifierCase(VARIANT_BOOL* out) final;
  HRESULT GetDelimitedIdentifierCase(VARIANT_BOOL* out) final;
  HRESULT GetStringComparisonCase(VARIANT_BOOL* out) final;
  HRESULT GetKeywords(IEnumBSTR** out) final;
  HRESULT GetInvalidCharacters(BSTR* out) final;
  // The same set as GetInvalidCharacters, so a leading digit is not ruled out.
  HRESULT GetInvalidStartingCharacters(BSTR* out) final;
};

}  // namespace jvx
