/*
 * Builds the list of weights of a "WEI2" header. ReadRecord parses one record, AppendAttributes
 * turns it into one or two list entries, and the constructor joins the two records that an
 * interleaved file uses for a pair. The list keeps a rule that the blocks rely on: a partner
 * stands directly after the attribute that decodes it. Sectors are renamed once all records are
 * read, and resolutions are then taken from the final scales.
 */
#include "network/files/weights/attributes.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>

#include "base/exception.h"
#include "base/text/compare.h"
#include "base/text/conversion.h"
#include "storage/stream/comp_stream.h"

namespace jvx {
namespace {

// Usage, name length, unit and the length of the extra part take 8 bits each and the kind takes
// 32: 4 * 8 + 32 = 64, for an empty name and no extra fields.
constexpr uint32_t kShortestRecordBits = 64;
constexpr size_t kNameBufferUnits = 128;
constexpr uint32_t kUnitWithOwnScale = 1;
// Sector s becomes the azimuth 120 - 30 s degrees.
constexpr double kDegreesPerSector = -30;
constexpr double kAzimuthOfSectorZero = 120;

// Lengths become miles of 1609.33 metres.
double ScaleOfUnit(uint32_t unit) {
  constexpr struct {
    uint32_t unit;
    double scale;
  } kScales[] = {
      {11, 6.213765977145769e-07},   // millimetres
      {12, 6.2137659771457696e-06},  // centimetres
      {13, 6.213765977145769e-05},   // decimetres
      {14, 0.0006213765977145769},   // metres
      {15, 0.6213765977145769},      // kilometres
      {20, 0.001},
  };
  // A unit that is not listed leaves the stored number as it is. For unit 14, a stored 1000 gives
  // about 0.621.
  for (const auto& entry : kScales) {
    if (entry.unit == unit) return entry.scale;
  }
  return 1;
}

// The end of a record, whose stated length its fields must keep to.
class ExtraPart {
 public:
  explicit ExtraPart(BitReader& bits) : bits_(bits), bits_left_(8 * bits.Read(8)) {}

  bool AtEnd() const { return bits_left_ == 0; }
  // False at the end.
  bool ReadFlag() { return !AtEnd() && Read(1) != 0; }
  int32_t ReadInt32() { return static_cast<int32_t>(Read(32)); }
  double ReadDouble() { return std::bit_cast<double>(Read(64)); }
  void SkipRest() { bits_.Skip(bits_left_); }

 private:
  uint64_t Read(uint32_t count) {
    // Checked before the subtraction, so `bits_left_` can't wrap and no field reads into the next
    // record.
    ThrowArchiveBadIndexIfFalse(count <= bits_left_);
    bits_left_ -= count;
    return bits_.ReadWide(count);
  }

