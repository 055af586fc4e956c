/*
 * Tells the host how names are put together and taken apart and what where clauses may contain.
 * Tables have no database or owner, so a table name stands as it is, and a column is written as
 * table, full stop, column. SplitColumnName reverses QualifyColumnName. Functions, predicates,
 * clauses, keywords and case rules are passed on from SqlQuery; the invalid characters are set
 * here.
 */
#include "plugin/workspace/sql_syntax.h"

#include "com/enumerators.h"
#include "host/api/errors.h"
#include "host/core/services.h"
#include "host/core/sql_query.h"

namespace jvx {
namespace {

// Holds the full stop and the colon, at which SplitColumnName divides. Underscore, space and
// double quote are not in it.
constexpr std::u16string_view kInvalidCharacters = u"`~@#$%^&*()-+=|\\,<>?/{}.!'[]:;";

HRESULT HandOutUnlessEmpty(BSTR* out, std::u16string_view text) {
  return text.empty() ? HandOutNull(out) : HandOut(out, text);
}

}  // namespace

HRESULT SqlSyntax::QualifyTableName(LPCOLESTR, LPCOLESTR, LPCOLESTR table, BSTR* out) {
  return HandOutUnlessEmpty(out, TextOf(table));
}

// `roads` and `ID` give `roads.ID`; an empty table gives `ID`; an empty column is an error.
HRESULT SqlSyntax::QualifyColumnName(LPCOLESTR table, LPCOLESTR column, BSTR* out) {
  if (TextOf(column).empty()) return HandOutNull(out, kErrorBadColumnName);
  if (TextOf(table).empty()) return HandOut(out, column);
  return Answer(out, [&] { return std::u16string(table) + u'.' + column; });
}

// Only `table` is required. The name is not divided: `a.b` comes back whole as the table.
HRESULT SqlSyntax::SplitTableName(LPCOLESTR full_name, BSTR* database, BSTR* owner, BSTR* table) {
  if (!table) return E_POINTER;
  if (database) *database = nullptr;
  if (owner) *owner = nullptr;
  return HandOutUnlessEmpty(table, TextOf(full_name));
}

HRESULT SqlSyntax::SplitColumnName(LPCOLESTR full_name, BSTR* database, BSTR* owner, BSTR* table,
                                   BSTR* column) {
  if (!database || !owner || !table || !column) return E_POINTER;
  *database = *owner = *table = *column = nullptr;
  return Guard([&] {
    const std::u16string_view text = TextOf(full_name);
    const auto at_colons = DelimitedList(text, u':');
    if (at_colons.empty() || at_colons.size() > 2) return kErrorBadColumnName;

    const auto at_stops = DelimitedList(at_colons.back(), u'.');
    if (at_colons.size() == 1 && at_stops.size() == 1) return HandOut(column, text);
    // `ID` was answered above as a bare column. `roads.ID` and `x:roads.ID` pass, with tables
    // `roads` and `x:roads`, while `x:ID` and `a.b.c` are refused.
    if (at_stops.size() != 2) return kErrorBadColumnName;

    // Held in a Bstr until the column is handed out, so that a failure there frees it and leaves
    // `table` null.
    Bstr table_name(text.substr(0, text.rfind(u'.')));
    ThrowIfFailed(HandOut(column, at_stops.back()));
    *table = table_name.Detach();
    return S_OK;
  });
}

HRESULT SqlSyntax::GetFunctionName(SqlFunction function, BSTR* out) {
  const std::optional<std::u16string_view> name = SqlQuery::GetFunctionName(function);
  // S_FALSE with a null string means that there is no such function, which is not a failure.
  return name ? HandOut(out, *name) : HandOutNull(out, S_FALSE);
}

HRESULT SqlSyntax::GetSpecialCharacter(SqlSpecialCharacter role, BSTR* out) {
  const std::optional<char> character = SqlQuery::GetSpecialCharacter(role);
  if (!character) return HandOutNull(out, S_FALSE);
  // The step through unsigned char prevents sign extension where char is signed: 0xE9 becomes
  // 0x00E9, not 0xFFE9.
  const char16_t unit = static_cast<unsigned char>(*character);
  return HandOut(out, std::u16string_view(&unit, 1));
}

HRESULT SqlSyntax::GetSupportedPredicates(uint32_t* out) {
  return HandOut(out, SqlQuery::GetSupportedPredicates());
}

HRESULT SqlSyntax::GetSupportedClauses(uint32_t* out) {
  return HandOut(out, SqlQuery::GetSupportedClauses());
}

HRESULT SqlSyntax::GetIdentifierCase(VARIANT_BOOL* out) {
  return HandOut(out, SqlQuery::GetIdentifierCase());
}

HRESULT SqlSyntax::GetDelimitedIdentifierCase(VARIANT_BOOL* out) {
  return HandOut(out, SqlQuery::GetDelimitedIdentifierCase());
}

HRESULT SqlSyntax::GetStringComparisonCase(VARIANT_BOOL* out) {
  return HandOut(out, SqlQuery::GetStringComparisonCase());
}

HRESULT SqlSyntax::GetKeywords(IEnumBSTR** out) {
  return Answer(out, [] {
    const auto keywords = SqlQuery::GetKeywords();
    // The enumerator gets its own copy of the words, in the reverse of SqlQuery's order.
    return MakeCom<EnumBSTR>(std::vector<std::u16string>(keywords.rbegin(), keywords.rend()));
  });
}

HRESULT SqlSyntax::GetInvalidCharacters(BSTR* out) { return HandOut(out, kInvalidCharacters); }

HRESULT SqlSyntax::GetInvalidStartingCharacters(BSTR* out) { return GetInvalidCharacters(out); }

}  // namespace jvx
