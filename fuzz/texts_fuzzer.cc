// The four text languages: where clauses over a table with indexes, the condition language over a
// record, the arithmetic of weights, and the formulas of network fields. The first byte of the
// input chooses the language, and the rest is the text in UTF-8.

#include <cmath>
#include <cstdint>
#include <string>

#include "base/exception.h"
#include "base/text/conversion.h"
#include "formula/arithmetic/expression_calculator.h"
#include "fuzz/bundle.h"
#include "kit/index/indexes.h"
#include "query/condition/tree_builder.h"
#include "query/queried_table.h"
#include "tables/collections.h"
#include "tables/formula_fields/evaluator_chain.h"
#include "tables/formula_fields/field_factory.h"
#include "tables/memory_table.h"
#include "values/fake_record.h"
#include "values/field_type.h"
#include "values/shape_builders.h"

namespace jvx {
namespace {

// Runs one text through one of four parsers and evaluates what was parsed against small fixed
// data. The entry point takes the language from the first byte and passes the rest to a long-lived
// WhereClauses, Conditions or FormulaFields object, or to RunWeight, which builds all it needs
// each time. Results are thrown away, and a CException counts as an ordinary refusal of the text.
// The enum's order is part of the input format, as the seed writer numbers its texts the same way,
// and kCount must stay last because it is the divisor.
enum class Language : uint8_t { kWhere, kCondition, kWeight, kFormulaField, kCount };

// Towns with an index on each of their fields but the area.
class WhereClauses {
 public:
  WhereClauses() {
    using enum kit::FieldType;
    // Twelve rows in blocks of three make several blocks, so an answer can span more than one.
    kit::Table towns = {.fields = {{"NAME", kText},
                                   {"PEOPLE", kInteger},
                                   {"AREA", kReal},
                                   {"FOUNDED", kDate},
                                   {"SHAPE", kPoint}},
                        .block_size = 3};
    const char* names[] = {"Ash", "elm", "Oak", "Yew", "ash tree", ""};
    for (int i = 0; i < 12; ++i) {
      // Each name occurs twice, as 12 rows share 6 names. PEOPLE is null in rows 0, 5 and 10 and
      // otherwise 100 times the row number, so row 3 has 300.
      towns.rows.push_back({names[i % 6], i % 5 ? kit::Value(100 * i) : kit::kNull, 2.5 * i,
                            20000101 + i, kit::Point{3 * i, -i}});
    }
    // AREA is missing from the index list, which leaves a field whose conditions have no index of
    // their own to use.
    const auto path =
        kit::WriteTable(folder_.path() / "towns.jvx", towns, {{"NAME"}, {"PEOPLE"}, {"FOUNDED"}});
    table_ = OpenQueriedTable(path);
  }

  void Run(std::u16string_view text) {
    // The same text runs without and then with permission to scan. The try block is inside the
    // loop so that a refusal in the first pass does not keep the second from running.
    for (const Scanning scanning : {Scanning::kRefused, Scanning::kAllowed}) {
      try {
        const Selection selection = table_->GetQueryProcessor()->Query(text, scanning);
        // The rows are collected only to make the browser do its work; the query alone may not
        // visit them.
        if (selection.browser) RowsOf(*table_, *selection.browser);
      } catch (const CException&) {
      }
    }
  }

 private:
  // Declared before the table, so it is destroyed after it, and the table is released while its
  // files still exist.
  fuzz::ScratchFolder folder_{"where"};
  Counted<CSMLLDatabaseI> table_;
};

// A record of each kind of value; ids are 10, 11, ...
class Conditions {
 public:
  Conditions() {
    // The order of these calls fixes the ids: S is 10, X 11, Y 12, D 13, N 14 and G 15. N and G
    // are null, to reach the comparisons with a missing value.
    Add(u"S", CStringFFact{}, TextValue(u" main-street "));
    Add(u"X", CINT32FFact{}, Int32Value(3120));
    Add(u"Y", CFLOAT64FFact{}, Float64Value(2.5));
    Add(u"D", CDateFFact{}, ValueOf(DateValue{2004, 0, 30}));
    Add(u"N", CFLOAT64FFact{}, NullValue<CFLOAT64TypeImpl>());
    Add(u"G", CShpF64FFact{}, NullValue<CStShapeF64TImpl>());
  }

