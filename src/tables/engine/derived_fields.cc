/*
 * Builds a table whose fields are described by text keys rather than taken over from the engine
 * table. One key lists the names; the key called after each name gives a type word and a source
 * field, from which a convertor is chosen and appended together with the new field. All of this
 * happens in the constructor, so a definition that throws leaves no table behind. Reading then
 * goes through the base class, as for a table with its own fields.
 */
#include <string>
#include <utility>

#include "base/exception.h"
#include "base/string_set.h"
#include "base/text/compare.h"
#include "base/text/number_text.h"
#include "base/text/tokens.h"
#include "projection/distance.h"
#include "tables/engine/open.h"
#include "tables/engine/table.h"

namespace jvx {
namespace {

constexpr size_t kKeyBufferUnits = 1024;
constexpr std::u16string_view kSeparators = u", ";

std::u16string ReadRequiredKey(const CIniKeyReader& keys, std::u16string_view key) {
  std::optional<std::u16string> value = keys.Read(key, kKeyBufferUnits);
  if (!value) ThrowException();
  return std::move(*value);
}

Counted<CStringSetI> ReadGroups(const CIniKeyReader& keys, const std::u16string& field) {
  auto groups = MakeCounted<CStringSetImpl>();
  // The keys are numbered from 1: for a field Class with a count of 2, ClassGroup1 and ClassGroup2
  // are read, and both have to exist. A count of zero or less gives an empty set.
  const int32_t count = TextToInt32(ReadRequiredKey(keys, field + u"GroupsNum"));
  for (int32_t group = 0; group < count; ++group) {
    groups->Add(ReadRequiredKey(keys, field + u"Group" + IntegerToText(group + 1)));
  }
  return groups;
}

// `rest` follows the source field's name. It is not cut at commas, for one may be the decimal
// separator.
double ParseFactor(std::u16string_view rest) {
  // From a rest of ", 0,5, x" the leading separators go, the cut at the space leaves "0,5,", and
  // dropping the last comma leaves "0,5", whose inner comma is the decimal separator.
  const size_t start = rest.find_first_not_of(kSeparators);
  // Without a factor the length is multiplied by 1.
  if (start == std::u16string_view::npos) return 1;
  rest.remove_prefix(start);
  std::u16string_view factor = *TokenizeNext(rest, u" ");
  if (factor.ends_with(u',')) factor.remove_suffix(1);
  return ParseDoubleAnySeparator(factor);
}

uint32_t FindEngineField(CSMLLDatabaseI& table, std::u16string_view name) {
  for (uint32_t field = 0; field < table.GetFieldCount(); ++field) {
    // Case does not count, and where several names match, the first field wins.
    if (EqualsNoCase(table.GetField(field)->GetName(), name)) return field;
  }
  ThrowArchiveException();
}

// What the definitions of derived fields refer to.
struct FieldSettings {
  // These are references, so the settings serve only while the table is being constructed; what a
  // convertor needs later is handed to it.
  const Counted<CProjectionIEx>& projection;
  const Counted<CDistanceCalculatorI>& calculator;
  const CIniKeyReader& keys;
};

// The fields that a field list names. A field's id is its place in the list.
class CSMDB2CommonDBWrapExt : public CCommonDbSMBaseImp {
 public:
  CSMDB2CommonDBWrapExt(Counted<CSMLLDatabaseI> engine, Counted<CSMBlockSetI> blocks,
                        const FieldSettings& settings)
      : CCommonDbSMBaseImp(std::move(engine), std::move(blocks)) {
    for (const auto& name : SplitFieldList(ReadRequiredKey(settings.keys, u"FieldsList"))) {
      AddDerivedField(name, settings);
    }
  }

 private:
  void AddDerivedField(const std::u16string& name, const FieldSettings& settings) {
    const std::u16string definition = ReadRequiredKey(settings.keys, name);
    std::u16string_view rest = definition;
    const std::optional<std::u16string_view> word = TokenizeNext(rest, kSeparators);
    const std::optional<std::u16string_view> source_name = TokenizeNext(rest, kSeparators);
    // A second word implies a first, so this check also covers the uses of the type word below.
    if (!source_name) ThrowArchiveException();
    const uint32_t field = FindEngineField(source().engine(), *source_name);
    const Counted<CDFieldType> type = source().engine().GetField(field)->GetFieldType();

    Conversion conversion;
    if (EqualsNoCase(*word, u"D")) {
      // Without a grid, ToRealUnits returns the very type it was given. The copy keeps the new
      // field from sharing that object with the engine's field.
      conversion = ToRealUnits(type->Copy());
    } else if (EqualsNoCase(*word, u"G")) {
      const auto groups = MakeCounted<CGroupDataConvertor>(ReadGroups(settings.keys, name));
      conversion = {groups->GetFieldType(), groups};
    } else if (EqualsNoCase(*word, u"L")) {
      conversion = ToLength(*type, settings.calculator, ParseFactor(rest));
    } else if (EqualsNoCase(*word, u"EL")) {
      conversion = ToLength(
          *type, CreateDistanceCalculator(DistanceVersion::kCoordinateSystem, settings.projection),
          ParseFactor(rest));
    } else {
      ThrowArchiveException();
    }
    // The count is taken before the field is added, so the first field in the list gets id 0.
    AppendConvertedField(MakeCounted<CAttFieldImpl>(name, GetFieldCount(), conversion.type), field,
                         conversion.convertor);
  }

  static Conversion ToLength(const CDFieldType& type, Counted<CDistanceCalculatorI> calculator,
                             double factor) {
    // A type without a grid is measured with a default coordinate scale.
    const auto length = MakeCounted<CLengthConvertor>(
        std::move(calculator), GridOfField(type).value_or(CoordinateScale()), factor);
    return {length->GetFieldType(), length};
  }
};

}  // namespace

Counted<CCommonDatabaseI> CreateSMCommonDatabaseWithFields(
    Counted<CSMLLDatabaseI> table, Counted<CSMBlockSetI> blocks,
    const Counted<CProjectionIEx>& projection, const Counted<CDistanceCalculatorI>& calculator,
    const CIniKeyReader& keys) {
  return MakeCounted<CSMDB2CommonDBWrapExt>(std::move(table), std::move(blocks),
                                            FieldSettings{projection, calculator, keys});
}

}  // namespace jvx
