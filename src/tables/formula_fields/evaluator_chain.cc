/*
 * Turns the entries of a postfix formula into nodes by asking a ring of factories, each of which
 * accepts an entry or declines it with an empty node. MakeEvaluatorChain builds two rings: the
 * full one, and a small one for the words of WHERE conditions, which shares its two factories with
 * the first. An attribute's formula is parsed with the full ring again, so the factories are
 * re-entered while an outer entry is still being bound, and their state has to allow for that.
 */
#include "tables/formula_fields/evaluator_chain.h"

#include <algorithm>
#include <utility>

#include "base/text/compare.h"
#include "base/text/number_text.h"
#include "base/text/tokens.h"
#include "tables/formula_fields/formula_parser.h"
#include "tables/formula_fields/nodes.h"

namespace jvx::QFormulaParser {
namespace {

using Entries = std::span<const std::u16string>;
using Factory = Counted<CEvaluatorFactoryI>;

// Asks its factories in turn, from the one that accepted last. That settles what an entry means
// when two would accept it.
class CComplexEvalFactory : public CEvaluatorFactoryI {
 public:
  void AddFactory(Factory factory) { factories_.push_back(std::move(factory)); }

  BoundEntries TryCreate(const FormulaScope& scope, Entries entries) override {
    const size_t start = last_accepted_;  // nested formulas move it meanwhile
    for (size_t step = 0; step < factories_.size(); ++step) {
      // With nine factories and index 4 accepted last, the order is 4 to 8, then 0 to 3, so each
      // is asked once.
      const size_t index = (start + step) % factories_.size();
      if (BoundEntries bound = factories_[index]->TryCreate(scope, entries); bound.node) {
        // Set after the call, so that the outer entry's factory prevails over whatever nested
        // formulas left here.
        last_accepted_ = index;
        return bound;
      }
    }
    return {};
  }

 private:
  std::vector<Factory> factories_;
  size_t last_accepted_ = 0;
};

class CConstEvalFactory : public CEvaluatorFactoryI {
 public:
  BoundEntries TryCreate(const FormulaScope&, Entries entries) override {
    const std::optional<double> number = TryParseDouble(entries[0]);
    return {number ? MakeConstEvaluator(*number) : nullptr};
  }
};

class CMathEvalFactory : public CEvaluatorFactoryI {
 public:
  BoundEntries TryCreate(const FormulaScope&, Entries entries) override {
    return {MakeSimpleMathEvaluator(entries[0])};
  }
};

// Finds "table.field" in the formula's own table, searching from the field that it found last.
class OwnFieldFinder {
 public:
  const CAttFieldI* Find(const FormulaScope& scope, std::u16string_view text) {
    const std::optional<QualifiedName> name = SplitQualifiedName(text);
    // A bare name or another table's name is not an error here, but is left to the other
    // factories.
    if (!name || !EqualsNoCase(name->table, scope.table_name)) return nullptr;
    const std::optional<uint32_t> field = scope.fields.FindFieldByName(name->field, start_);
    if (!field) return nullptr;
    start_ = *field;
    return &scope.fields.GetField(*field);
  }

 private:
  uint32_t start_ = 0;
};

// One object serves both rings, so a field found in a condition also moves the starting point for
// the formula around it.
class CMTEvalFactory : public CEvaluatorFactoryI {
 public:
  BoundEntries TryCreate(const FormulaScope& scope, Entries entries) override {
    const CAttFieldI* field = finder_.Find(scope, entries[0]);
    return {field ? MakeMainTableEvaluator(*field) : nullptr};
  }

 private:
  OwnFieldFinder finder_;
};

// One family of shape functions. Each family has a place of its own in the chain, which matters
// when a level attribute has a function's name.
class ShapeEvalFactory : public CEvaluatorFactoryI {
 public:
  BoundEntries TryCreate(const FormulaScope& scope, Entries entries) override {
    const std::optional<ShapeFunction> function = FindShapeFunction(entries[0]);
    // The range test relies on ShapeFunction listing each family's members side by side: a
    // function inserted between kFirstPointX and kLastPointY would join the coordinate family. A
    // function with no entry after it is declined.
    if (!function || *function < first_ || *function > last_ || entries.size() < 2) return {};
    const CAttFieldI* field = finder_.Find(scope, entries[1]);
    // The function comes before its field, unlike an operator, and takes it along: `ShapeLen` and
    // `Roads.Shape` become one node with a count of 2.
    return {field ? MakeShapeEvaluator(*function, *field, calculator_) : nullptr, 2};
  }

