/*
 * Checks formulas over table fields, from their text to the values they give for a record. Text is
 * split into postfix entries, a chain of factories binds these to fields, attributes, lookups or
 * shape measures, and the resulting evaluator says which fields it needs, is told where they stand
 * in the record and then gives a value. A formula that does not bind has no evaluator, one that
 * binds may still give no value object, and a value object may itself be null. Results and lookups
 * are cached, which the tests observe by counting reads.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "base/scoped_locale.h"
#include "base/text/number_text.h"
#include "tables/formula_fields/converted_field.h"
#include "tables/formula_fields/field_factory.h"
#include "tables/formula_fields/postfix.h"
#include "tables/memory_table.h"
#include "values/shape_builders.h"

namespace jvx {
namespace {

using QFormulaParser::CBindFieldsImpl;
using QFormulaParser::CFieldsInfo;
using ::testing::DoubleNear;
using ::testing::Optional;
using ::testing::PrintToString;
using Text = std::u16string;
using enum FormulaMode;

struct Description : LevelAttributesI {
  uint32_t GetLevelCount() const override { return 3; }
  std::optional<LevelAttribute> GetLevelAttribute(uint32_t level, uint32_t index) const override {
    // The last level has none.
    if (level == 2 || index >= attributes.size()) return std::nullopt;
    return attributes[index];
  }

  // Ping and Pong use each other, so neither can be bound.
  std::vector<LevelAttribute> attributes = {
      {u"Twice", kFloat, u"T.A * 2"},    {u"Label", kString, u"T.Name"},
      {u"Shape", kGeometry, u"T.Shape"}, {u"Mph", kFloat, u"S.V WHERE S.K = T.A"},
      {u"Ping", kFloat, u"Pong + 1"},    {u"Pong", kFloat, u"Ping"},
  };
};

struct PlanarDistance : CDistanceCalculatorI {
  std::optional<double> GetDistance(PointF64 from, PointF64 to) const override {
    return std::hypot(to.x - from.x, to.y - from.y);
  }
};

Counted<CRDataType> Line(const Parts32& parts) {
  return ValueOf(MakeShape32(ShapeType::kLine, parts));
}

class FormulaFields : public ::testing::Test {
 protected:
  enum Column { kA, kReal, kName, kOther, kShape };

  FormulaFields() {
    const auto tables = MakeCounted<QCommonDB::CCommonDBNamedColl>();
    // The name S is added twice with different case. Lookups through S must find speeds_, so the
    // later table takes the place of the first.
    tables->Add(u"S", MakeCounted<MemoryTable>(MemoryTable::Fields{Int32Field(u"Unrelated")}));
    tables->Add(u"s", speeds_);
    tables->Add(u"T", roads_);
    chain_ = QFormulaParser::MakeEvaluatorChain(tables, MakeCounted<PlanarDistance>());
  }

  Counted<CFormulaFieldI> Make(const Text& formula, FormulaMode mode = kFloat, uint32_t level = 0) {
    factory_.PrepareEntry(level, u"T", CFieldsInfo::Of(*roads_));
    return factory_.MakeField(level, mode, formula, *chain_).value_or(FormulaField()).evaluator;
  }

  // Reads `row_` as a level's table would.
  Counted<CRDataType> Read(CFormulaFieldI& field) {
    CBindFieldsImpl sources;
    field.CollectFields(sources);
    FakeRecord record;
    // The record holds only the collected fields, in the order of their positions, and BindFields
    // tells the evaluator that order before GetValue reads. For T.Real alone the record has one
    // value at position 0, not one at kReal.
    for (const uint32_t id : sources.positions().ids()) record.values.push_back(row_[id]);
    field.BindFields(sources.positions());
    Counted<CRDataType> value = field.GetValue(record);
    reads_ = record.reads;
    return value;
  }

  std::optional<double> Number(const Text& formula) {
    const Counted<CFormulaFieldI> field = Make(formula);
    EXPECT_TRUE(field) << PrintToString(formula);
    const Counted<CRDataType> value = field ? Read(*field) : nullptr;
    return value ? std::optional(value->As<CRFLOAT64Type>().GetValue()) : std::nullopt;
  }

  void Expect(std::initializer_list<std::pair<Text, std::optional<double>>> cases) {
    for (const auto& [formula, value] : cases) {
      EXPECT_EQ(Number(formula), value) << PrintToString(formula);
    }
  }

  // The formula must read fields twice, so that a single read is the cache's.
  bool IsCached(const Text& formula) {
    // The first call brings the result for -1 into the cache; the second then reads the key once,
    // where computing would read the field twice. The -1 stays in row_ afterwards.
    row_[kA] = Int32Value(-1);
    Number(formula);
    Number(formula);
    return reads_ == 1;
  }

  static MemoryTable::Rows::value_type Speed(double key, const Text& name, const Text& other,
                                             int64_t hundredths) {
    return {Float64Value(key), TextValue(name), TextValue(other), FixedPtValue(hundredths, 2)};
  }

  const ScopedThreadLocale english_{"en", "US"};
  Counted<MemoryTable> roads_ = MakeCounted<MemoryTable>(MemoryTable::Fields{
      Int32Field(u"A"),
      Float64Field(u"Real"),
      TextField(u"Name"),
      TextField(u"Other"),
      {u"Shape",
       CShp32TypedFFact{.shape_type = ShapeType::kLine, .scale = 0.5, .origin = {100, 200}}
           .CreateField()}});
  std::vector<Counted<CRDataType>> row_ = {
      Int32Value(7), Float64Value(0.1234567), TextValue(u"12.5"), TextValue(u"x"),
      Line({{{0, 0}, {0, 10}, {10, 10}}, {{50, 50}, {60, 60}}})};
  // Keys 0.123457 and 0.1234567 differ beyond the sixth decimal, the texts 1 and 23 join to the
  // same string as 12 and 3, and key 7 occurs twice, with 12.5 first. Blocks of two rows let tests
  // count how far a search went.
  Counted<MemoryTable> speeds_ = MakeCounted<MemoryTable>(
      MemoryTable::Fields{Float64Field(u"K"),
                          TextField(u"N"),
                          TextField(u"M"),
                          {u"V", CFixPNumFFact{.decimals = 2}.CreateField()}},
      MemoryTable::Rows{Speed(0.123457, u"1", u"23", 100), Speed(0.1234567, u"12", u"3", 200),
                        Speed(7, u"0.123457", u"", 1250), Speed(7, uR"(a"' OR \\)", u"", 400)},
      /*block_size=*/2);
  Counted<Description> description_ = MakeCounted<Description>();
  CFormulaFieldFactory factory_{description_};
  Counted<QFormulaParser::CEvaluatorFactoryI> chain_;
  int reads_ = 0;
};

