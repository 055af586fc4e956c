/*
 * Runs one function call of a key formula and returns its result as a value. ApplyKeyFunction
 * dispatches on the function id: the postal code and case functions go their own way, and the rest
 * come from a constant table that pairs an id with its argument signature and code. Numbers are
 * worked on as unsigned 64-bit patterns, and KeyValue turns them back into signed integers.
 * Functions that build new text or bytes write them to the step's text buffer.
 */
#include "query/keys/key_library.h"

#include <algorithm>
#include <iterator>
#include <vector>

#include "base/exception.h"
#include "base/text/case_mapping.h"
#include "base/text/number_text.h"
#include "base/text/tokens.h"
#include "base/utf16.h"
#include "formula/language/scalar_functions.h"
#include "query/keys/key_functions.h"
#include "query/soundex/calculator.h"

namespace jvx {

using namespace QFormulaParser;

namespace {

using Value = COperandValue;
using Bytes = std::vector<uint8_t>;

// C++ leaves a shift of a 64-bit value by 64 or more undefined, so each shift below bounds its
// count first.
constexpr uint64_t kKeyBits = 64;

// Keeps the low `count` bits: 0xABCD with 8 gives 0xCD. A count of 0 makes an empty mask and gives
// 0.
uint64_t MinorBits(uint64_t value, uint64_t count) {
  return count >= kKeyBits ? value : value & ((uint64_t{1} << count) - 1);
}

// Counts from bit 63, not from the highest bit set, so 0xFF with 8 gives 0.
uint64_t MajorBits(uint64_t value, uint64_t count) {
  return count == 0 ? 0 : value >> (kKeyBits - std::min(count, kKeyBits));
}

std::u16string_view DropCharacters(std::u16string_view text, size_t count) {
  return text.substr(UnitsForCodePoints(text, count));
}

// The minimum keeps the unsigned subtraction from wrapping: a count beyond the length drops
// nothing and gives the whole text.
std::u16string_view LastCharacters(std::u16string_view text, size_t count) {
  const size_t length = CodePointLength(text);
  return DropCharacters(text, length - std::min(count, length));
}

Value ExcludeSpaces(const Step& step) {
  std::u16string& text = step.text_buffer().assign(step[0].text);
  std::erase_if(text, IsSpaceChar);
  return Value::Text(text);
}

// The Soundex functions take the text and the name of a rule set.
St_Sndx::CSndxVLCalc SoundexCalculator(const Step& step) {
  const St_Sndx::CSndxDesc* desc = St_Sndx::GetSndxDescCache().Find(step[1].text);
  ThrowNotSupportedIfFalse(desc != nullptr);
  return St_Sndx::CSndxVLCalc(*desc);
}

// The buffer never cuts a code: of the 1023 units that count, the first gives 6 bits and the
// others at most 3 each, 3072 bits or 384 bytes in all.
Bytes SoundexCode(const Step& step) {
  constexpr size_t kMaxCodeBytes = 1000;
  Bytes code(kMaxCodeBytes);
  code.resize(SoundexCalculator(step).Calc(step[0].text, code).value());
  return code;
}

// A binary value holds one byte in each unit of its text, and is never empty.
Value StoreBinary(const Step& step, const Bytes& bytes) {
  // An empty text has an empty code, so kSndx throws here, while kSndxFix gives 0 for it and the
  // hashed forms hash no bytes.
  ThrowNotSupportedIfFalse(!bytes.empty());
  return {.kind = OperandKind::kBinary,
          .text = step.text_buffer().assign(bytes.begin(), bytes.end())};
}

Bytes LoadBinary(const Value& value) { return {value.text.begin(), value.text.end()}; }

// The second text goes first, and must, since the score can depend on the order. The threshold is
// on the score's scale, so nothing passes one above 900.
Value IsEqualUncertain(const Step& step) {
  const float score = JaroScore(ToUpper(step[1].text), ToUpper(step[0].text));
  return Value::Boolean(score >= static_cast<float>(GetUInt32Arg(step[2])));
}

Value PostalCode(const Step& step) {
  if (MatchesSignature(step.operands, "t")) return KeyValue(PostalCodeKey(step[0].text));
  ThrowNotSupportedIfFalse(step[0].IsNumber());
  // Only the low 32 bits count, and a number has no leading zeros: 01234 is keyed as 1234.
  return KeyValue(PostalCodeKey(IntegerToText(static_cast<uint32_t>(step[0].GetAsUInt64()))));
}

struct KeyFunction {
  FunctionId id;
  std::string_view signature;  // see MatchesSignature
  Value (*apply)(const Step& s);
};

using enum FunctionId;
// The search stops at the first entry with the id, so an id can have only one signature here. The
// entries index their operands unchecked, relying on the signature match before the call. Shift
// counts wrap at 64: a shift by 65 moves one bit.
constexpr KeyFunction kKeyFunctions[] = {
    {kShiftLeft, "nn",
     [](const Step& s) { return KeyValue(s[0].GetAsUInt64() << s[1].GetAsUInt64() % kKeyBits); }},
    {kShiftRight, "nn",
     [](const Step& s) { return KeyValue(s[0].GetAsUInt64() >> s[1].GetAsUInt64() % kKeyBits); }},
    {kMinorBits, "nn",
     [](const Step& s) { return KeyValue(MinorBits(s[0].GetAsUInt64(), s[1].GetAsUInt64())); }},
    {kMajorBits, "nn",
     [](const Step& s) { return KeyValue(MajorBits(s[0].GetAsUInt64(), s[1].GetAsUInt64())); }},
    {kStrLeft, "tn",
     [](const Step& s) { return Value::Text(CutToCodePoints(s[0].text, GetUInt32Arg(s[1]))); }},
    {kStrRight, "tn",
     [](const Step& s) { return Value::Text(LastCharacters(s[0].text, GetUInt32Arg(s[1]))); }},
    {kStrMid, "tnn",
     [](const Step& s) {
       // The second argument is the number of characters to skip: ABCDEF with 2 and 3 gives CDE.
       const std::u16string_view tail = DropCharacters(s[0].text, GetUInt32Arg(s[1]));
       return Value::Text(CutToCodePoints(tail, GetUInt32Arg(s[2])));
     }},
    {kTrimLeadSp, "t", [](const Step& s) { return Value::Text(TrimLeft(s[0].text)); }},
    {kTrimTailSp, "t", [](const Step& s) { return Value::Text(TrimRight(s[0].text)); }},
    {kTrimAllSp, "t", [](const Step& s) { return Value::Text(Trim(s[0].text)); }},
    {kExcludeSpaces, "t", ExcludeSpaces},
    {kStrToInt, "t", [](const Step& s) { return Value::Integer(TextToInt32(s[0].text)); }},
    {kCharCode, "tn",
     [](const Step& s) { return KeyValue(CharCodeKey(s[0].text, GetUInt32Arg(s[1]))); }},
    {kFixSL, "nnt",
     [](const Step& s) {
       return KeyValue(ShiftLimitKey(s[2].text, GetUInt32Arg(s[0]), s[1].GetAsUInt64()));
     }},
    {kVarSL, "nt",
     [](const Step& s) { return KeyValue(VariableShiftLimitKey(s[1].text, s[0].GetAsUInt64())); }},
    {kSndx, "tt", [](const Step& s) { return StoreBinary(s, SoundexCode(s)); }},
    {kSndxFix, "tt",
     [](const Step& s) { return KeyValue(SoundexCalculator(s).CalcKey(s[0].text).value()); }},
    {kHash32, "b", [](const Step& s) { return KeyValue(Hash32(LoadBinary(s[0]))); }},
    {kHash64, "b", [](const Step& s) { return KeyValue(Hash64(LoadBinary(s[0]))); }},
    {kHashedSndx32, "tt", [](const Step& s) { return KeyValue(Hash32(SoundexCode(s))); }},
    {kHashedSndx64, "tt", [](const Step& s) { return KeyValue(Hash64(SoundexCode(s))); }},
    {kIsEqualUncertain, "ttn", IsEqualUncertain},
    {kHouse, "n", [](const Step& s) { return KeyValue(HouseKey(GetUInt32Arg(s[0]))); }},
};

}  // namespace

COperandValue ApplyKeyFunction(const Step& step) {
  const FunctionId id = step.token().function;
  // Handled outside the table because it takes either a text or a number.
  if (id == kPostalCode) return PostalCode(step);
  if (id == kMakeUpper || id == kMakeLower) {
    return ApplyScalarFunction(id, step.operands, step.text_buffer());
  }
  const KeyFunction* function = std::ranges::find(kKeyFunctions, id, &KeyFunction::id);
  // The end test must come first, as the signature is read through the pointer found.
  ThrowNotSupportedIfFalse(function != std::end(kKeyFunctions) &&
                           MatchesSignature(step.operands, function->signature));
  return function->apply(step);
}

}  // namespace jvx