  BitReader& bits_;
  uint32_t bits_left_;
};

struct PointCoding {
  double x_offset;
  double y_offset;
  double scale;
};

struct Record {
  WeightAttribute attribute;
  std::optional<PointCoding> point;
  std::optional<int32_t> index_count;
};

std::u16string ReadName(BitReader& bits) {
  std::vector<uint8_t> bytes(bits.Read(8));
  for (uint8_t& byte : bytes) byte = static_cast<uint8_t>(bits.Read(8));
  std::array<char16_t, kNameBufferUnits> name = {};
  ThrowNotSupportedIfFalse(UTF8ToUTF16(name, AsChars(bytes)).status ==
                           ConversionStatus::kConverted);
  return name.data();
}

Record ReadRecord(BitReader& bits) {
  Record record;
  WeightAttribute& attribute = record.attribute;
  attribute.description.usage = static_cast<WeightUsage>(bits.Read(8));
  attribute.description.name = ReadName(bits);
  attribute.kind = static_cast<RuleKind>(bits.Read(32));
  const uint32_t unit = bits.Read(8);
  attribute.scale = ScaleOfUnit(unit);

  ExtraPart extra(bits);
  if (extra.AtEnd()) return record;
  if (attribute.kind == RuleKind::kPoint) {
    // A braced list evaluates its calls from left to right, which the order in the stream needs;
    // plain function arguments would have no such order.
    record.point = PointCoding{extra.ReadDouble(), extra.ReadDouble(), extra.ReadDouble()};
  }
  if (unit == kUnitWithOwnScale) attribute.scale = extra.ReadDouble();
  // A flag counts as clear once the part has ended, so a record may stop early. A set flag whose
  // value no longer fits throws.
  if (extra.ReadFlag()) record.index_count = extra.ReadInt32();
  attribute.description.flag = extra.ReadFlag();
  if (extra.ReadFlag()) attribute.description.extra_value = extra.ReadDouble();
  // Bytes after the known fields are passed over, so the next record is read from its own start.
  extra.SkipRest();
  return record;
}

void AppendAttributes(const Record& record, WeightsLayout layout,
                      std::vector<WeightAttribute>& list) {
  const bool sectioned = layout == WeightsLayout::kSectioned;
  const bool is_pair = record.attribute.kind == RuleKind::kNumberPair;
  const std::u16string& name = record.attribute.description.name;
  WeightAttribute first = record.attribute;
  WeightAttribute second = record.attribute;
  second.is_partner = true;

  if (record.point) {
    first.description.name = name + u"X";
    second.description.name = name + u"Y";
    first.scale = second.scale = record.point->scale;
    first.offset = record.point->x_offset;
    second.offset = record.point->y_offset;
  } else if (record.index_count || (is_pair && sectioned)) {
    // An index count is accepted only in the sectioned layout, for a coding of one number, and not
    // as 0, by which SplitIndexedCode would divide. A name "Turn" becomes "FromTurn" and "ToTurn".
    ThrowArchiveBadIndexIfFalse(!record.index_count ||
                                (sectioned && !is_pair && record.index_count != 0));
    first.description.name = u"From" + name;
    second.description.name = u"To" + name;
    first.index_count = record.index_count.value_or(0);
  } else {
    // A point without offsets and scale would get one entry, yet its decoder writes two values. An
    // interleaved pair does land here, and waits for the next record.
    ThrowArchiveBadIndexIfFalse(first.kind != RuleKind::kPoint);
    list.push_back(first);
    return;
  }
  list.insert(list.end(), {first, second});
}

void TurnSectorsIntoAzimuths(std::vector<WeightAttribute>& list) {
  const auto find = [&](std::u16string_view name) -> WeightAttribute* {
    const auto found = std::find_if(list.begin(), list.end(), [&](const WeightAttribute& a) {
      return EqualsNoCase(a.description.name, name);
    });
    return found != list.end() ? &*found : nullptr;
  };
  WeightAttribute* from = find(u"FromSector");
  WeightAttribute* to = find(u"ToSector");
  // With an azimuth already present, the renaming would give two weights the same name.
  if (!from || !to || find(u"FromAzimuth") || find(u"ToAzimuth")) return;
  from->description.name = u"FromAzimuth";
  to->description.name = u"ToAzimuth";
  from->scale = to->scale = kDegreesPerSector;
  from->offset = to->offset = kAzimuthOfSectorZero;
}

}  // namespace

CWeightsAttrIm::CWeightsAttrIm(CCompStream& stream, uint32_t record_count, WeightsLayout layout)
    : layout(layout),
      list{{.description = {.name = u"BlockID"}, .kind = RuleKind::kRleNumLen},
           {.description = {.name = u"Direction"}, .kind = RuleKind::kRleWord}} {
  stream.RequireRoomFor(record_count, kShortestRecordBits);
  // An interleaved file describes the second value of a pair in a record of its own.
  const auto awaits_partner = [this] {
    return list.back().kind == RuleKind::kNumberPair && !list.back().is_partner;
  };
  for (uint32_t i = 0; i < record_count; ++i) {
    Record record = ReadRecord(stream.bits());
    if (awaits_partner()) {
      ThrowArchiveBadIndexIfFalse(!record.point && !record.index_count);
      // The partner keeps the name and scale of its own record, while its values come from the
      // pair before it.
      record.attribute.is_partner = true;
      list.push_back(record.attribute);
    } else {
      AppendAttributes(record, layout, list);
    }
  }
  ThrowArchiveBadIndexIfFalse(!awaits_partner());

  TurnSectorsIntoAzimuths(list);
  // Done after the renaming, so that azimuths made from sectors get |-30| = 30.
  for (WeightAttribute& attribute : list) {
    attribute.description.resolution = std::abs(attribute.scale);
  }
}

}  // namespace jvx
