/*
 * Works out where road shields get their type and number, and fills the host's IShields object
 * accordingly. BuildShields drives the rest: one mapping alone becomes a combined field, while two
 * make it look up the shield mapping's formula text, which ParseShieldExpression takes apart. A
 * lookup in that text leads through FindTableHref to ReadShieldDescriptions, which adds the rows
 * of the lookup table to the same object. Parsing reports failure by an empty optional and table
 * reading by false, and BuildShields turns both into E_FAIL.
 */
#include "netdataset/shields.h"

#include <algorithm>
#include <new>
#include <utility>
#include <vector>

#include "base/text/compare.h"
#include "base/utf16.h"
#include "netdataset/source_directions.h"
#include "network/description/network_description.h"
#include "platform/com/calls.h"
#include "query/table_factory.h"
#include "tables/engine/open.h"
#include "tables/scan.h"
#include "tables/table.h"

namespace jvx {
namespace {

// Only the space character separates tokens, and a run of spaces yields no empty token. The views
// point into `text`, which must outlive them.
std::vector<std::u16string_view> SplitAtBlanks(std::u16string_view text) {
  std::vector<std::u16string_view> tokens;
  size_t at = 0;
  while (true) {
    const size_t start = text.find_first_not_of(u' ', at);
    if (start == std::u16string_view::npos) return tokens;
    const size_t end = std::min(text.find(u' ', start), text.size());
    tokens.push_back(text.substr(start, end - start));
    at = end;
  }
}

const CRStringType* AsText(IM::CSTRecordI& record, uint32_t index) {
  const CRDataType* value = record.BorrowValue(index);
  return value ? value->AsIf<CRStringType>() : nullptr;
}

}  // namespace

std::optional<QualifiedName> SplitQualifiedName(std::u16string_view text) {
  const size_t point = text.find(u'.');
  if (point == std::u16string_view::npos) return std::nullopt;
  // Lengths here are in code points, while `point` counts UTF-16 units and serves only for
  // cutting. "a.b" has length 3 and is refused, "ab.c" passes with position 2 of 4, and "abc."
  // fails since 3 + 1 reaches 4.
  const size_t length = CodePointLength(text);
  const size_t position = CodePointLength(text.substr(0, point));
  if (length <= 3 || position == 0 || position + 1 >= length) return std::nullopt;
  return QualifiedName{std::u16string(text.substr(0, point)),
                       std::u16string(text.substr(point + 1))};
}

std::optional<ShieldExpression> ParseShieldExpression(std::span<const FieldDefinition> fields,
                                                      std::u16string_view table,
                                                      std::u16string_view expression) {
  const std::vector<std::u16string_view> tokens = SplitAtBlanks(expression);
  if (tokens.empty()) return std::nullopt;
  std::optional<QualifiedName> first = SplitQualifiedName(tokens[0]);
  if (!first) return std::nullopt;
  if (tokens.size() < 2 || !EqualsNoCase(tokens[1], u"WHERE")) {
    // The table of a plain field is not compared with the level's.
    return ShieldExpression{std::move(first->field), std::nullopt};
  }
  // The equals sign must stand as a token of its own: "L.D WHERE L.K=F" gives three tokens and is
  // refused. Tokens after the fifth are ignored.
  if (tokens.size() < 5 || tokens[3] != u"=") return std::nullopt;
  std::optional<QualifiedName> key = SplitQualifiedName(tokens[2]);
  // Both names must agree on the lookup table, because Lookup keeps only one table name.
  if (!key || !EqualsNoCase(key->table, first->table)) return std::nullopt;
  std::optional<std::u16string> type_field;
  // A qualified name is taken as it is, without comparing its table with `table`; a bare one has
  // to resolve through the field definitions.
  if (std::optional<QualifiedName> type = SplitQualifiedName(tokens[4])) {
    type_field = std::move(type->field);
  } else {
    type_field = ResolveMappedField(fields, table, tokens[4]);
  }
  if (!type_field) return std::nullopt;
  return ShieldExpression{std::move(*type_field),
                          ShieldExpression::Lookup{std::move(first->table), std::move(key->field),
                                                   std::move(first->field)}};
}

std::optional<std::u16string_view> FindTableHref(const CNetworkDataDescriptor& network,
                                                 std::u16string_view id) {
  for (const TableDefinition& entry : network.GetTables()) {
    if (EqualsNoCase(entry.id, id)) return entry.href;
  }
  return std::nullopt;
}

bool ReadShieldDescriptions(std::u16string_view path, std::u16string_view key_field,
                            std::u16string_view description_field, IShields& shields) {
  try {
    const Counted<CSMLLDatabaseI> file = CreateTableFactory()->OpenTable(path);
    if (!file) return false;
    const Counted<CCommonDatabaseI> table = CreateSMCommonDatabase(file, file->CreateBlockSet(1));
    const std::optional<uint32_t> key = FindTableFieldByName(*table, key_field);
    const std::optional<uint32_t> description = FindTableFieldByName(*table, description_field);
    if (!key || !description) return false;
    // The order here fixes the record indexes below: 0 is the key, 1 the description.
    const uint32_t fields[] = {*key, *description};
    ForEachRecord(*table, fields, [&](IM::CSTRecordI& record) {
      const CRStringType* type = AsText(record, 0);
      const CRStringType* text = AsText(record, 1);
      ThrowIMExceptionIfFalse(type != nullptr && text != nullptr);
      if (type->text() == u"*") return;
      const std::u16string type_text(type->text());
      const std::u16string description_text(text->text());
      ThrowIfFailed(shields.AddShieldDescription(type_text.c_str(), description_text.c_str()));
    });
    return true;
  } catch (const std::bad_alloc&) {
    throw;
  } catch (const ComError& error) {
    // Running out of memory is passed on in both its forms, so that the caller can tell it from a
    // table that is merely unusable.
    if (error.result() == E_OUTOFMEMORY) throw;
    return false;
  } catch (...) {
    return false;
  }
}

HRESULT BuildShields(const CNetworkDataDescriptor& network, std::span<const FieldDefinition> fields,
                     std::u16string_view table, const std::optional<std::u16string>& number,
                     const std::optional<std::u16string>& shield, IShields& shields) noexcept {
  // The function is noexcept, so a throw from the steps inside must become a result here instead
  // of ending the process.
  return CatchComErrors([&]() -> HRESULT {
    if (!number && !shield) return E_FAIL;
    if (!number || !shield) {
      ThrowIfFailed(shields.PutUseCombinedField(VARIANT_TRUE));
      const std::optional<std::u16string> field =
          ResolveMappedField(fields, table, number ? *number : *shield);
      if (!field) return E_FAIL;
      return shields.PutCombinedFieldName(field->c_str());
    }
    ThrowIfFailed(shields.PutUseCombinedField(VARIANT_FALSE));
    // The value is wanted unresolved here, since it may be a whole WHERE expression and not just
    // one field.
    const std::optional<std::u16string_view> text = FindStringFieldValue(fields, *shield);
    if (!text) return E_FAIL;
    const std::optional<std::u16string> number_field = ResolveMappedField(fields, table, *number);
    if (!number_field) return E_FAIL;
    const std::optional<ShieldExpression> expression = ParseShieldExpression(fields, table, *text);
    if (!expression) return E_FAIL;
    // The field names are written before the descriptions are read, so E_FAIL from below can leave
    // `shields` partly filled. BuildEdgeSourceDirections hands the object on only when the result
    // is a success.
    ThrowIfFailed(shields.PutShieldTypeFieldName(expression->type_field.c_str()));
    ThrowIfFailed(shields.PutShieldNumberFieldName(number_field->c_str()));
    if (const auto& lookup = expression->lookup) {
      const std::optional<std::u16string_view> href = FindTableHref(network, lookup->table);
      if (!href) return E_FAIL;
      if (!ReadShieldDescriptions(*href, lookup->key_field, lookup->description_field, shields)) {
        return E_FAIL;
      }
    }
    return S_OK;
  });
}

}  // namespace jvx
