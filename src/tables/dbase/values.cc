/*
 * Maps dBASE field descriptors to field types and value holders, and fills those holders from
 * text. One classification by letter, width and decimals serves both factories, so the type that a
 * table reports and the holder that a record uses agree. Conversion happens later and sees only
 * the holder: a visitor picks the parsing by the holder's kind and reports whether the text was
 * acceptable. The width and decimals given to it must be those of the field for which the holder
 * was made.
 */
#include "tables/dbase/values.h"

#include <algorithm>
#include <optional>

#include "base/exception.h"
#include "base/text/number_text.h"
#include "base/text/tokens.h"

namespace jvx {
namespace {

constexpr uint32_t kWidestInteger = 11;
constexpr uint32_t kDateWidth = 8;
constexpr uint32_t kTimeWidth = 14;

enum class Content { kText, kInteger, kFixedPt, kDate, kTime };

Content ContentOf(const XBaseField& field) {
  // Checked for every letter, texts included, so even a C field with decimals no smaller than its
  // width is refused.
  ThrowNotSupportedIfFalse(field.width > field.decimals);
  switch (field.letter) {
    case 'C':
    case 'M':
    case 'G':
    case 'P':
      return Content::kText;
    case 'L':
      if (field.width == 1) return Content::kText;
      break;
    case 'N':
    case 'F':
      // An N field of 11 places and no decimals is an integer; 12 places, or 8 with 2 decimals,
      // make it fixed point.
      return field.decimals == 0 && field.width <= kWidestInteger ? Content::kInteger
                                                                  : Content::kFixedPt;
    case 'D':
      if (field.width == kDateWidth) return Content::kDate;
      if (field.width == kTimeWidth) return Content::kTime;
      break;
  }
  ThrowNotSupportedException();
}

std::unique_ptr<CRDTypeImplI> MakeHolder(const XBaseField& field) {
  switch (ContentOf(field)) {
    case Content::kInteger:
      return std::make_unique<CINT32TypeImpl>();
    case Content::kFixedPt:
      return std::make_unique<CFixedPtTypeImpl>();
    case Content::kDate:
      return std::make_unique<CDateTypeImpl>();
    case Content::kTime:
      return std::make_unique<CTimeTypeImpl>();
    case Content::kText:
      break;
  }
  // Decoding yields at most one unit for each byte, so the field's width bounds the text and can
  // choose the holder before any record is read.
  if (field.width <= CChar64TypeImpl::kMaxUnits) return std::make_unique<CChar64TypeImpl>();
  return std::make_unique<CStringTypeImpl>();
}

// The number that fills `text`. Empty too when it is negative, as no part of a date may be.
std::optional<uint32_t> ParseDatePart(std::u16string_view text) {
  std::u16string_view digits = TrimLeftSpaces(text);
  if (digits.starts_with(u'+') || digits.starts_with(u'-')) digits.remove_prefix(1);
  const auto is_digit = [](char16_t unit) { return unit >= u'0' && unit <= u'9'; };
  const int32_t number = TextToInt32(text);
  // The digit test covers all that follows leading blanks and one sign, so " 7" passes while "7 "
  // and a lone "+" do not.
  if (digits.empty() || !std::ranges::all_of(digits, is_digit) || number < 0) return std::nullopt;
  return static_cast<uint32_t>(number);
}

// YYYYMMDD. The holder checks the calendar, and so refuses a month or day that wraps below 0.
std::optional<DateValue> ParseDate(std::u16string_view text) {
  // The text must have at least 8 units, since substr throws when it starts past the end;
  // VisitDate and VisitTime check the size first.
  const auto year = ParseDatePart(text.substr(0, 4));
  const auto month = ParseDatePart(text.substr(4, 2));
  const auto day = ParseDatePart(text.substr(6, 2));
  if (!year || !month || !day) return std::nullopt;
  // Month and day count from 0 in the value: "20240315" gives 2024, 2 and 14.
  return DateValue{static_cast<int32_t>(*year), *month - 1, *day - 1};
}

// YYYYMMDDhhmmss.
std::optional<TimeValue> ParseTime(std::u16string_view text) {
  // ParseDate looks at the first 8 units only, so it can take the whole text.
  const auto date = ParseDate(text);
  const auto hour = ParseDatePart(text.substr(8, 2));
  const auto minute = ParseDatePart(text.substr(10, 2));
  const auto second = ParseDatePart(text.substr(12, 2));
  if (!date || !hour || !minute || !second) return std::nullopt;
  // Seconds are stored as milliseconds: "20240315093005" gives 9, 30 and 5000 after the date.
  return TimeValue{*date, *hour, *minute, *second * TimeValue::kMillisecondsPerSecond};
}

// Holders are used again, so a null one is first given the value that a new one has.
class CxBaseTextConv final : private CRDTypeVisitor {
 public:
  CxBaseTextConv(uint32_t width, uint32_t decimals, std::u16string_view text)
      : width_(width), decimals_(decimals), text_(text) {}

