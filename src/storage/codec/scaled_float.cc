#include "storage/codec/scaled_float.h"

#include <array>
#include <cstring>

#include "base/power.h"

namespace jvx {
namespace {

std::optional<double> ReadOptionalDouble(CCompStream& stream) {
  if (!ReadBitFromStream(stream)) return std::nullopt;
  return ReadDoubleFromStream(stream);
}

void WriteOptionalDouble(CCompStream& stream, const std::optional<double>& value) {
  WriteBitToStream(stream, value.has_value());
  if (value) WriteDoubleToStream(stream, *value);
}

}  // namespace

void SFloatCompRule::Read(CCompStream& stream) {
  decimals = static_cast<int32_t>(ReadRuleNumber(stream));
  null_marker = ReadOptionalDouble(stream);
  base = ReadOptionalDouble(stream);
}

void SFloatCompRule::Write(CCompStream& stream) const {
  WriteRuleNumber(stream, static_cast<uint32_t>(decimals));
  WriteOptionalDouble(stream, null_marker);
  WriteOptionalDouble(stream, base);
}

void FloatDecompressor::Init(CCompStream& stream, RuleGeneration generation) {
  rule_.Read(stream);
  distances_.Init(stream, generation);
  units_in_one_ = RaiseToIntPower(10, rule_.decimals);
  unit_ = RaiseToIntPower(10, static_cast<int32_t>(0u - static_cast<uint32_t>(rule_.decimals)));
  origin_ = rule_.base.value_or(0);
  origin_scaled_ = false;
  // Within these, a 32-bit count of units times one power and then the other stays within a
  // millionth of the count.
  constexpr int32_t kExactDecimals = 22;
  units_exact_ = rule_.decimals >= -kExactDecimals && rule_.decimals <= kExactDecimals;
}

void FloatDecompressor::DecodeInto(BitReader& bits, uint8_t* slots, size_t count, size_t stride) {
  const auto put = [](uint8_t* slot, double value) { std::memcpy(slot, &value, sizeof value); };
  // The first value scales the origin. Only where that holds for the rest do they all stay in
  // units; elsewhere each value is scaled on its own.
  for (; count > 0 && (!origin_scaled_ || !units_exact_); --count, slots += stride) {
    put(slots, Next(bits));
  }
  if (count == 0) return;

  struct Cursor {
    uint8_t* slot;
    uint32_t origin_units;
  };
  const double unit = unit_;
  const bool chained = !rule_.base;
  const Cursor end = distances_.Fold<1>(
      bits, count, Cursor{slots, origin_units_},
      [put, unit, chained, stride](Cursor cursor, const std::array<uint32_t, 1>& distance) {
        const auto units = static_cast<int32_t>(distance[0] + cursor.origin_units);
        put(cursor.slot, units * unit);
        return Cursor{cursor.slot + stride,
                      chained ? static_cast<uint32_t>(units) : cursor.origin_units};
      });
  if (chained) {
    origin_units_ = end.origin_units;
    origin_ = static_cast<int32_t>(origin_units_) * unit_;
  }
}

void FloatDecompressor::SkipValues(BitReader& bits, uint64_t count) {
  if (rule_.base) return distances_.SkipValues(bits, count);
  for (; count > 0 && (!origin_scaled_ || !units_exact_); --count) Next(bits);
  if (count == 0) return;
  // Only the chain of units goes on.
  origin_units_ =
      distances_.Fold<1>(bits, count, origin_units_,
                         [](uint32_t origin_units, const std::array<uint32_t, 1>& distance) {
                           return distance[0] + origin_units;
                         });
  origin_ = static_cast<int32_t>(origin_units_) * unit_;
}

void FloatDecompressor::Skip(BitReader& bits) {
  if (rule_.base) {
    distances_.Skip(bits);
  } else {
    Next(bits);
  }
}

}  // namespace jvx
