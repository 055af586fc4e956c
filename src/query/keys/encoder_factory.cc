/*
 * Turns the encoder description in an index file's header into a CEncFormula, so that the
 * different encoders all compute their keys by formula. CreateEncoder chooses by the encoder's
 * GUID: a fixed encoder stores the id of its input field and at most two numbers, from which a
 * formula text is written, while the formula encoder stores its own text. The stream is consumed
 * in file order, so the reads cannot be rearranged. CFldBinder supplies the field numbers, by name
 * for a stored formula and by GUID for a fixed encoder.
 */
#include "query/keys/encoder_factory.h"

#include <algorithm>
#include <iterator>
#include <string>

#include "base/exception.h"
#include "base/text/compare.h"
#include "base/text/format.h"
#include "storage/stream/comp_stream.h"
#include "storage/stream/structured_reads.h"
#include "storage/table.h"
#include "values/named_field.h"

namespace jvx {
namespace {

uint32_t ReadNumber(CCompStream& stream) { return ReadVarLengthBits(stream, kHeaderVarintWidth); }

// The parameters of the fixed encoders start with the id of the input field. Each Read takes what
// follows it and writes the formula that it means.
struct CUINTEncParams {
  static constexpr GUID kId = MakeGuid("DCEBB60F-F55B-45E9-BA63-98C26B57F996");
  static std::u16string Read(const EncoderHeader&, CCompStream&) { return u"\"$Input\""; }
};

struct CStrSimpleEncParams {
  static constexpr GUID kId = MakeGuid("12D3B9E4-CCC7-41A4-953B-F2CDA6B8696C");
  static std::u16string Read(const EncoderHeader&, CCompStream&) { return u"StrToInt(\"$Input\")"; }
};

struct CSndxCensParams {
  static constexpr GUID kId = MakeGuid("A7543A9E-E8FA-43CF-8B4A-94A1FCDD558F");
  static std::u16string Read(const EncoderHeader& header, CCompStream&) {
    // The parameters say nothing of a width, so the header's key width picks the rule set: k32Bits
    // and kCodedOnly give CENSUS-32, the other two CENSUS-16.
    const bool wide =
        header.key_width == KeyWidth::k32Bits || header.key_width == KeyWidth::kCodedOnly;
    return FormatText(u"SndxFix(\"$Input\", '%s')", wide ? u"CENSUS-32" : u"CENSUS-16");
  }
};

struct CSLVEncParams {
  static constexpr GUID kId = MakeGuid("24A13A9E-9727-473E-8587-5366112AC211");
  static std::u16string Read(const EncoderHeader&, CCompStream& stream) {
    return FormatText(u"VarSL(%lu, \"$Input\")", ReadNumber(stream));
  }
};

struct CSLEncParams {
  static constexpr GUID kId = MakeGuid("54CA4661-7043-4C04-96FD-A913DFB8709E");
  static std::u16string Read(const EncoderHeader&, CCompStream& stream) {
    // The shift comes first in the stream. The reads are separate statements because C++ leaves
    // open in which order arguments are evaluated. Stored numbers 3 and 25000 become FixSL(3,
    // 25000, "$Input").
    const uint32_t shift = ReadNumber(stream);
    const uint32_t limit = ReadNumber(stream);
    return FormatText(u"FixSL(%lu, %lu, \"$Input\")", shift, limit);
  }
};

struct CPostCodeEncParams {
  static constexpr GUID kId = MakeGuid("18F27E41-51EA-4069-AD96-DB0E0DE32F4E");
  static std::u16string Read(const EncoderHeader&, CCompStream&) {
    return u"PostalCode(\"$Input\")";
  }
};

struct CCharCodeEncParams {
  static constexpr GUID kId = MakeGuid("C45D406F-4DD8-488E-B407-5127B2D665F5");
  static std::u16string Read(const EncoderHeader&, CCompStream& stream) {
    return FormatText(u"CharCode(\"$Input\", %lu)", ReadNumber(stream));
  }
};

// The readers share one signature so that they fit in one table, even those that use neither the
// header nor the stream.
struct FixedEncoder {
  GUID id;
  std::u16string (*read_formula)(const EncoderHeader& header, CCompStream& stream);
};
constexpr FixedEncoder kFixedEncoders[] = {
    {CUINTEncParams::kId, CUINTEncParams::Read},
    {CStrSimpleEncParams::kId, CStrSimpleEncParams::Read},
    {CSndxCensParams::kId, CSndxCensParams::Read},
    {CSLVEncParams::kId, CSLVEncParams::Read},
    {CSLEncParams::kId, CSLEncParams::Read},
    {CPostCodeEncParams::kId, CPostCodeEncParams::Read},
    {CCharCodeEncParams::kId, CCharCodeEncParams::Read},
};

// An encoder whose formula is stored, and names its fields itself.
struct CFormulaEncParams {
  static constexpr GUID kId = MakeGuid("9B899476-B7EE-40A9-A15A-0758BA27F915");
  static Counted<CEncFormula> Read(uint32_t code_page, CCompStream& stream,
                                   const CFieldIDBindI& fields) {
    // Pairs of a text and a field id, for which a reader has no use.
    for (uint32_t entries = ReadNumber(stream); entries > 0; --entries) {
      // Both must be read although they are dropped, since the formula text lies behind the last
      // pair.
      ReadCodePageString(code_page, stream);
      ReadGuid(stream);
    }
    const std::optional<std::u16string> formula = ReadCodePageString(code_page, stream);
    auto encoder = MakeCounted<CEncFormula>();
    // The order matters: the text may be absent and is dereferenced only after that test, and Load
    // clears the field numbers that ResolveFieldNames fills.
    ThrowNotSupportedIfFalse(formula && encoder->Load(*formula) &&
                             encoder->ResolveFieldNames(fields));
    return encoder;
  }
};

}  // namespace

std::optional<uint32_t> CFldBinder::BindField(std::u16string_view name) const {
  for (uint32_t field = 0; field < table_.GetFieldCount(); ++field) {
    if (EqualsNoCase(table_.GetField(field)->GetName(), name)) return field;
  }
  return std::nullopt;
}

std::optional<uint32_t> CFldBinder::FindFieldByGuid(const GUID& id) const {
  const Counted<CSMDataIDI> ids = table_.GetDataID();
  // A table without data ids finds no field by GUID, which makes CreateEncoder throw for a fixed
  // encoder.
  return ids ? ids->GetFieldIndexById(id) : std::nullopt;
}

Counted<CEncFormula> CEncFactory::CreateEncoder(const EncoderHeader& header, CCompStream& stream,
                                                const CFieldIDBindI& fields) {
  // Tested apart from the table, because these parameters do not start with the id of an input
  // field.
  if (header.encoder == CFormulaEncParams::kId) {
    return CFormulaEncParams::Read(header.code_page, stream, fields);
  }
  const FixedEncoder* fixed = std::ranges::find(kFixedEncoders, header.encoder, &FixedEncoder::id);
  ThrowNotSupportedIfFalse(fixed != std::end(kFixedEncoders));
  const std::optional<uint32_t> input_field = fields.FindFieldByGuid(ReadGuid(stream));
  ThrowNotSupportedIfFalse(input_field.has_value());
  auto encoder = MakeCounted<CEncFormula>(input_field);
  // The reader goes on where ReadGuid stopped. These formulas refer to their input as the
  // parameter $Input and name no field, so there are no names to resolve.
  ThrowNotSupportedIfFalse(encoder->Load(fixed->read_formula(header, stream)));
  return encoder;
}

}  // namespace jvx