  // The visit sets valid_, which starts false and is not cleared again, so a converter serves a
  // single text. A visit that returns early thereby reports failure.
  bool Fill(CRDTypeImplI& holder) { return holder.Accept(*this) && valid_; }

 private:
  // Finding nothing but '*' is also the answer for an empty text, so "" and "***" are both null,
  // while "**1" is not.
  bool IsNullNumber() const { return text_.find_first_not_of(u'*') == std::u16string_view::npos; }
  bool IsNullDate() const { return text_.empty() || text_ == u"19"; }

  void SetNull(CRDTypeImplI& holder) {
    holder.SetNull();
    valid_ = true;
  }

  // The text of a null number reads as 0.
  template <typename Holder, typename Number>
  void SetNumber(Holder& holder, Number number) {
    holder.SetValue(number);
    if (IsNullNumber()) holder.SetNull();
    valid_ = true;
  }

  void VisitChar64(CChar64TypeImpl& holder) override {
    // Any content is accepted here, an empty text included.
    holder.SetText(text_);
    valid_ = true;
  }
  void VisitString(CStringTypeImpl& holder) override {
    holder.SetText(text_);
    valid_ = true;
  }
  // The parsed number is taken without a check, so the text of an integer cannot make the
  // conversion fail, unlike that of a fixed-point number.
  void VisitINT32(CINT32TypeImpl& holder) override { SetNumber(holder, TextToInt32(text_)); }
  void VisitUINT32(CUINT32TypeImpl& holder) override {
    SetNumber(holder, static_cast<uint32_t>(TextToInt32(text_)));
  }
  void VisitFLOAT64(CFLOAT64TypeImpl& holder) override {
    SetNumber(holder, ParseDoubleLocale(text_).value);
  }

  void VisitFixedPt(CFixedPtTypeImpl& holder) override {
    if (IsNullNumber()) {
      // A null text is kept from SetFromText and stored as zero; SetNumber then repeats the null
      // test and marks the holder.
      SetNumber(holder, FixedPt());
    } else {
      valid_ = holder.SetFromText(decimals_, text_, CFixedPtTypeImpl::Parsing::kLenient);
    }
  }

  void VisitDate(CDateTypeImpl& holder) override {
    if (width_ != kDateWidth) return;
    if (IsNullDate()) {
      holder.SetDate({});
      // The text arrives trimmed, so one with a blank at either end is too short and fails. Blanks
      // inside may pass: "2024 315" has the month " 3".
      SetNull(holder);
    } else if (text_.size() == kDateWidth) {
      const std::optional<DateValue> date = ParseDate(text_);
      // Both steps must succeed: the parts have to be numbers, and the holder has to accept them
      // as a date.
      valid_ = date && holder.SetDate(*date);
    }
  }

  void VisitTime(CTimeTypeImpl& holder) override {
    if (width_ != kTimeWidth) return;
    if (IsNullDate()) {
      holder.SetDateTime({});
      SetNull(holder);
    } else if (text_.size() == kTimeWidth) {
      // The 14 units checked just above are what the substr calls in ParseTime and ParseDate rely
      // on.
      const std::optional<TimeValue> time = ParseTime(text_);
      valid_ = time && holder.SetDateTime(*time);
    }
  }

  uint32_t width_;
  uint32_t decimals_;
  std::u16string_view text_;
  bool valid_ = false;
};

}  // namespace

Counted<CDFieldType> CxBaseFieldFact::Create(const XBaseField& field) {
  const uint32_t width = field.width;
  switch (ContentOf(field)) {
    case Content::kInteger:
      return CINT32FFact{width}.CreateField();
    case Content::kFixedPt: {
      // The point is no digit, but there is always a place before it.
      const bool drops_point = field.decimals > 0 && width != field.decimals + 1u;
      // A width of 8 with 2 decimals gives 7 digits, as the point takes one place. A width of 3
      // with 2 decimals stays at 3, and 12 with none stays at 12.
      return CFixPNumFFact{drops_point ? width - 1 : width, field.decimals}.CreateField();
    }
    case Content::kDate:
      return CDateFFact{}.CreateField();
    case Content::kTime:
      return CTimeFFact{}.CreateField();
    case Content::kText:
      break;
  }
  return CStringFFact{width}.CreateField();
}

std::unique_ptr<CRDTypeImplI> CxBaseTypeFact::Create(const XBaseField& field, CMyUnknownI* owner) {
  std::unique_ptr<CRDTypeImplI> holder = MakeHolder(field);
  // The owner is set before the holder is handed out, so a record can share its values as soon as
  // it has them.
  holder->SetOwner(owner);
  return holder;
}

bool ConvertXBaseText(CRDTypeImplI& holder, uint32_t width, uint32_t decimals,
                      std::u16string_view text) {
  // The first test repeats the factories' rule on decimals. When either fails, the holder is left
  // untouched and keeps what it held before.
  return width > decimals && text.size() <= width &&
         CxBaseTextConv(width, decimals, text).Fill(holder);
}

}  // namespace jvx
