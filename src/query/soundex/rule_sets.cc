#include <algorithm>
#include <span>

#include "query/soundex/descriptor.h"

namespace jvx::St_Sndx {
namespace {

using QAutomata::CGramTreeNode;
using Characters = std::u16string_view;

constexpr Characters kOther = u"";  // any character that no class holds

// Accented letters, which the European sets treat as the plain one. U+008A to U+009F are control
// characters in Unicode, but stored keys treat them as the letters that code page 1252 has there.
struct Accents {
  char16_t letter;
  Characters variants;
};
constexpr Accents kEuropeanAccents[] = {
    {u'A', u"ÀÁÂÃÄÅÆàáâãäåæ"},
    {u'C', u"Çç"},
    {u'D', u"Ðð"},
    {u'E', u"ÈÉÊËèéêë"},
    {u'I', u"ÌÍÎÏìíîï"},
    {u'N', u"Ññ"},
    {u'O', u"ÒÓÔÕÖØòóôõöø\x8C\x9C"},
    {u'S', u"ß\x8A\x9A"},
    {u'T', u"Þþ"},
    {u'U', u"ÙÚÛÜùúûü"},
    {u'Y', u"Ýýÿ\x9F"},
    {u'Z', u"\x8E\x9E"},
};

// The classes get consecutive codes.
CGramTreeNode MakeTree(uint32_t code, std::initializer_list<Characters> classes,
                       std::span<const Accents> accents = {}) {
  QAutomata::CGramTreeCompiler compiler;
  for (const Characters characters : classes) {
    compiler.AddCharClass(characters, code);
    for (const auto& [letter, variants] : accents) {
      if (characters.find(letter) != Characters::npos) compiler.AddCharClass(variants, code);
    }
    ++code;
  }
  return compiler.GetTree().value();
}

struct Width {
  WidthCode code;
  std::u16string_view suffix;
  uint32_t census_codes;
  uint32_t french_padding;  // zero bits
  uint32_t french_codes;
};
constexpr uint32_t kToEndOfText = UINT32_MAX;
constexpr Width kWidths[] = {
    {WidthCode::k16Bits, u"-16", 3, 1, 3},
    {WidthCode::k32Bits, u"-32", 7, 2, 8},
    {WidthCode::kVariable, u"-L", kToEndOfText, 0, kToEndOfText},
};

// The first character is written as a letter flag and a code of its own. The last rule starts at it
// again and spends its skip there, so a second letter with the same code counts as a repeat.
CSndxDesc BuildCensusSoundex(std::u16string name, const Width& width,
                             std::span<const Accents> accents) {
  const CSndxRule letter_flag = {
      .bits = 1, .codes = MakeTree(0, {u"ABCDEFGHIJKLMNOPQRSTUVWXYZ", kOther}, accents)};
  const CSndxRule first_character = {
      .bits = 5,
      .codes = MakeTree(0, {u"A0", u"E1", u"I2", u"U3", u"Y4", u"O5", u"H6", u"W7", u"B8",
                            u"P9", u"V",  u"F",  u"D",  u"T",  u"M",  u"N",  u"C",  u"S",
                            u"Z",  u"K",  u"G",  u"J",  u"Q",  u"X",  u"L",  u"R",  kOther},
                        accents)};
  const CSndxRule sounds = {
      .bits = 3,
      .count = width.census_codes,
      .skip = 1,
      .suppress_repeats = true,
      .advance = true,
      .separators = MakeTree(0, {u"AEHIOUWY01"}, accents),
      .codes =
          MakeTree(1, {u"BFPV8", u"CGJKQSXZ56", u"DT3", u"L4", u"MN2", u"R7", kOther}, accents)};
  return {name.append(width.suffix), width.code, {letter_flag, first_character, sounds}};
}

CSndxDesc BuildFrenchSoundex(const Width& width) {
  const CSndxRule padding = {.bits = width.french_padding,
                             .count = width.french_padding > 0 ? 1u : 0u,
                             .codes = MakeTree(0, {kOther})};
  const CSndxRule first_letter = {
      .bits = 6,
      .advance = true,
      .codes = MakeTree(
          1, {u"A", u"À", u"Â", u"B", u"C", u"Ç", u"D", u"E", u"É", u"È", u"Ê",  u"F", u"G",
              u"H", u"I", u"Î", u"Ï", u"J", u"K", u"L", u"M", u"N", u"O", u"Ô",  u"P", u"Q",
              u"R", u"S", u"T", u"U", u"Û", u"V", u"W", u"X", u"Y", u"Z", kOther})};
  const CSndxRule sounds = {
      .bits = 3,
      .count = width.french_codes,
      .collapse = true,
      .advance = true,
      .separators = MakeTree(0, {u"AEHIOUWYÀÂÇÈÉÊÎÏÔÛ"}),
      .codes = MakeTree(1, {u"RVF", u"CKQ", u"BPDTL", u"XZS", u"MN", u"GJ", kOther})};
  return {u"EXT-FR" + std::u16string(width.suffix), width.code, {padding, first_letter, sounds}};
}

}  // namespace

CSndxDescCache::CSndxDescCache() {
  for (const Width& width : kWidths) {
    descriptors_.push_back(BuildFrenchSoundex(width));
    descriptors_.push_back(BuildCensusSoundex(u"CENSUS", width, {}));
    descriptors_.push_back(BuildCensusSoundex(u"CENSUS-EUR", width, kEuropeanAccents));
  }
}

const CSndxDesc* CSndxDescCache::Find(std::u16string_view name) const {
  const auto found = std::ranges::find(descriptors_, name, &CSndxDesc::name);
  return found == descriptors_.end() ? nullptr : &*found;
}

const CSndxDescCache& GetSndxDescCache() {
  static const CSndxDescCache cache;
  return cache;
}

}  // namespace jvx::St_Sndx
