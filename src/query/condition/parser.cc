/*
 * Parses a condition's text into a flat list of items, and quotes values for such texts.
 * ParseQueryText copies the field names and lets an ItemReader take one item after another off the
 * front until nothing is left. A comparison becomes one item with its field ids and value, while
 * logic keywords, NOT and parentheses stand alone. The first error ends the parse without a
 * partial result. Nesting and the order of operands are not checked, so `) AND` parses.
 */
#include "query/condition/parser.h"

#include <algorithm>
#include <utility>

#include "base/text/compare.h"
#include "base/text/tokens.h"

namespace jvx {
namespace {

constexpr size_t kMaxValueUnits = 260;

struct Keyword {
  std::u16string_view text;
  QueryCode code;
  // Has to be looked at before `code`, since ( and = share the number 0, and ) and <> the number
  // 1.
  QueryItemClass item_class = QueryItemClass::kValueComparison;
};

// The order of the rows is free, as the longest match wins: >= beats > and NOT_AND beats NOT.
constexpr Keyword kQueryKeywordTable[] = {
    {u"=", QueryCode::kEqual},
    {u">", QueryCode::kGreater},
    {u">=", QueryCode::kGreaterOrEqual},
    {u"<", QueryCode::kLess},
    {u"<=", QueryCode::kLessOrEqual},
    {u"<>", QueryCode::kNotEqual},
    {u"BEGIN", QueryCode::kBegin},
    {u"ISEMPTY", QueryCode::kIsEmpty},
    {u"NOTEMPTY", QueryCode::kNotEmpty},
    {u"CONTAIN", QueryCode::kContain},
    {u"NOT_CONTAIN", QueryCode::kNotContain},
    {u"CONTAIN_WORD", QueryCode::kContainWord},
    {u"IN", QueryCode::kIn},
    {u"LIKE", QueryCode::kEqual},
    {u"BETWEEN", QueryCode::kBetween},
    {u"NOT_BETWEEN", QueryCode::kNotBetween},
    {u"NOT", QueryCode::kNot, QueryItemClass::kNot},
    {u"AND", QueryCode::kAnd, QueryItemClass::kLogic},
    {u"NOT_AND", QueryCode::kAndNot, QueryItemClass::kLogic},
    {u"OR", QueryCode::kOr, QueryItemClass::kLogic},
    {u"NOT_OR", QueryCode::kOrNot, QueryItemClass::kLogic},
    {u"(", QueryCode::kOpen, QueryItemClass::kParenthesis},
    {u")", QueryCode::kClose, QueryItemClass::kParenthesis},
};

struct NamedField {
  std::u16string text;
  uint32_t id;
};

bool NeedsEscape(char16_t unit) { return unit == u'"' || unit == u'\\'; }

// Reads items off the front of a text, which never starts with white space. An empty answer from
// a Read function of an item or a value is a syntax error.
class ItemReader {
 public:
  ItemReader(std::u16string_view text, std::span<const NamedField> fields)
      : rest_(Trim(text)), fields_(fields) {}

  bool AtEnd() const { return rest_.empty(); }

  std::optional<CQryItemImpl> ParseQueryItem() {
    // Field names come before keywords, so a field named NOT is taken as a field where an item
    // starts. Right after a field, only keywords are tried.
    if (const NamedField* field = ReadQueryFieldName()) return ReadComparison(field->id);
    if (AtValue()) return ReadReversedComparison();
    const Keyword* keyword = ReadQueryKeyword();
    if (!keyword) return std::nullopt;
    return CQryItemImpl{keyword->item_class, keyword->code};
  }

 private:
  bool AtValue() const { return rest_.starts_with(u'"'); }
  void Skip(size_t units) { rest_ = TrimLeft(rest_.substr(units)); }

  bool Take(std::u16string_view exact) {
    if (!rest_.starts_with(exact)) return false;
    Skip(exact.size());
    return true;
  }

  // The first of the longest rows that start the text, whether or not a word ends there.
  template <typename Row>
  const Row* TakeLongest(std::span<const Row> rows) {
    const Row* best = nullptr;
    size_t length = 0;
    for (const Row& row : rows) {
      if (row.text.size() > length && EqualsNoCase(rest_.substr(0, row.text.size()), row.text)) {
        best = &row;
        length = row.text.size();
      }
    }
    // Without a match this skips nothing. The std::min guards substr, which throws for a start
    // behind the end.
    Skip(std::min(length, rest_.size()));
    return best;
  }
  const NamedField* ReadQueryFieldName() { return TakeLongest(fields_); }
  const Keyword* ReadQueryKeyword() { return TakeLongest<Keyword>(kQueryKeywordTable); }