 protected:
  // The functions from `first` to `last`.
  ShapeEvalFactory(ShapeFunction first, ShapeFunction last,
                   Counted<CDistanceCalculatorI> calculator = nullptr)
      : first_(first), last_(last), calculator_(std::move(calculator)) {}

 private:
  ShapeFunction first_;
  ShapeFunction last_;
  Counted<CDistanceCalculatorI> calculator_;
  OwnFieldFinder finder_;
};

class CShapeLenEvalFactory : public ShapeEvalFactory {
 public:
  explicit CShapeLenEvalFactory(Counted<CDistanceCalculatorI> calculator)
      : ShapeEvalFactory(ShapeFunction::kLength, ShapeFunction::kLength, std::move(calculator)) {}
};

class CShapeCoordEvalFactory : public ShapeEvalFactory {
 public:
  CShapeCoordEvalFactory()
      : ShapeEvalFactory(ShapeFunction::kFirstPointX, ShapeFunction::kLastPointY) {}
};

class CAzimuthEvalFactory : public ShapeEvalFactory {
 public:
  CAzimuthEvalFactory()
      : ShapeEvalFactory(ShapeFunction::kFromAzimuth, ShapeFunction::kToAzimuth) {}
};

// Replaces an attribute's name by a node for that attribute's own formula, parsed in the same
// scope but in the attribute's mode.
class CNetAttrEvalFactory : public CEvaluatorFactoryI {
 public:
  // `chain` owns this factory.
  explicit CNetAttrEvalFactory(CEvaluatorFactoryI& chain) : chain_(chain) {}

  BoundEntries TryCreate(const FormulaScope& scope, Entries entries) override {
    const LevelAttribute* attribute = scope.attributes.FindNetworkAttribute(entries[0]);
    // An attribute that is already open would refer to itself, directly or through others, so it
    // is declined and the remaining factories may try the name. The comparison is by address, so
    // the scope must give the same object for the same attribute each time.
    if (!attribute || std::ranges::count(open_, attribute) > 0) return {};
    // No open attribute means that this is an outermost one, which starts a new count; nested ones
    // add to it.
    if (open_.empty()) parses_ = 0;
    // The 65th nested attribute and the 4097th parse are declined.
    if (open_.size() == kMaxDepth || ++parses_ > kMaxParses) return {};

    const OpenAttribute open(open_, attribute);
    const auto formula =
        CFormulaParser::ParseFormula(scope, attribute->mode, attribute->value, chain_);
    return {formula ? MakeNetAttrEvaluator(formula, formula->GetFieldType()) : nullptr};
  }

 private:
  // Every use of an attribute is parsed anew, so a short description could otherwise exhaust the
  // stack, or double the work with each attribute.
  static constexpr size_t kMaxDepth = 64;
  // If each of 12 attributes uses the next one twice, there are 1 + 2 + ... + 2048 = 4095 parses,
  // which fits; a thirteenth would bring them to 8191.
  static constexpr size_t kMaxParses = 4096;

  // Keeps an attribute on the list for the length of its parse. The destructor takes it off on
  // every way out, an exception included, so the list cannot keep a stale entry that blocks later
  // uses.
  struct OpenAttribute {
    OpenAttribute(std::vector<const LevelAttribute*>& list, const LevelAttribute* attribute)
        : list(list) {
      list.push_back(attribute);
    }
    ~OpenAttribute() { list.pop_back(); }

    std::vector<const LevelAttribute*>& list;
  };

  // A plain reference, since a counted one would make the chain and this factory keep each other
  // alive.
  CEvaluatorFactoryI& chain_;
  std::vector<const LevelAttribute*> open_;  // being parsed, the outermost first
  size_t parses_ = 0;                        // for the outermost
};

// Cuts the next word off the front of `text`. An empty result means that no word is left, which
// ends the loop in BuildWhereOperands.
std::u16string_view TakeWord(std::u16string_view& text) {
  return TokenizeNext(text, u" ").value_or(u"");
}

// Empty unless `text` starts with WHERE. The words to which `chain` binds become operands.
std::optional<WhereClause> BuildWhereOperands(std::u16string_view text, const FormulaScope& scope,
                                              CEvaluatorFactoryI& chain) {
  if (!EqualsNoCase(TakeWord(text), u"WHERE")) return std::nullopt;
  WhereClause clause;
  for (std::u16string word; !(word = TakeWord(text)).empty();) {
    auto& operands = clause.operands;
    const auto is_word = [&](const SConditionOperand& one) { return EqualsNoCase(one.word, word); };
    // Words are matched without regard to case, so `Roads.A = 1 OR roads.a = 2` has one operand,
    // used twice. For a new word the index equals the size, which is the place that the operand
    // takes if it is added below.
    const size_t index = std::ranges::find_if(operands, is_word) - operands.begin();
    if (index == operands.size()) {
      if (Evaluator node = chain.TryCreate(scope, {&word, 1}).node)
        operands.push_back({word, node});
    }
    // Quotes change only after the chain has seen the word: 'FT' becomes "FT" in the clause.
    std::ranges::replace(word, u'\'', u'"');
    // After an addition `index` lies below the size and marks an operand; for a declined word,
    // such as `=`, it still equals the size and gives no index.
    clause.words.push_back({word, index < operands.size() ? std::optional(index) : std::nullopt});
  }
  return clause;
}

// Takes a whole lookup as one entry. In `Speeds.Mph WHERE Speeds.Id = Roads.Id`, with Roads as the
// formula's table, `Roads.Id` becomes an operand while `Speeds.Id` stays text for the query on
// Speeds.
class CSecTEvalFactory : public CEvaluatorFactoryI {
 public:
  CSecTEvalFactory(Counted<CCommonDBNamedCollI> tables, Factory word_chain)
      : tables_(std::move(tables)), word_chain_(std::move(word_chain)) {}

