/*
 * Checks the value classes with GoogleTest, from single holders through visitors, fixed-point
 * arithmetic and field types to field names and units. Each test builds its own objects; only the
 * two limits and the Spy visitor are declared for the whole file. Within a test the order of steps
 * counts, because later checks often look at what an earlier step left behind, such as a value
 * that must survive a refused change. Refusals are expected as false, a null pointer or nullopt.
 */
#include <gtest/gtest.h>

#include <limits>

#include "base/scoped_locale.h"
#include "values/field_type.h"
#include "values/holders.h"
#include "values/named_field.h"
#include "values/units.h"

namespace jvx {
namespace {

using std::nullopt;

constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
constexpr int64_t kMax = std::numeric_limits<int64_t>::max();

TEST(Holders, StartNullAndKeepTheirNumberWhenMadeNullAgain) {
  CINT32TypeImpl number;
  EXPECT_TRUE(number.IsNull());
  number.SetValue(7);
  EXPECT_FALSE(number.IsNull());
  number.SetNull();
  EXPECT_TRUE(number.IsNull());
  // Being null is kept apart from the number, so SetNull leaves the 7 in place.
  EXPECT_EQ(number.GetValue(), 7);
}

TEST(Holders, AStringIsRefilledInPlaceAndStaysTerminated) {
  CStringTypeImpl holder;
  EXPECT_EQ(holder.GetText(), nullopt);
  holder.SetText({});
  EXPECT_EQ(holder.GetText(), u"");

  holder.SetText(u"Pennsylvania Avenue");
  const char16_t* storage = holder.text().data();
  // The new text is a view into the holder's own storage, so source and target overlap and the
  // copy must allow for it. Units 4 to 11 are "sylvania". Reading through the old pointer up to
  // the terminator shows that the storage stayed and that the shorter text was ended anew.
  holder.SetText(holder.text().substr(4, 8));
  EXPECT_EQ(std::u16string_view(storage), u"sylvania");
  holder.GetBuffer(3)[0] = u'X';
  // Only 1 of the 3 units asked for is used. The text must be terminated right after it, or the
  // old pointer would read on past the X.
  holder.CommitText(1);
  EXPECT_EQ(std::u16string_view(storage), u"X");

  holder.SetNull();
  EXPECT_EQ(holder.text(), u"");
}

TEST(Holders, AShortTextIsCutBetweenCharacters) {
  CChar64TypeImpl holder;
  // The last character takes two UTF-16 units, which makes 65 in all. Keeping 64 would leave half
  // a surrogate pair at the end, so the pair is dropped whole and 63 units remain.
  holder.SetText(std::u16string(63, u'a') + u"\U0001F697");
  EXPECT_EQ(holder.text(), std::u16string(63, u'a'));
}

TEST(Holders, RefuseImpossibleDatesAndTimes) {
  CDateTypeImpl date;
  // Months and days count from 0, so these are 29 February 2001, 30 February 2000, 31 April 2000
  // and a thirteenth month.
  for (const DateValue bad :
       {DateValue{2001, 1, 28}, {2000, 1, 29}, {2000, 3, 30}, {2000, 12, 0}}) {
    EXPECT_FALSE(date.SetDate(bad));
  }
  EXPECT_TRUE(date.IsNull());
  // Every fourth year has a 29 February here, even 1900 and 2100, which are not leap years in the
  // Gregorian calendar, and the negative year -4.
  for (const int32_t year : {2000, 1900, 2100, -4}) EXPECT_TRUE(date.SetDate({year, 1, 28}));

  CTimeTypeImpl time;
  // One bad part each: hour 24, minute 60, 60000 milliseconds in a minute, and a date that does
  // not exist, 29 February of year 1.
  for (const TimeValue bad : {TimeValue{{}, 24}, {{}, 0, 60}, {{}, 0, 0, 60000}, {{1, 1, 28}}}) {
    EXPECT_FALSE(time.SetDateTime(bad));
  }
  EXPECT_TRUE(time.IsNull());
  EXPECT_TRUE(time.SetDateTime({{}, 23, 59, 59999}));
}

TEST(Holders, AnEmbeddedOneIsCountedByItsOwner) {
  CMyUnknownSmpl owner;
  CFLOAT64TypeImpl holder(2.5);
  EXPECT_FALSE(holder.GetCountedPair());
  // Without an owner there is nothing to count references on, so the call above gives null. The
  // owner is declared before the holder and the counted value, and so is destroyed after both.
  holder.SetOwner(&owner);
  const Counted<CRDataType> value = holder.GetCountedPair();
  EXPECT_EQ(owner.GetRefCount(), 1u);
  EXPECT_EQ(value->As<CRFLOAT64Type>().GetValue(), 2.5);
  EXPECT_EQ(value->AsIf<CRINT32Type>(), nullptr);
}

// Records which method each Accept reaches, as one word per visit. A single version number answers
// for all the visitor interfaces, so one assignment makes the spy too old or new enough for each.
struct Spy final : CRDataTypeVisitor, CRDTypeVisitor, CDFieldVisitor {
  uint32_t GetVersion() const override { return version; }
  void VisitString(const CRStringType&) override { seen += "value "; }
  void VisitString(CStringTypeImpl&) override { seen += "string "; }
  void VisitChar64(CChar64TypeImpl&) override { seen += "char64 "; }
  void VisitString(const CStringField&) override { seen += "field "; }