TEST(FormulaText, IsSplitIntoPostfixEntries) {
  // A where clause is kept as one entry, with its blanks made regular. In brackets it may hold
  // operators; without them it ends at the first one, so in B - 1 the 1 is subtracted from the
  // result of the lookup.
  const std::pair<Text, std::vector<Text>> cases[] = {
      {u"a+b * c", {u"a", u"b", u"c", u"*", u"+"}},
      {u"a*b-c", {u"a", u"b", u"*", u"c", u"-"}},
      {u"2*(a+b)", {u"2", u"a", u"b", u"+", u"*"}},
      {u"-5", {u"-5"}},
      {u"shapelen(L.S)/10", {u"shapelen", u"L.S", u"10", u"/"}},
      {u"R.V  WHERE(A = (B-1))*2", {u"R.V WHERE ( A = ( B - 1 ) )", u"2", u"*"}},
      {u"R.V WHERE A = B - 1", {u"R.V WHERE A = B", u"1", u"-"}},
  };
  for (const auto& [text, entries] : cases) {
    EXPECT_EQ(QFormulaParser::BuildFormulaTokens(text), entries);
  }
}

TEST_F(FormulaFields, ComputeWithFieldsAndAttributes) {
  constexpr double kHuge = 3.4028234663852886e38;
  // Operators of equal rank group from the right: 8 / 4 / 2 is 8 / (4 / 2) = 4, and 10 - 3 + 2 is
  // 10 - (3 + 2) = 5. Twice is 14 and Label 12.5, so the attribute case gives 14 × 26.5 = 371. The
  // formulas paired with {} bind but have no value.
  Expect({{u"10 - 4", 6},
          {u"8 / 4 / 2", 4},
          {u"10 - 3 + 2", 5},
          {u"-5", -5},
          {u"1,5 * 2", 3},
          {u"5 / 0", kHuge},
          {u"(0 - 5) / 0", -kHuge},
          {u"0 / 0", 0},
          {u"t.a", 7},
          {u"T.Name", 12.5},
          {u"twice * (Twice + Label)", 371},
          {u"true", 1},
          {u"False", 0},
          {u"", {}},
          {u"-5+T.A", {}},
          {u"T.Shape", {}},
          {u"T.Shape + 1", {}}});
}

