/*
 * Checks the value layer from conversion to copying and on to the convertors built on both. Most
 * tests walk a table whose rows pair one value with the answer of several converters, so a row
 * shows where they disagree about null, text or an unsupported type. Tests of the fixture
 * Conversions run under an English thread locale, which the date texts depend on. The later tests
 * look at copies, group ranges and field convertors, where ownership and reference counts matter
 * as much as the result.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "base/exception.h"
#include "base/scoped_locale.h"
#include "values/convert/convertors.h"
#include "values/convert/copy.h"
#include "values/fake_record.h"
#include "values/shape_builders.h"

namespace jvx {
namespace {

using namespace QHelperVisitors;
using std::nullopt;
using enum ShapeType;

// The number stays 7 behind the null flag, so a converter that reads the number gives 7 while one
// that asks the flag first gives 0 or an empty text.
Counted<CRDataType> NullSeven() {
  auto value = MakeCounted<CINT32TypeImpl>(7);
  value->SetNull();
  return value;
}

// The locale is a member, so it is in force before each test body starts and until it ends.
class Conversions : public testing::Test {
  ScopedThreadLocale english_{"en", "US"};
};

TEST_F(Conversions, GiveNumbers) {
  const struct {
    Counted<CRDataType> value;
    std::optional<double> lenient, strict, null_as_zero;
    std::optional<float> narrow;
  } cases[] = {
      {Float64Value(0.1), 0.1, 0.1, 0.1, 0.1f},
      {UInt32Value(4000000000), 4e9, 4e9, 4e9, 4e9f},
      {FixedPtValue(-125, 2), -1.25, -1.25, -1.25, nullopt},
      {NullSeven(), 7, 7, 0, 7},
      {TextValue(u"2,5"), 2.5, nullopt, nullopt, 2.5f},
      {NullValue<CStringTypeImpl>(), 0, nullopt, nullopt, 0},
      {NullValue<CDateTypeImpl>(), nullopt, nullopt, nullopt, nullopt},
  };
  // One visitor serves the whole table, so a result left over from one row would show up in the
  // next: the null date must give nothing although the null text before it gave 0.
  CFloat64Visitor reused;
  for (const auto& c : cases) {
    // The index comes from the address of the row, so the loop variable has to stay a reference
    // into the array.
    SCOPED_TRACE(&c - cases);
    EXPECT_EQ(reused.Convert(*c.value), c.lenient);
    EXPECT_EQ(CFloat64Conv().Convert(*c.value), c.strict);
    EXPECT_EQ(CRDType2Float().Convert(*c.value), c.null_as_zero);
    EXPECT_EQ(CFloat32Visitor().Convert(*c.value), c.narrow);
  }
}

// Trimmed text drops trailing zeros and turns to an exponent for large and small doubles:
// 9999999999.5 stays plain while 2e10 and 5e-4 do not. Full text keeps six decimals for a double
// and the stored decimals for a fixed-point number, with at least one, so 500 reads as 500.0.
TEST_F(Conversions, GiveTexts) {
  const struct {
    Counted<CRDataType> value;
    std::u16string trimmed;
    std::optional<std::u16string> full;
  } cases[] = {
      {Float64Value(1234.5), u"1234.5", u"1234.500000"},
      {Float64Value(9999999999.5), u"9999999999.5", u"9999999999.500000"},
      {Float64Value(2e10), u"2e10", u"20000000000.000000"},
      {Float64Value(0.0005), u"5e-4", u"0.000500"},
      {Float64Value(0), u"0", u"0.000000"},
      {Int32Value(-42), u"-42", u"-42"},
      {UInt32Value(4000000000), u"4000000000", u"4000000000"},
      {FixedPtValue(12500, 3), u"12.5", u"12.500"},
      {FixedPtValue(500, 0), u"500", u"500.0"},
      {NullSeven(), u"", u"7"},
      {TextValue(u"Main"), u"Main", u"Main"},
      {NullValue<CStringTypeImpl>(), u"", u""},
      {ValueOf(MakeShape32(kPoint, {{{1, 2}}})), u"", nullopt},
  };
  for (const auto& [value, trimmed, full] : cases) {
    EXPECT_EQ(CRDType2CString().Convert(*value), trimmed);
    EXPECT_EQ(CStringVisitor().Convert(*value), full);
  }
}

// Four characters leave room for three and the terminator, so 1000.5 is cut to 100.
TEST_F(Conversions, CutTextToTheBuffer) {
  char16_t buffer[4];
  EXPECT_EQ(CRDType2TSTR(buffer).Convert(*FixedPtValue(10005, 1)), u"100");
  EXPECT_EQ(CRDType2TSTR(buffer).Convert(*NullValue<CStringTypeImpl>()), nullopt);
  // The null text above gave no result and must not have touched the buffer. Building the view
  // also relies on the terminator written by the first conversion.
  EXPECT_EQ(std::u16string_view(buffer), u"100");
  EXPECT_EQ(CRDType2TSTR(std::span<char16_t>()).Convert(*Float64Value(1.5)), u"");
}

// Months and days count from zero, so {1904, 1, 28} is 29 February. The last number is
// milliseconds and is cut, not rounded: 59999 shows as 59 seconds.
TEST_F(Conversions, WriteEarlyDatesAsTheyAre) {
  EXPECT_EQ(FormatDateText(u"%Y-%m-%d %y %H:%M:%S", {{1904, 1, 28}, 13, 5, 59999}),
            u"1904-02-29 04 13:05:59");
  const TimeValue time{{1905, 2, 14}, 13, 5};
  EXPECT_EQ(CRDType2CString().Convert(*ValueOf(time.date)), FormatDateText(u"%x", time));
  EXPECT_EQ(CRDType2CString().Convert(*ValueOf(time)), FormatDateText(u"%c", time));
  // A default date marks a time without a date, which selects the time-only format; the full time
  // can serve for the expected text because %X ignores its date.
  EXPECT_EQ(CRDType2CString().Convert(*ValueOf(TimeValue{{}, 13, 5})), FormatDateText(u"%X", time));
}

// A null date converts to the empty date, but a date-time without a date converts to nothing. The
// same digits then read differently by locale: 3/4/2009 is 4 March in English, and 3.4.2009 is 3
// April in German.
TEST_F(Conversions, GiveDates) {
  EXPECT_EQ(CRDType2Date().Convert(*NullValue<CDateTypeImpl>()), DateValue());
  EXPECT_EQ(CRDType2Date().Convert(*ValueOf(TimeValue())), nullopt);
  EXPECT_EQ(ParseDateText(u"3/4/2009"), (DateValue{2009, 2, 3}));
  EXPECT_EQ(ParseDateText(u"soon"), nullopt);
  EXPECT_EQ(ParseDateText(u"1/1/10000"), nullopt);
  // Declared after the English checks because it changes the locale for the rest of the scope.
  const ScopedThreadLocale german("de", "DE");
  EXPECT_EQ(ParseDateText(u"3.4.2009"), (DateValue{2009, 3, 2}));
}

TEST(Copies, DifferInWhatBecomesOfNull) {
  enum Outcome { kNoCopy, kNull, kValue };
  const auto outcome = [](const CRDataType* copy) {
    return !copy ? kNoCopy : copy->IsNull() ? kNull : kValue;
  };
  // A row's position must equal the type code of its value, since the loop counts codes along with
  // the rows. A null number comes back as a plain value from both kinds of copy, while a null date
  // gives no counted copy at all.
  const struct {
    Counted<CRDataType> value;
    Outcome counted, embedded;
  } in_order_of_type_code[] = {
      {NullValue<CFLOAT64TypeImpl>(), kValue, kValue},
      {NullSeven(), kValue, kValue},
      {NullValue<CUINT32TypeImpl>(), kValue, kValue},
      {NullValue<CChar64TypeImpl>(), kNull, kNull},
      {NullValue<CStShape32TImpl>(), kNull, kNoCopy},
      {NullValue<CStShapeF64TImpl>(), kNull, kNoCopy},
      {NullValue<CVoidTypeImpl>(), kNull, kNoCopy},
      {NullValue<CFixedPtTypeImpl>(), kNoCopy, kValue},
      {NullValue<CDateTypeImpl>(), kNoCopy, kValue},
      {NullValue<CTimeTypeImpl>(), kNoCopy, kValue},
  };
  uint32_t code = 0;
  for (const auto& [value, counted, embedded] : in_order_of_type_code) {
    SCOPED_TRACE(code);
    // The temporary that owns the copy lives until the end of the full expression, so the bare
    // pointer is valid while the outcome is worked out.
    EXPECT_EQ(outcome(CCopyRDataType::Copy(*value).get()), counted);
    const auto copy = CCopyRDTypeImpl::Copy(*value, nullptr);
    EXPECT_EQ(outcome(copy ? &copy->GetDataType() : nullptr), embedded);
    const auto faithful = CCopyRDTypeImpl::CopyKeepingNull(*value, nullptr);
    EXPECT_TRUE(faithful->GetDataType().IsNull());
    // The code advances here, once for each row, after the trace above has already recorded it.
    EXPECT_EQ(CGetTypeRDType().Convert(faithful->GetDataType()), TypeCode{code++});
  }
}

TEST(Copies, KeepTheContentAndTakeTheOwner) {
  // Declared ahead of the loop so that it outlives the copies that are given its address.
  CMyUnknownSmpl owner;
  for (const auto& value :
       {Float64Value(1.5), Int32Value(-1), UInt32Value(2), TextValue(u"a"), FixedPtValue(5, 1),
        ValueOf(DateValue{2009, 2, 14}), ValueOf(TimeValue{{2009, 2, 14}, 3})}) {
    // Comparing texts lets one loop cover values of different types.
    const auto text = CRDType2CString().Convert(*value);
    EXPECT_EQ(CRDType2CString().Convert(*CCopyRDataType::Copy(*value)), text);
    const auto embedded = CCopyRDTypeImpl::CopyKeepingNull(*value, &owner);
    EXPECT_EQ(CRDType2CString().Convert(*embedded->GetCountedPair()), text);
  }
}

// The counted copy holds a new shape with equal points, whereas the embedded copy points at the
// very same shape, so that one must be kept alive elsewhere. A shape with an empty part cannot be
// duplicated and gives no copy.
TEST(Copies, OnlyTheCountedOneDuplicatesAShape) {
  const Parts32 parts = {{{1, 2}, {3, 4}}, {{5, 6}}};
  const auto shape = MakeShape32(kLine, parts);
  const auto deep = CCopyRDataType::Copy(*ValueOf(shape))->As<CRShape32IType>().GetShape();
  EXPECT_NE(deep.get(), shape.get());
  EXPECT_EQ(PartsOf(*deep), parts);
  EXPECT_EQ(
      CCopyRDTypeImpl::Copy(*ValueOf(shape), nullptr)->GetDataType().As<CRShape32IType>().shape(),
      shape.get());
  EXPECT_FALSE(CCopyRDataType::Copy(*ValueOf(MakeShape32(kLine, {{{1, 2}}, {}}))));
}

TEST(Copies, ShareTheObjectOfAVoidValueIfItAgrees) {
  // The object lives on the stack and is declared before the value and the copy, so both are gone
  // before its count is.
  struct Object : VoidObjectI {
    Counted<VoidObjectI> GetCountedPair() override { return {agrees ? &count : nullptr, this}; }
    CMyUnknownSmpl count;
    bool agrees = true;
  } object;
  CVoidTypeImpl value;
  ASSERT_TRUE(value.SetObject(object));
  const auto copy = CCopyRDataType::Copy(value);
  EXPECT_EQ(copy->As<CRVoidType>().GetObject(), &object);
  // Two references are counted while the value and one copy exist.
  EXPECT_EQ(object.count.GetRefCount(), 2u);
  // From here the object hands out no count to hold, and copying has to fail instead of sharing it
  // uncounted.
  object.agrees = false;
  EXPECT_FALSE(CCopyRDataType::Copy(value));
}

// The order of the definitions gives the groups their numbers, starting at 0.
Counted<CStringSetI> Groups(std::initializer_list<std::u16string_view> definitions) {
  auto set = MakeCounted<CStringSetImpl>();
  for (const auto definition : definitions) set->Add(definition);
  return set;
}

TEST(GroupRanges, FindTheFirstGroupThatHoldsAValue) {
  const auto speeds = Groups({u"0..9", u"5..19,, 25", u"*"});
  const auto letters = Groups({u"a..f", u"G..M"});
  // The first match wins, so 5 falls in group 0 although 5..19 holds it too. Commas separate items
  // and an empty item is skipped, which makes 0.5..1,5 the range 0.5 to 1 and the single number 5,
  // leaving 1.25 out. Letters match in either case. A star in the last group takes -3 and NaN, but
  // one ahead of another group does not take 2.
  const struct {
    Counted<CStringSetI> groups;
    Counted<CRDataType> value;
    std::optional<uint32_t> group;
  } cases[] = {
      {speeds, Int32Value(5), 0},
      {speeds, Int32Value(19), 1},
      {speeds, UInt32Value(25), 1},
      {speeds, Int32Value(-3), 2},
      {speeds, Float64Value(NAN), 2},
      {speeds, FixedPtValue(5, 0), nullopt},
      {speeds, NullValue<CStringTypeImpl>(), nullopt},
      {letters, TextValue(u"C"), 0},
      {letters, TextValue(u"k"), 1},
      {letters, TextValue(u"n"), nullopt},
      {Groups({u"*", u"1"}), Int32Value(2), nullopt},
      {Groups({u"-5..9999999999"}), Int32Value(2000000000), 0},
      {Groups({u"1..4000000000"}), UInt32Value(3000000000), 0},
      // Past 64 bits too.
      {Groups({u"0..9223372036854775808"}), Int32Value(5), 0},
      {Groups({u"-9223372036854775809..0"}), Int32Value(-5), 0},
      {Groups({u"1..18446744073709551617"}), UInt32Value(4000000000), 0},
      {Groups({u"0.5..1,5"}), Float64Value(1.25), nullopt},
      {Groups({u"0.5..1,5"}), Float64Value(0.5), 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(CGroupRangeVisitor(c.groups).Convert(*c.value), c.group) << &c - cases;

  // A visitor that has answered for an integer gives no group for a double, though a fresh one
  // sends even NaN to the star group. Use one visitor per type of value.
  CGroupRangeVisitor visitor(speeds);
  EXPECT_EQ(visitor.Convert(*Int32Value(5)), 0u);
  EXPECT_EQ(visitor.Convert(*Float64Value(5)), nullopt);
}

TEST(Convertors, ReuseUpToFiveResultsOnceTheyAreReleased) {
  CGroupDataConvertor convertor(Groups({u"0", u"1"}));
  const auto one = Int32Value(1);
  // Taken once the convertor and its input exist, so that the differences below count results
  // only.
  const size_t before = LiveEngineObjects();
  std::vector<Counted<CRDataType>> held;
  for (int i = 0; i < 7; ++i) held.push_back(convertor.Convert(one));
  EXPECT_EQ(LiveEngineObjects(), before + 7);
  // Six results are released and the first stays held, so the next conversion must not overwrite
  // that one.
  held.resize(1);

  // A value outside the groups gives 0, the same number as a match in the first group.
  EXPECT_EQ(convertor.Convert(Int32Value(9))->As<CRUINT32Type>().GetValue(), 0u);
  EXPECT_EQ(held[0]->As<CRUINT32Type>().GetValue(), 1u);
  EXPECT_EQ(LiveEngineObjects(), before + 5);
  convertor.ClearCache();
  // Clearing drops the cached results, and the one the test still holds survives.
  EXPECT_EQ(LiveEngineObjects(), before + 1);
}

TEST(Convertors, ShowIntegerShapesInRealUnitsWhateverTheirPartCount) {
  // Each coordinate is multiplied by the scale and moved by the origin: 10 * 0.5 + 100 = 105 and
  // 20 * 0.5 + 200 = 210. The shape type follows the field, so a line comes out as a polygon, and
  // the resulting field has no scale because the points are already in real units.
  CShapeUnitsConvertor convertor(*CShp32TypedFFact{
      .shape_type = kPolygon,
      .param1 = 1,
      .scale = 0.5,
      .origin = {100, 200}}.CreateField());
  const auto result = convertor.Convert(ValueOf(MakeShape32(kLine, {{{10, 20}}, {{0, 0}}})));
  const CShapeF64I& shape = *result->As<CRShapeF64IType>().shape();
  EXPECT_EQ(PartsOf(shape), (PartsF64{{{105, 210}}, {{100, 200}}}));
  EXPECT_EQ(shape.GetShapeType(), kPolygon);
  EXPECT_EQ(convertor.GetFieldType()->As<CShapeF64Field>().GetShapeType(), kPolygon);
  EXPECT_EQ(convertor.GetFieldType()->As<CShapeF64Field>().GetScale(), nullopt);

  // A null shape stays a null value, while a value of another type gives no value at all.
  EXPECT_TRUE(convertor.Convert(NullValue<CStShape32TImpl>())->As<CRShapeF64IType>().IsNull());
  EXPECT_FALSE(convertor.Convert(Int32Value(1)));
  EXPECT_THROW(CShapeUnitsConvertor(*CINT32FFact{}.CreateField()), CNotSupportedException);
}

TEST(Convertors, ScaleDoubleShapes) {
  CShapeUnitsConvertor convertor(*CShpF64FFact{.scale = 2}.CreateField());
  const auto result = convertor.Convert(ValueOf(MakeShapeF64(kLine, {{{1, 2}}, {{3, 4}}})));
  EXPECT_EQ(PartsOf(*result->As<CRShapeF64IType>().shape()), (PartsF64{{{2, 4}}, {{6, 8}}}));
}

// Points are scaled by 2 and moved by (1, 1) before measuring. The first part becomes (1, 1), (7,
// 9), (7, 11) with legs of 10 and 2, and the factor 10 makes that 120.
TEST(Convertors, MeasureTheFirstPartOnly) {
  struct EastOnly : CDistanceCalculatorI {
    std::optional<double> GetDistance(PointF64 from, PointF64 to) const override {
      // Looks at the start of a leg alone; -5 becomes -9 after scaling, and that one refused leg
      // leaves the whole length without a result.
      if (from.x < 0) return nullopt;
      return std::hypot(to.x - from.x, to.y - from.y);
    }
  };
  CLengthConvertor convertor(MakeCounted<EastOnly>(), {2, {1, 1}}, 10);
  const auto length = [&](const Counted<CRDataType>& value) {
    const auto result = convertor.Convert(value);
    return result ? CFloat64Conv().Convert(*result) : nullopt;
  };
  EXPECT_EQ(length(ValueOf(MakeShape32(kLine, {{{0, 0}, {3, 4}, {3, 5}}, {{0, 0}, {9, 9}}}))), 120);
  EXPECT_EQ(length(Int32Value(1)), nullopt);
  EXPECT_EQ(length(ValueOf(MakeShapeF64(kLine, {{{0, 0}, {0, 1}}}))), 20);
  EXPECT_EQ(length(ValueOf(MakeShape32(kPoint, {{{1, 1}}}))), 0);
  EXPECT_EQ(length(ValueOf(MakeShape32(kLine, {{{-5, 0}, {0, 0}}}))), nullopt);
  EXPECT_EQ(length(NullValue<CStShape32TImpl>()), nullopt);
}

}  // namespace
}  // namespace jvx
