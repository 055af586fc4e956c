/*
 * Reads a projection text by recursive descent, with one method for each larger element and a
 * fixed order of parts. Open consumes keyword, bracket and quoted name, the argument methods
 * consume a comma and a number, and Close ends the element. Values go straight into the record,
 * which is handed out after the outermost element has closed; a mismatch throws, so a half-filled
 * record does not get out.
 */
#include <string_view>
#include <utility>

#include "base/exception.h"
#include "base/text/number_text.h"
#include "formula/tokens/token_set.h"
#include "projection/geo_range.h"
#include "projection/text/wkt_record.h"

namespace jvx {
namespace {

using QTknParser::TokenMode;

constexpr std::u16string_view kQuotes = u"'\"";

void Require(bool condition) {
  if (!condition) ThrowIMException(ErrorCode::kBadValue);
}

// The size test keeps longer tokens out: u"[" is one of u"[(", but u"[(" itself is not.
bool IsOneOf(std::u16string_view token, std::u16string_view delimiters) {
  return token.size() == 1 && delimiters.find(token[0]) != std::u16string_view::npos;
}

class WktParser {
 public:
  explicit WktParser(std::u16string_view text) : tokens_(text) {}

  // Moves the record out, so a parser serves for one text.
  SWktRecord Parse() && {
    // An empty text also takes the projected branch, where Open reports the end of input.
    if (IsNext(u"GEOGCS")) {
      ParseGeographic();
    } else {
      ParseProjected();
    }
    return std::move(record_);
  }

 private:
  void ParseProjected() {
    record_.projected_name = Open(u"PROJCS");
    Comma();
    Require(IsNext(u"GEOGCS"));
    ParseGeographic();
    Comma();
    record_.projection_name = Open(u"PROJECTION");
    Close();
    Comma();
    while (IsNext(u"PARAMETER")) {
      const std::u16string_view name = Open(u"PARAMETER");
      // The name is used after further tokens have been read, so its view must outlive them. A
      // repeated parameter replaces the earlier value.
      record_.SetParameter(name, NumberArgument());
      Close();
      // The comma is required after each parameter because UNIT must still follow.
      Comma();
    }
    record_.SetLinearUnitName(Open(u"UNIT"));
    record_.linear_unit_factor = PositiveArgument();
    Close();
    Close();
    record_.flags |=
        SWktRecord::kProjectedSystem | SWktRecord::kProjection | SWktRecord::kLinearUnitFactor;
  }

  void ParseGeographic() {
    record_.geographic_name = Open(u"GEOGCS");
    Comma();
    ParseDatum();
    Comma();
    ParsePrimeMeridian();
    Comma();
    record_.SetAngularUnitName(Open(u"UNIT"));
    record_.angular_unit_factor = PositiveArgument();
    Close();
    Close();
    record_.flags |= SWktRecord::kGeographicSystem | SWktRecord::kAngularUnitFactor;
  }

  void ParseDatum() {
    record_.datum_name = Open(u"DATUM");
    Comma();
    record_.spheroid_name = Open(u"SPHEROID");
    record_.semi_major_axis = PositiveArgument();
    // The text holds the inverse flattening: 300 becomes 0.00333. PositiveArgument has already
    // ruled out a zero divisor.
    record_.flattening = 1 / PositiveArgument();
    Close();
    Close();
    record_.flags |= SWktRecord::kDatum | SWktRecord::kSpheroid;
  }

  void ParsePrimeMeridian() {
    record_.prime_meridian_name = Open(u"PRIMEM");
    record_.prime_meridian = NumberArgument();
    Require(IsLongitude(record_.prime_meridian));
    Close();
    record_.flags |= SWktRecord::kPrimeMeridian;
  }

  // Reads an element's keyword, bracket and name, and returns the name.
  std::u16string_view Open(std::u16string_view keyword) {
    Require(Next() == keyword);
    Expect(u"[(");
    Expect(kQuotes);
    const std::u16string_view name = Next(TokenMode::kRaw);
    // With an empty name, the raw token is the closing quote itself, and no second quote must be
    // expected.
    if (IsOneOf(name, kQuotes)) return {};
    Expect(kQuotes);
    return name;
  }
  // Either closing bracket is accepted, whichever kind opened the element.
  void Close() { Expect(u"])"); }
  void Comma() { Expect(u","); }

  double NumberArgument() {
    Comma();
    const auto number = TryParseDouble(Next());
    Require(number.has_value());
    return *number;
  }
  double PositiveArgument() {
    const double number = NumberArgument();
    // Refuses zero and negative numbers, and NaN too, which compares false.
    Require(number > 0);
    return number;
  }

  void Expect(std::u16string_view delimiters) { Require(IsOneOf(Next(), delimiters)); }

  bool IsNext(std::u16string_view keyword) {
    const auto token = tokens_.NextToken();
    // At the end of the text there is no token to push back, and the empty optional equals no
    // keyword.
    if (token) tokens_.PushBackToken();
    return token == keyword;
  }

  std::u16string_view Next(TokenMode mode = TokenMode::kOrdinary) {
    const auto token = tokens_.NextToken(mode);
    if (!token) ThrowIMException(ErrorCode::kEndOfInput);
    return *token;
  }

  QTknParser::CTokensSetIm tokens_;
  SWktRecord record_;
};

}  // namespace

SWktRecord ParseWktText(std::u16string_view text) { return WktParser(text).Parse(); }

}  // namespace jvx