TEST_F(FormulaFields, GiveTextsAndKeepNulls) {
  EXPECT_EQ(Read(*Make(u"Label", kString))->As<CRStringType>().text(), u"12.5");
  EXPECT_EQ(Read(*Make(u"T.A", kString))->As<CRStringType>().text(), u"7");
  EXPECT_EQ(Read(*Make(u"Twice", kString))->As<CRStringType>().text(), u"14.000000");
  EXPECT_FALSE(Read(*Make(u"T.Shape", kString)));

  const Counted<CFormulaFieldI> real = Make(u"T.Real");
  // A null followed by a real 0 would show a null mark left over from the record before.
  for (const bool null : {false, true, true, false}) {
    row_[kReal] = null ? NullValue<CFLOAT64TypeImpl>() : Float64Value(0);
    EXPECT_EQ(Read(*real)->IsNull(), null);
  }
}

TEST_F(FormulaFields, RefuseWhatDoesNotBind) {
  for (const Text formula :
       {u"T.A)", u"(T.A + 1", u"A", u"T.Missing + 1", u"S.V", u"S.V IF S.K",
        u"S.No WHERE S.K = T.A", u"ShapeLen", u"ShapeLen(T.Missing) + 1", u"FirstPointX(T.A)",
        u"ToAzimuth(S.V)", u"Shape", u"Ping", u"True IF T.A = '1'", u"True WHERE T.A = 'x'",
        u"True WHERE T.No = '1'"}) {
    EXPECT_FALSE(Make(formula)) << PrintToString(formula);
  }
  EXPECT_FALSE(Make(u"1", kGeometry));
  EXPECT_FALSE(Make(u"1", FormulaMode{4}));
  EXPECT_FALSE(Make(u"1", kFloat, 3));
}

TEST_F(FormulaFields, RefuseAttributesThatExpandWithoutMeasure) {
  // N0 is only 51 attributes deep but would expand to 2^50 ones, so size must be limited apart
  // from depth. N45 has five doublings left, 2^5 = 32. M137 to M200 are 64 attributes that add one
  // each; M136 makes 65.
  for (int i = 0; i < 50; ++i) {
    const Text next = u"N" + IntegerToText(i + 1);
    description_->attributes.push_back({u"N" + IntegerToText(i), kFloat, next + u"+" + next});
  }
  description_->attributes.push_back({u"N50", kFloat, u"1"});
  // Attributes that each use the next may be nested 64 deep, and no deeper.
  for (int i = 100; i < 200; ++i) {
    description_->attributes.push_back(
        {u"M" + IntegerToText(i), kFloat, u"1+M" + IntegerToText(i + 1)});
  }
  description_->attributes.push_back({u"M200", kFloat, u"1"});
  EXPECT_FALSE(Make(u"N0"));
  EXPECT_EQ(Number(u"N45"), 32);
  EXPECT_EQ(Number(u"M137"), 64);
  EXPECT_FALSE(Make(u"M136"));
}

TEST_F(FormulaFields, TakeAnAmbiguousEntryLikeTheOneBefore) {
  // Both names now have two meanings. After the number 0, T.Real is the field with 1; after the
  // attribute Twice it is the attribute, 14 + 100 = 114.
  description_->attributes.push_back({u"T.Real", kFloat, u"100"});
  description_->attributes.push_back({u"ShapeLen", kFloat, u"1000"});
  row_[kReal] = Float64Value(1);
  // After an azimuth the chain comes to the attributes before it comes to the length, which leaves
  // the shape field itself as an operand of the sum.
  Expect({{u"0 + T.Real", 1},
          {u"Twice + T.Real", 114},
          {u"ShapeLen + 1", 1001},
          {u"FromAzimuth(T.Shape) + ShapeLen(T.Shape)", {}}});
}

TEST_F(FormulaFields, MeasureTheFirstPartOfAShape) {
  // With scale 0.5 and origin (100, 200) the first part goes from (100, 200) by (100, 205) to
  // (105, 205), so its length is 5 + 5. Azimuths run clockwise from north in degrees.
  Expect({{u"ShapeLen(T.Shape)", 10},
          {u"FirstPointX(T.Shape)", 100},
          {u"FirstPointY(T.Shape)", 200},
          {u"LastPointX(T.Shape)", 105},
          {u"LastPointY(T.Shape)", 205},
          {u"FromAzimuth(T.Shape)", 0},
          {u"ToAzimuth(T.Shape)", 90}});

  for (const auto& [end, azimuth] :
       {std::pair{Point32{0, -1}, 180}, {{-1, 0}, 270}, {{-1, 1}, 315}, {{0, 0}, 90}}) {
    row_[kShape] = Line({{{0, 0}, end}});
    EXPECT_THAT(Number(u"ToAzimuth(T.Shape)"), Optional(DoubleNear(azimuth, 1e-9)));
  }
  row_[kShape] = Line({{{1, 1}}});
  // A single point has no direction. On a field that is no shape, ToAzimuth binds and gives
  // nothing, whereas FirstPointX is refused at binding.
  Expect({{u"FromAzimuth(T.Shape)", {}}, {u"ToAzimuth(T.Shape)", {}}, {u"ToAzimuth(T.A)", {}}});
  row_[kShape] = NullValue<CStShape32TImpl>();
  Expect({{u"ShapeLen(T.Shape)", {}}, {u"LastPointX(T.Shape)", {}}, {u"ToAzimuth(T.Shape)", {}}});
}