  std::optional<CQryItemImpl> ReadComparison(uint32_t field) {
    const Keyword* keyword = ReadQueryKeyword();
    if (!keyword) return std::nullopt;

    // Without a value this stays empty and the comparison is an error, for ISEMPTY and NOTEMPTY as
    // well.
    std::optional<std::u16string> value;
    if (keyword->code == QueryCode::kBetween || keyword->code == QueryCode::kNotBetween) {
      value = ReadRange();
    } else if (keyword->code == QueryCode::kIn) {
      value = ReadList();
    } else if (AtValue()) {
      value = ReadQuotedValue();
    } else if (const NamedField* other = ReadQueryFieldName()) {
      return CQryItemImpl{QueryItemClass::kFieldComparison, keyword->code, {field, other->id}};
    }
    if (!value) return std::nullopt;
    return CQryItemImpl{keyword->item_class, keyword->code, {field}, std::move(*value)};
  }

  // "3" > F means F > "3". Stored conditions may rely on the keyword not being mirrored.
  std::optional<CQryItemImpl> ReadReversedComparison() {
    std::optional<std::u16string> value = ReadQuotedValue();
    const Keyword* keyword = value ? ReadQueryKeyword() : nullptr;
    const NamedField* field = keyword ? ReadQueryFieldName() : nullptr;
    if (!field) return std::nullopt;
    return CQryItemImpl{keyword->item_class, keyword->code, {field->id}, std::move(*value)};
  }

  std::optional<std::u16string> ReadRange() {
    std::optional<std::u16string> lower = ReadQuotedValue();
    if (!lower || !Take(u"AND")) return std::nullopt;  // the one keyword that needs capitals
    const std::optional<std::u16string> upper = ReadQuotedValue();
    if (!upper) return std::nullopt;
    // So "0" AND "30" becomes 0..30; the AND is used up here and does not become a logic item.
    return lower->append(kRangeSeparator).append(*upper);
  }

  std::optional<std::u16string> ReadList() {
    if (!Take(u"(")) return std::nullopt;
    std::u16string list;
    // ("A", "B") becomes A|B. An empty list and a comma before the closing parenthesis fail, since
    // each round starts by reading a value.
    while (const std::optional<std::u16string> value = ReadQuotedValue()) {
      list += *value;
      if (Take(u")")) return list;
      if (!Take(u",")) break;
      list += kListSeparator;
    }
    return std::nullopt;
  }

  std::optional<std::u16string> ReadQuotedValue() {
    if (!AtValue()) return std::nullopt;
    std::u16string value;
    for (size_t i = 1; i < rest_.size(); ++i) {
      if (rest_[i] == u'"') {
        Skip(i + 1);
        return value;
      }
      // A backslash may stand only before a quote or another backslash, so "a\"b" reads as a"b,
      // while "a\b" and an unclosed value are errors. The end is tested before the unit is read.
      if (rest_[i] == u'\\' && (++i == rest_.size() || !NeedsEscape(rest_[i]))) break;
      value += rest_[i];
    }
    return std::nullopt;
  }

  std::u16string_view rest_;
  std::span<const NamedField> fields_;
};

}  // namespace

void CQueryInfoImpl::CollectFields(CID2PosImpl& positions) const {
  for (const CQryItemImpl& item : items) {
    if (item.item_class == QueryItemClass::kValueComparison ||
        item.item_class == QueryItemClass::kFieldComparison) {
      for (const uint32_t id : item.field_ids) positions.Add(id);
    }
  }
}

std::optional<CQueryInfoImpl> ParseQueryText(std::u16string_view text, const CQFieldsI& fields) {
  std::vector<NamedField> names;
  for (uint32_t index = 0; index < fields.FieldCount(); ++index) {
    std::optional<std::u16string> name = fields.FieldName(index);
    const std::optional<uint32_t> id = fields.FieldId(index);
    if (!name || !id) return std::nullopt;
    names.push_back({std::move(*name), *id});
  }

  CQueryInfoImpl condition;
  // The reader keeps views of `text` and `names`, so `names` must be complete by now and not
  // change later.
  ItemReader reader(text, names);
  // Runs at least once, so that an empty text is an error and not a condition without items.
  do {
    std::optional<CQryItemImpl> item = reader.ParseQueryItem();
    // The limit covers a range or list as joined: two list values of 130 units make 261 with the
    // separator and fail.
    if (!item || item->value.size() > kMaxValueUnits) return std::nullopt;
    condition.items.push_back(std::move(*item));
  } while (!reader.AtEnd());
  return condition;
}

// The inverse of ReadQuotedValue, for one value: a range or a list has to be quoted part by part.
std::u16string QuoteQueryValue(std::u16string_view value) {
  std::u16string quoted = u"\"";
  for (const char16_t unit : value) {
    if (NeedsEscape(unit)) quoted += u'\\';
    quoted += unit;
  }
  return quoted += u'"';
}

}  // namespace jvx