  uint32_t version = 1;
  std::string seen;
};

TEST(Visitors, ReachTheirKindUnlessTooOld) {
  CChar64TypeImpl short_text;
  CStringTypeImpl text;
  Spy spy;
  for (const uint32_t version : {0, 1}) {
    spy.version = version;
    // Spy has both visitor interfaces as bases, so the cast picks the overload of Accept. The same
    // holder arrives as a plain string value here and as its own char64 kind in the next call.
    EXPECT_EQ(short_text.Accept(static_cast<CRDataTypeVisitor&>(spy)), version == 1);
    EXPECT_EQ(short_text.Accept(static_cast<CRDTypeVisitor&>(spy)), version == 1);
    EXPECT_EQ(text.Accept(static_cast<CRDTypeVisitor&>(spy)), version == 1);
    EXPECT_EQ(CStringFFact{}.CreateField()->Accept(spy), version == 1);
  }
  // One set of four words proves that the pass with version 0 visited nothing.
  EXPECT_EQ(spy.seen, "value char64 string field ");
}

TEST(FixedPoint, RoundsHalvesAwayFromZero) {
  // The last two rows guard the lower limit, whose magnitude does not fit in int64_t, so the
  // dividend cannot simply be negated. A tenth of it ends in .8 and is rounded one further from
  // zero than the truncated quotient.
  const int64_t cases[][3] = {{15, 10, 2},   {-15, 10, -2},   {14, 10, 1},
                              {7, 3, 2},     {5, 3, 2},       {4, 3, 1},
                              {15, -10, -2}, {kMin, 1, kMin}, {kMin, 10, kMin / 10 - 1}};
  for (const auto& [a, b, quotient] : cases)
    EXPECT_EQ(RoundDivInt64(a, b), quotient) << a << '/' << b;
}

TEST(FixedPoint, RescalesWithinSixtyFourBits) {
  // Dropping a decimal rounds: 1234.5 becomes 1235. Adding decimals multiplies, and 10 at scale 18
  // would need 10^19, more than 64 bits hold. Scale 19 is refused even for 0.
  EXPECT_EQ(RescaleFixedPt({12345, 3}, 2), (FixedPt{1235, 2}));
  EXPECT_EQ(RescaleFixedPt({1, 0}, 18), (FixedPt{1'000'000'000'000'000'000, 18}));
  EXPECT_EQ(RescaleFixedPt({10, 0}, 18), nullopt);
  EXPECT_EQ(RescaleFixedPt({kMin, 0}, 1), nullopt);
  EXPECT_EQ(RescaleFixedPt({0, 0}, 19), nullopt);
}

TEST(FixedPoint, ParsesText) {
  // Gives the scale asked for: 1.2 becomes 120 at scale 2. Surplus decimals of plain text are cut,
  // 1.239 to 123, but a text with an exponent is rounded, 1.239E0 to 124.
  constexpr FixedPtParseFlags kExact{};
  // Keeps the scale of the text, so 12.345 stays 12345 at scale 3, and refuses the whole text for
  // a stray character.
  constexpr FixedPtParseFlags kStrict{true, false, true};
  // Differs from kStrict in the second flag alone: what stands before the stray character counts,
  // so 1.2.3 gives 1.2 and a leading space gives 0. Overflow is still refused.
  constexpr FixedPtParseFlags kLenient{true, true, true};
  const struct {
    std::u16string text;
    FixedPtParseFlags flags;
    // Empty when the text must be refused. 18446744073709551617 is 2^64 + 1, which would pass for
    // 1 if the sum wrapped unnoticed. 1.5E-18 needs 19 decimals and is rounded to 2 at scale 18,
    // while 19 decimals written out are refused.
    std::optional<FixedPt> value;
  } cases[] = {
      {u"12.345", kStrict, {{12345, 3}}},
      {u"-0,5", kStrict, {{-5, 1}}},
      {u"+7", kStrict, {{7, 0}}},
      {u"", kStrict, {{0, 0}}},
      {u"\u0664\U0001D7D0", kStrict, {{42, 0}}},
      {u"1.2.3", kStrict, nullopt},
      {u"1.2.3", kLenient, {{12, 1}}},
      {u"-12-3", kLenient, {{-12, 0}}},
      {u" 1", kStrict, nullopt},
      {u" 1", kLenient, {{0, 0}}},
      {u"1.239", kExact, {{123, 2}}},
      {u"1.2", kExact, {{120, 2}}},
      {u"1.0000000000000000000000001", kExact, {{100, 2}}},
      {u"0.0000000000000000001", kStrict, nullopt},
      {u"9223372036854775807", kStrict, {{kMax, 0}}},
      {u"-9223372036854775808", kStrict, {{kMin, 0}}},
      {u"9223372036854775808", kLenient, nullopt},
      {u"18446744073709551617", kLenient, nullopt},
      {u"2.5E3", kStrict, {{2500, 0}}},
      {u"2.5e-1", kStrict, {{25, 2}}},
      {u"1.2345E +2", kStrict, {{12345, 2}}},
      {u"1.239E0", kExact, {{124, 2}}},
      {u"1E1", kExact, {{1000, 2}}},
      {u"1.5E-18", kStrict, {{2, 18}}},
      {u"1E-19", kStrict, {{0, 0}}},
      {u"1E-308", kStrict, nullopt},
      {u"1E19", kStrict, nullopt},
      {u"1E99999999999", kLenient, nullopt},
      {u"1E5x", kStrict, nullopt},
      {u"1E5x", kLenient, {{100000, 0}}},
      {u"12 East", kStrict, nullopt},
      {u"12 East", kLenient, {{12, 0}}},
  };
  for (const auto& [text, flags, value] : cases) {
    // A std::u16string cannot be streamed to a narrow stream, so GoogleTest's printer makes the
    // message.
    EXPECT_EQ(ParseFixedPtText(text, 2, flags), value) << testing::PrintToString(text);
  }
}

TEST(FixedPoint, AHolderRoundsItsTextAndSurvivesAFailure) {
  using enum CFixedPtTypeImpl::Parsing;
  CFixedPtTypeImpl holder;
  EXPECT_FALSE(holder.SetValue({1, 19}));
  EXPECT_FALSE(holder.SetFromText(19, u"1", kLenient));
  EXPECT_TRUE(holder.IsNull());
  EXPECT_TRUE(holder.SetFromText(2, u"-12.345", kStrict));
  // The refused text must leave the earlier value alone, which the next check reads: -12.345
  // rounded to -1235 at scale 2.
  EXPECT_FALSE(holder.SetFromText(2, u"12abc", kStrict));
  EXPECT_EQ(holder.GetValue(), (FixedPt{-1235, 2}));
  EXPECT_TRUE(holder.SetFromText(2, u"12abc", kLenient));
  EXPECT_EQ(holder.GetValue(), (FixedPt{1200, 2}));
}

TEST(FixedPoint, WritesEveryDecimalInTheThreadsLocale) {
  const ScopedThreadLocale german("de", "DE");
  EXPECT_EQ(FixedPtToText({12345, 2}), u"123,45");
  // The sign must survive although the whole part is 0, and zeros fill the places after the comma.
  EXPECT_EQ(FixedPtToText({-5, 3}), u"-0,005");
  EXPECT_EQ(FixedPtToText({50, 2}), u"0,50");
  EXPECT_EQ(FixedPtToText({kMin, 0}), u"-9223372036854775808");
}

TEST(FieldTypes, AreClassifiedAndCopiedByKind) {
  using enum QueryClass;
  const std::pair<Counted<CDFieldType>, QueryClass> in_order_of_kind[] = {
      {CFLOAT64FFact{}.CreateField(), kNumber},
      {CFixPNumFFact{}.CreateField(), kNumber},
      {CINT32FFact{}.CreateField(), kNumber},
      {CUINT32FFact{}.CreateField(), kNumber},
      {CStringFFact{}.CreateField(), kText},
      {CShp32FFact{}.CreateField(), kNotComparable},
      {CShp32TypedFFact{}.CreateField(), kNotComparable},
      {CShpF64FFact{}.CreateField(), kNotComparable},
      {CVoidFFact{}.CreateField(), kNotComparable},
      {CDateFFact{}.CreateField(), kDate},
      {CTimeFFact{}.CreateField(), kNotComparable},
  };
  CQryFldInfoVisitor visitor;
  int kind = 0;
  for (const auto& [type, query_class] : in_order_of_kind) {
    EXPECT_EQ(visitor.Classify(*type), query_class) << kind;
    // The list follows the numbering of the kinds, from 0 for CFLOAT64FFact to 10 for CTimeFFact.
    // The count moves on only here, after the check above has used it as its label.
    EXPECT_EQ(static_cast<int>(type->Copy()->GetKind()), kind++);
  }
}

TEST(FieldTypes, ACopyKeepsWhatIsGivenAndWhatIsNot) {
  const auto copy =
      CShp32TypedFFact{.shape_type = ShapeType::kLine, .param2 = 9, .scale = 0.5, .origin = {1, 2}}
          .CreateField()
          ->Copy();
  const auto& field = copy->As<CShape32ITypedField>();
  EXPECT_EQ(field.GetShapeType(), ShapeType::kLine);
  // param1 was not given, and the copy must keep it absent rather than turn it into 0.
  EXPECT_EQ(field.GetParam1(), nullopt);
  EXPECT_EQ(field.GetParam2(), 9u);
  EXPECT_EQ(field.GetScale(), 0.5);
  EXPECT_EQ(field.GetOrigin().y, 2);
}

TEST(NamedField, HasNoNameUntilGivenOneAndCutsItBetweenCharacters) {
  CAttFieldImpl field;
  EXPECT_EQ(field.GetNamePtr(), nullptr);
  EXPECT_EQ(field.GetName(), u"");
  field.SetName(u"Sp\U0001F697d");
  // Three units would end on the first half of the surrogate pair, so only two are returned.
  EXPECT_EQ(field.GetName(3), u"Sp");
  EXPECT_EQ(field.GetName(), u"Sp\U0001F697d");
}

TEST(NamedField, ListsAreSplitAtCommasAndSpaces) {
  // Separators in a row, or at the start, make no empty names.
  EXPECT_EQ(SplitFieldList(u",A, B  C"), (std::vector<std::u16string>{u"A", u"B", u"C"}));
  EXPECT_TRUE(SplitFieldList(u"").empty());
}

TEST(HostUnits, AreFoundByNameAndConvertedWithinTheirKind) {
  using enum HostUnit;
  EXPECT_EQ(FindHostUnitCode(u"METERS"), kMeters);
  EXPECT_EQ(FindHostUnitCode(u"metres"), nullopt);
  EXPECT_EQ(ConvertHostUnits(kHours, 2, kMinutes), 120);
  EXPECT_DOUBLE_EQ(ConvertHostUnits(kNauticalMiles, 1, kMeters).value(), 1853);
  EXPECT_DOUBLE_EQ(ConvertHostUnits(kYards, 1, kInches).value(), 36);
  // A length has no value in seconds, so the answer is empty rather than a number.
  EXPECT_EQ(ConvertHostUnits(kMeters, 1, kSeconds), nullopt);
  EXPECT_EQ(ConvertHostUnits(HostUnit{2}, 1, kMeters), nullopt);
}

}  // namespace
}  // namespace jvx
