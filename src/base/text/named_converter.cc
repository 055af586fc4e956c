#include "base/text/named_converter.h"

#include <unicode/ucnv.h>

#include <algorithm>
#include <array>
#include <numeric>

#include "base/text/icu_conversion.h"
#include "base/utf16.h"

namespace jvx {

struct CStlocConv::Encoding {
  using ByteTable = std::array<char16_t, 256>;

  auto Decoder(std::string_view bytes) const {
    return [this, bytes](char16_t* target, int32_t capacity, UErrorCode* status) {
      return ucnv_toUChars(converter.getAlias(), target, capacity, bytes.data(),
                           IcuLength(bytes.size()), status);
    };
  }

  auto Encoder(std::u16string_view text) const {
    return [this, text](char* target, int32_t capacity, UErrorCode* status) {
      return ucnv_fromUChars(converter.getAlias(), target, capacity, text.data(),
                             IcuLength(text.size()), status);
    };
  }

  // Empty unless every byte stands for one unit, whatever surrounds it.
  std::optional<ByteTable> MakeByteTable() const {
    const UConverterType type = ucnv_getType(converter.getAlias());
    if (type != UCNV_SBCS && type != UCNV_LATIN_1 && type != UCNV_US_ASCII) return std::nullopt;
    std::array<uint8_t, ByteTable().size()> bytes;
    std::iota(bytes.begin(), bytes.end(), 0);
    ByteTable table;
    UErrorCode status = U_ZERO_ERROR;
    const size_t length = Decoder(AsChars(bytes))(table.data(), table.size(), &status);
    if (U_FAILURE(status) || length != table.size()) return std::nullopt;
    return table;
  }

  // Whether only the zero byte stands for the zero unit, so that a text ends where its bytes do.
  bool EndsAtZeroByte() const {
    return byte_table && std::count(byte_table->begin(), byte_table->end(), u'\0') == 1 &&
           (*byte_table)[0] == u'\0';
  }

  std::string name;
  icu::LocalUConverterPointer converter;
  std::optional<ByteTable> byte_table;
  bool ends_at_zero_byte = false;
};

CStlocConv::CStlocConv() = default;
CStlocConv::CStlocConv(std::string_view name) { Open(name); }
CStlocConv::CStlocConv(CStlocConv&&) noexcept = default;
CStlocConv& CStlocConv::operator=(CStlocConv&&) noexcept = default;
CStlocConv::~CStlocConv() = default;

bool CStlocConv::Open(std::string_view name) {
  auto opened = std::make_unique<Encoding>();
  opened->name = name;  // before the reset, for `name` may be the old one
  encoding_.reset();
  if (opened->name.empty()) return false;

  UErrorCode status = U_ZERO_ERROR;
  opened->converter.adoptInstead(ucnv_open(opened->name.c_str(), &status));
  if (U_FAILURE(status)) return false;
  opened->byte_table = opened->MakeByteTable();
  opened->ends_at_zero_byte = opened->EndsAtZeroByte();
  encoding_ = std::move(opened);
  return true;
}

bool CStlocConv::SetEncoding(std::string_view name) {
  if (name.empty()) {
    encoding_.reset();
    return true;
  }
  const bool is_open =
      encoding_ && ucnv_compareNames(encoding_->name.c_str(), std::string(name).c_str()) == 0;
  return is_open || Open(name);
}

const std::string& CStlocConv::name() const { return encoding().name; }

Conversion CStlocConv::ToUChars(std::span<char16_t> target, std::string_view bytes) const {
  const Encoding& in_force = encoding();
  if (!in_force.byte_table || target.empty()) {
    return ConvertToBuffer(target, bytes.size(), in_force.Decoder(bytes));
  }
  const Encoding::ByteTable& table = *in_force.byte_table;
  const size_t size = std::min(bytes.size(), target.size() - 1);
  for (size_t i = 0; i < size; ++i) target[i] = table[static_cast<uint8_t>(bytes[i])];
  target[size] = 0;
  return {size == bytes.size() ? ConversionStatus::kConverted : ConversionStatus::kTooSmall, size};
}

std::u16string_view CStlocConv::ToUCharsToTerminator(std::span<char16_t> target,
                                                     std::string_view bytes) const {
  const Encoding& in_force = encoding();
  if (!in_force.byte_table || target.empty()) {
    return CutAtTerminator({target.data(), ToUChars(target, bytes).size});
  }
  // What follows the terminator is not converted.
  const Encoding::ByteTable& table = *in_force.byte_table;
  size_t length = std::min(bytes.size(), target.size() - 1);
  if (in_force.ends_at_zero_byte) {
    length = std::min(length, bytes.find('\0'));
    for (size_t i = 0; i < length; ++i) target[i] = table[static_cast<uint8_t>(bytes[i])];
  } else {
    for (size_t i = 0; i < length; ++i) {
      const char16_t unit = table[static_cast<uint8_t>(bytes[i])];
      if (unit == 0) {
        length = i;
        break;
      }
      target[i] = unit;
    }
  }
  target[length] = 0;
  return {target.data(), length};
}

Conversion CStlocConv::FromUChars(std::span<char> target, std::u16string_view text) const {
  return ConvertToBuffer(target, text.size(), encoding().Encoder(text));
}

std::u16string CStlocConv::ToUChars(std::string_view bytes) const {
  std::u16string text(CountUChars(bytes).value_or(bytes.size()) + 1, 0);
  text.resize(ToUChars(text, bytes).size);
  return text;
}

std::string CStlocConv::FromUChars(std::u16string_view text) const {
  return ConvertToString<char>(text.size(), encoding().Encoder(text));
}

std::optional<size_t> CStlocConv::CountUChars(std::string_view bytes) const {
  const Encoding& in_force = encoding();
  return in_force.byte_table ? bytes.size() : MeasureWithIcu(in_force.Decoder(bytes));
}

const CStlocConv::Encoding& CStlocConv::encoding() const {
  return encoding_ ? *encoding_ : *GetThreadConverter().encoding_;
}

const CStlocConv& GetThreadConverter() { return GetThreadLocaleRecord().converter; }

char16_t NarrowCharToWide(char byte) {
  std::array<char16_t, 2> wide;
  const Conversion result = GetThreadConverter().ToUChars(wide, {&byte, 1});
  const bool converted = result.status == ConversionStatus::kConverted && result.size == 1;
  return converted ? wide[0] : static_cast<uint8_t>(byte);
}

}  // namespace jvx