TEST_F(FormulaFields, ConvertAShapeFieldToRealUnits) {
  const CFieldsInfo fields = CFieldsInfo::Of(*roads_);
  for (const Text source : {u"t.SHAPE", u"Shape"}) {
    const auto field = MakeConvFormulaField(u"T", fields, source);
    ASSERT_TRUE(field);
    EXPECT_EQ(field->source_field, kShape);
    EXPECT_EQ(field->type->GetKind(), FieldKind::kShapeF64);
    // The second part starts at 50 × 0.5 + 100 = 125 and 50 × 0.5 + 200 = 225.
    EXPECT_EQ(PartsOf(*Read(*field->evaluator)->As<CRShapeF64IType>().shape())[1][0],
              (PointF64{125, 225}));
  }
  for (const Text source : {u"S.Shape", u"T.A", u"T.Missing"}) {
    EXPECT_FALSE(MakeConvFormulaField(u"T", fields, source));
  }
}

TEST_F(FormulaFields, TestConditions) {
  // True gives 1 when the condition holds and 0 otherwise, and False the reverse. NOT_AND negates
  // its right side: Mph is 12.5, so the last condition fails.
  Expect({{u"True WHERE T.A = '7'", 1},
          {u"False WHERE T.A = '7'", 0},
          {u"false where T.A < '7'", 1},
          {u"True WHERE (T.Other = 'X' AND (Twice > T.A OR t.a = '0')) * 3", 3},
          {u"True WHERE Label BEGIN '12' NOT_AND Mph = '12.5'", 0}});
}

TEST_F(FormulaFields, LookUpTheFirstMatchingRecord) {
  // Key 7 has two records and the first wins. N and M are compared as text, so 12 is not greater
  // than 3 and the third case finds no record.
  Expect({{u"S.V WHERE S.K = T.A", 12.5},
          {u"S.V WHERE (S.N = '12' OR S.K > Twice) * 2", 4},
          {u"S.K WHERE S.K < T.A AND S.N > S.M", {}},
          {u"S.V WHERE S.K = Twice", {}},
          {u"S.V WHERE S.K = T.Other", {}},
          {u"S.V WHERE S.K = T.Shape", {}},
          {u"S.V WHERE", {}},
          {u"T.A WHERE T.A = '7'", {}}});
}

