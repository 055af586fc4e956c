/*
 * Parses a formula once for all levels that are alike. PrepareEntry gives each level the index of
 * its group, and MakeField looks up group, mode and text before it calls the parser, so a level
 * has to be prepared first.
 */
#include "tables/formula_fields/field_factory.h"

#include <algorithm>
#include <utility>

#include "tables/formula_fields/formula_parser.h"

namespace jvx {

CFormulaFieldFactory::CFormulaFieldFactory(Counted<const LevelAttributesI> description)
    : description_(std::move(description)) {}

void CFormulaFieldFactory::PrepareEntry(uint32_t level, std::u16string_view table_name,
                                        const QFormulaParser::CFieldsInfo& fields) {
  if (level >= description_->GetLevelCount() || group_of_level_.contains(level)) return;
  QFormulaParser::FormulaScope scope{std::u16string(table_name), fields, {*description_, level}};
  const size_t group = std::find(groups_.begin(), groups_.end(), scope) - groups_.begin();
  // Groups are only ever appended, so the indexes kept by levels and in the keys of `fields_` stay
  // valid.
  if (group == groups_.size()) groups_.push_back(std::move(scope));
  group_of_level_[level] = group;
}

std::optional<FormulaField> CFormulaFieldFactory::MakeField(
    uint32_t level, FormulaMode mode, std::u16string_view formula,
    QFormulaParser::CEvaluatorFactoryI& chain) {
  const auto entry = group_of_level_.find(level);
  if (entry == group_of_level_.end()) return std::nullopt;
  const size_t group = entry->second;

  const Variant variant(group, mode, formula);
  if (const auto known = fields_.find(variant); known != fields_.end()) return known->second;
  const auto parser = CFormulaParser::ParseFormula(groups_[group], mode, formula, chain);
  // A failure is not remembered, so the same text is parsed again on the next request.
  if (!parser) return std::nullopt;
  return fields_[variant] = {parser, parser->GetFieldType()};
}

}  // namespace jvx