  BoundEntries TryCreate(const FormulaScope& scope, Entries entries) override {
    std::u16string_view rest = entries[0];
    const std::optional<QualifiedName> name = SplitQualifiedName(TakeWord(rest));
    for (uint32_t index = 0; name && index < tables_->GetCount(); ++index) {
      if (!EqualsNoCase(*tables_->GetName(index), name->table)) continue;
      const Counted<CCommonDatabaseI> table = tables_->GetAt(index);
      const std::optional<uint32_t> field = FindTableFieldByName(*table, name->field);
      // The search goes on, since a later table may have the same name and hold the field.
      if (!field) continue;
      std::optional<WhereClause> condition = BuildWhereOperands(rest, scope, *word_chain_);
      // Without a proper WHERE no other table could help either, so the entry is declined at once.
      if (!condition) break;
      return {MakeSecTableEvaluator(table, name->table, *field, std::move(*condition))};
    }
    return {};
  }

 private:
  Counted<CCommonDBNamedCollI> tables_;
  Factory word_chain_;
};

class CBoolEvalFactory : public CEvaluatorFactoryI {
 public:
  explicit CBoolEvalFactory(Factory word_chain) : word_chain_(std::move(word_chain)) {}

  BoundEntries TryCreate(const FormulaScope& scope, Entries entries) override {
    std::u16string_view rest = entries[0];
    const std::u16string_view first = TakeWord(rest);
    const bool polarity = EqualsNoCase(first, u"True");
    if (!polarity && !EqualsNoCase(first, u"False")) return {};
    // The bare word is a constant; anything that follows it must start with WHERE, or the entry is
    // declined.
    if (rest.empty()) return {MakeConstEvaluator(polarity ? 1 : 0)};
    std::optional<WhereClause> condition = BuildWhereOperands(rest, scope, *word_chain_);
    return {condition ? MakeBoolEvaluator(std::move(*condition), polarity) : nullptr};
  }

 private:
  Factory word_chain_;
};

}  // namespace

Counted<CEvaluatorFactoryI> MakeEvaluatorChain(Counted<CCommonDBNamedCollI> tables,
                                               Counted<CDistanceCalculatorI> calculator) {
  const auto chain = MakeCounted<CComplexEvalFactory>();
  const Factory own_fields = MakeCounted<CMTEvalFactory>();
  const Factory attributes = MakeCounted<CNetAttrEvalFactory>(*chain);

  // This ring has no factory for numbers, operators or lookups, so a literal such as 5 stays in
  // the condition's text.
  const auto word_chain = MakeCounted<CComplexEvalFactory>();
  word_chain->AddFactory(own_fields);
  word_chain->AddFactory(attributes);

  // The order counts: it decides which factory is asked first in a new chain, and which comes next
  // after the one that accepted last.
  chain->AddFactory(MakeCounted<CConstEvalFactory>());
  chain->AddFactory(MakeCounted<CMathEvalFactory>());
  chain->AddFactory(own_fields);
  chain->AddFactory(MakeCounted<CSecTEvalFactory>(std::move(tables), word_chain));
  chain->AddFactory(attributes);
  chain->AddFactory(MakeCounted<CShapeLenEvalFactory>(std::move(calculator)));
  chain->AddFactory(MakeCounted<CShapeCoordEvalFactory>());
  chain->AddFactory(MakeCounted<CAzimuthEvalFactory>());
  chain->AddFactory(MakeCounted<CBoolEvalFactory>(word_chain));
  return chain;
}

}  // namespace jvx::QFormulaParser