  void Run(std::u16string_view text) {
    const auto parsed = ParseQueryText(text, fields_);
    if (!parsed) return;
    const QueryOperator tree = BuildQueryOperTree(*parsed, fields_);
    // Binding has to succeed before the test, since it ties the field ids in the tree to positions
    // in the record.
    if (tree && tree->Bind(positions_)) tree->Test(record_);
  }

 private:
  void Add(std::u16string name, const auto& type, Counted<CRDataType> value) {
    // Taken before the field is added, as the count changes with it. The three lists grow
    // together, so a field's place is the same in all: Y has id 12 and position 2. Adding to one
    // list alone would make later fields read the wrong value.
    const uint32_t id = 10 + fields_.FieldCount();
    fields_.Add(std::move(name), id, *type.CreateField());
    positions_.Add(id);
    record_.values.push_back(std::move(value));
  }

  QueryFieldList fields_;
  CID2PosImpl positions_;
  FakeRecord record_;
};

// Names that start with a capital letter are variables, with a default when they end in "1".
class WeightNames : public CNamesContextI {
 public:
  std::optional<uint32_t> ResolveName(std::u16string_view name) override {
    // The empty name is ruled out first, because both the first and the last character are read.
    if (name.empty() || name[0] < u'A' || name[0] > u'Z') return std::nullopt;
    // All variables share two ids: `Length` and `Speed` both give 0, while `B1` and `Time1` give
    // 1, the one id with a default.
    return name.back() == u'1' ? 1 : 0;
  }
  std::optional<uint64_t> GetVariableDefault(uint32_t id) const override {
    return id == 1 ? std::optional<uint64_t>(42) : std::nullopt;
  }
};

void RunWeight(std::u16string_view text) {
  // Declared before the calculator, so it outlives it.
  WeightNames names;
  const auto calculator = CCalculatorFactory::CreateCalculator(names, text);
  if (!calculator) return;
  // Every variable gets a number before the evaluation: 0, 0.5, 1 and so on. The first is zero, so
  // a division by it can occur.
  for (size_t i = 0; i < calculator->GetVariableCount(); ++i) calculator->SetVariable(i, 0.5 * i);
  calculator->Evaluate();
}

// A level table T of roads and a table S of speeds, as the formula fields of a network see them.
class FormulaFields {
 public:
  struct Description : LevelAttributesI {
    uint32_t GetLevelCount() const override { return 1; }
    // The level is ignored, as there is just one. An index past the end gives no value, which
    // marks the end of the list.
    std::optional<LevelAttribute> GetLevelAttribute(uint32_t, uint32_t index) const override {
      if (index >= std::size(kAttributes)) return std::nullopt;
      return kAttributes[index];
    }
    // With A at 7, Twice is 14, and Mph finds the speed row whose K is 7 and gives 30, so `Twice +
    // Mph / 2` comes to 14 + 15 = 29. Ping and Pong refer to each other, so a text that names
    // either one leads into a circle.
    static inline const LevelAttribute kAttributes[] = {
        {u"Twice", FormulaMode::kFloat, u"T.A * 2"},
        {u"Label", FormulaMode::kString, u"T.Name"},
        {u"Mph", FormulaMode::kFloat, u"S.V WHERE S.K = T.A"},
        {u"Ping", FormulaMode::kFloat, u"Pong + 1"},
        {u"Pong", FormulaMode::kFloat, u"Ping"},
    };
  };

  struct PlanarDistance : CDistanceCalculatorI {
    std::optional<double> GetDistance(PointF64 from, PointF64 to) const override {
      return std::hypot(to.x - from.x, to.y - from.y);
    }
  };

  FormulaFields() {
    const auto tables = MakeCounted<QCommonDB::CCommonDBNamedColl>();
    tables->Add(u"S", speeds_);
    tables->Add(u"T", roads_);
    // The chain is built once and serves every later input, unlike the factory, which Run makes
    // anew.
    chain_ = QFormulaParser::MakeEvaluatorChain(tables, MakeCounted<PlanarDistance>());
  }