TEST_F(FormulaFields, PutOperandsIntoLookupsFaithfully) {
  // Against the number K the operand keeps its full 0.1234567 and finds 2. Against the text N it
  // is written with six decimals, 0.123457, and finds 12.5.
  Expect({{u"S.V WHERE S.K = T.Real", 2}, {u"S.V WHERE S.N = T.Real", 12.5}});

  // The two operands must stay apart in the cache key, since 1 with 23 and 12 with 3 would join to
  // the same 123. Quotes, OR and backslashes in the third name are data and must not change the
  // condition.
  const Text by_both = u"S.V WHERE S.N = T.Name AND S.M = T.Other";
  for (const auto& [name, other, value] :
       {std::tuple{u"1", u"23", 1}, {u"12", u"3", 2}, {uR"(a"' OR \\)", u"", 4}}) {
    row_[kName] = TextValue(name);
    row_[kOther] = TextValue(other);
    EXPECT_EQ(Number(by_both), value);
  }
}

TEST_F(FormulaFields, SearchOnceForEachKeyUntilTheCacheIsCleared) {
  const Text formula = u"True WHERE Mph > '10' AND T.Other = 'x'";
  for (int round = 0; round < 3; ++round) {
    row_[kA] = Int32Value(8);
    EXPECT_EQ(Number(formula), 0);
    row_[kA] = Int32Value(7);
    EXPECT_EQ(Number(formula), 1);
  }
  // Keys 8 and 7 each need both blocks of two rows, 2 × 2 = 4; the later rounds read none.
  EXPECT_EQ(speeds_->block_reads, 4);

  speeds_->rows[2][3] = FixedPtValue(500, 2);
  Make(formula)->ClearCache();
  EXPECT_EQ(speeds_->cache_clears, 1);
  EXPECT_EQ(Number(formula), 0);
}

TEST_F(FormulaFields, JoinByNumberWithoutAScanForEachKey) {
  constexpr int kKeys = 300;
  speeds_->rows.clear();
  for (int i = 0; i < 2 * kKeys; ++i)
    speeds_->rows.push_back(Speed(i * 7 % kKeys, u"", u"", i * 100));
  for (int i = 0; i < kKeys; ++i) {
    row_[kA] = Int32Value(i * 7 % kKeys);
    EXPECT_EQ(Number(u"Mph"), i);
  }
  row_[kA] = Int32Value(-1);
  EXPECT_EQ(Number(u"Mph"), std::nullopt);
  // The table has 300 blocks, so this allows fewer than three passes. Searching afresh for each
  // key would read 1 + 1 + 2 + 2 and so on up to 150 + 150, or 22650 blocks.
  EXPECT_LT(speeds_->block_reads, 3 * kKeys);

  speeds_->rows[5][0] = Float64Value(-1);
  Make(u"Mph")->ClearCache();
  EXPECT_EQ(Number(u"Mph"), 5);
}

TEST_F(FormulaFields, CacheResultsOnlyWhileThatPaysOff) {
  const auto feed = [this](const Text& formula, int keys, int repeats) {
    for (int i = 0; i < keys * repeats; ++i) {
      row_[kA] = Int32Value(i / repeats);
      EXPECT_EQ(Number(formula), 2 * (i / repeats));
    }
    return IsCached(formula);
  };
  // The spellings differ only in blanks, which keeps the caches of the four formulas apart.
  // Without repeats the cache is kept at 48 keys and given up at 49; with three reads for each key
  // the border lies between 126 and 127.
  EXPECT_TRUE(feed(u"T.A+T.A", 48, 1));
  EXPECT_FALSE(feed(u"T.A +T.A", 49, 1));
  EXPECT_TRUE(feed(u"T.A+ T.A", 126, 3));
  EXPECT_FALSE(feed(u"T.A + T.A", 127, 3));
  EXPECT_FALSE(IsCached(u"T.A + T.Real"));

  for (const auto& [name, square] : {std::pair{u"2", 4}, {u"3", 9}, {u"2", 4}}) {
    row_[kName] = TextValue(name);
    EXPECT_EQ(Number(u"T.Name * T.Name"), square);
  }
  EXPECT_EQ(reads_, 1);

  row_[kA] = UInt32Value(1);
  Number(u"T.A * T.A");
  EXPECT_FALSE(IsCached(u"T.A * T.A"));
}

TEST_F(FormulaFields, ShareAParserAmongAlikeLevels) {
  // Levels 0 and 1 have the same attributes and share one evaluator; level 2 has none, so it gets
  // its own.
  EXPECT_EQ(Make(u"T.A", kFloat, 0), Make(u"T.A", kFloat, 1));
  EXPECT_NE(Make(u"T.A", kFloat, 0), Make(u"T.A", kFloat, 2));
  EXPECT_NE(Make(u"T.A", kFloat, 0), Make(u"T.A", kBoolean, 0));
}

TEST_F(FormulaFields, ServeRequestsInTurnAndLeaveHeldValuesAlone) {
  const Counted<CFormulaFieldI> field = Make(u"T.A - T.Real");
  CID2PosImpl forward, backward;
  for (const uint32_t id : {kA, kReal}) forward.Add(id);
  for (const uint32_t id : {kReal, kA}) backward.Add(id);
  CBindFieldsImpl sources;
  field->CollectFields(sources);

  // Forward, A is 5 and Real 3, giving 2; backward, A is 3 and Real 5, giving -2. The evaluator is
  // bound anew before each value, and a value already held must not be overwritten by the next.
  FakeRecord record({Float64Value(5), Float64Value(3)});
  std::vector<Counted<CRDataType>> held;
  for (int i = 0; i < 10; ++i) {
    field->BindFields(i % 2 ? backward : forward);
    held.push_back(field->GetValue(record));
  }
  for (int i = 0; i < 10; ++i) EXPECT_EQ(held[i]->As<CRFLOAT64Type>().GetValue(), i % 2 ? -2 : 2);
}

}  // namespace
}  // namespace jvx