  void Run(FormulaMode mode, std::u16string_view text) {
    CFormulaFieldFactory factory(MakeCounted<Description>());
    // The level's entry must be prepared before a field is made, as it gives the factory the name
    // T and the fields behind it.
    factory.PrepareEntry(0, u"T", QFormulaParser::CFieldsInfo::Of(*roads_));
    const auto made = factory.MakeField(0, mode, text, *chain_);
    if (!made || !made->evaluator) return;
    QFormulaParser::CBindFieldsImpl sources;
    // The evaluator first reports which fields it needs. The record is then filled in that same
    // order and the evaluator bound to the same positions, so all three steps must agree. A
    // formula that uses only T.Name asks for id 2 and gets a record of one value.
    made->evaluator->CollectFields(sources);
    FakeRecord record;
    for (const uint32_t id : sources.positions().ids()) {
      // An id beyond the row still adds a null entry; skipping it would shift the values after it.
      record.values.push_back(id < row_.size() ? row_[id] : nullptr);
    }
    made->evaluator->BindFields(sources.positions());
    made->evaluator->GetValue(record);
  }

 private:
  Counted<MemoryTable> roads_ = MakeCounted<MemoryTable>(MemoryTable::Fields{
      Int32Field(u"A"), Float64Field(u"Real"), TextField(u"Name"), LineField(u"Shape")});
  // Indexed by field id, so the order must stay that of the fields of roads_, which itself has no
  // rows.
  std::vector<Counted<CRDataType>> row_ = {
      Int32Value(7), Float64Value(0.1234567), TextValue(u"12.5"),
      ValueOf(MakeShape32(ShapeType::kLine, {{{0, 0}, {0, 10}, {10, 10}}}))};
  Counted<MemoryTable> speeds_ = MakeCounted<MemoryTable>(
      MemoryTable::Fields{Float64Field(u"K"), TextField(u"N"), Float64Field(u"V")},
      MemoryTable::Rows{{Float64Value(7), TextValue(u"lane"), Float64Value(30)},
                        {Float64Value(0.5), TextValue(u""), Float64Value(80)}},
      /*block_size=*/1);
  Counted<QFormulaParser::CEvaluatorFactoryI> chain_;
};

}  // namespace
}  // namespace jvx

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using jvx::Language;
  // Built on the first call and kept for the whole run, since writing and opening a table for each
  // input would be slow.
  static jvx::WhereClauses where;
  static jvx::Conditions conditions;
  static jvx::FormulaFields formula_fields;
  // Without a first byte there is no language to choose. In libFuzzer, -1 keeps the input out of
  // the corpus.
  if (size == 0) return -1;
  // The remainder by 4 makes every byte valid, so kCount itself never comes out.
  const auto language = static_cast<Language>(data[0] % static_cast<uint8_t>(Language::kCount));
  // A single byte gives an empty text; the size cannot wrap below zero, as empty input has already
  // returned.
  const std::u16string text = jvx::FromUtf8({reinterpret_cast<const char*>(data) + 1, size - 1});
  try {
    switch (language) {
      case Language::kWhere:
        where.Run(text);
        break;
      case Language::kCondition:
        conditions.Run(text);
        break;
      case Language::kWeight:
        jvx::RunWeight(text);
        break;
      case Language::kFormulaField: {
        const jvx::FormulaMode modes[] = {jvx::FormulaMode::kFloat, jvx::FormulaMode::kString,
                                          jvx::FormulaMode::kBoolean, jvx::FormulaMode::kGeometry};
        // The language uses the remainder by 4, so the mode comes from the quotient: byte 7 is a
        // formula in string mode, 11 boolean and 15 geometry, and from 19 on the modes repeat.
        formula_fields.Run(modes[data[0] / 4 % 4], text);
        break;
      }
      case Language::kCount:
        break;
    }
  } catch (const jvx::CException&) {
  }
  return 0;
}
