#include "tools/jvxhost/json_writer.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cmath>

namespace jvxhost {
namespace {

// Printable ASCII but the quote and the backslash: the library writes it unchanged between quotes.
bool IsPlainText(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char byte) {
    return byte >= ' ' && byte <= '~' && byte != '"' && byte != '\\';
  });
}

}  // namespace

JsonWriter& JsonWriter::Key(std::string_view name) {
  if (IsPlainText(name)) {
    Separate();
    text_.append(1, '"').append(name).append("\":");
  } else {
    Value(Json(name));
    text_ += ':';
  }
  after_value_ = false;
  return *this;
}

JsonWriter& JsonWriter::Value(const Json& scalar) {
  assert(!scalar.is_structured());
  if (scalar.is_number_float()) return Double(scalar.get<double>());
  Separate();
  const std::string* text = scalar.get_ptr<const std::string*>();
  if (text && IsPlainText(*text)) {
    text_.append(1, '"').append(*text).append(1, '"');
  } else {
    text_ += scalar.dump(-1, ' ', false, Json::error_handler_t::replace);
  }
  after_value_ = true;
  return *this;
}

JsonWriter& JsonWriter::Double(double number) {
  Separate();
  if (std::isfinite(number)) {
    // The shortest digits that read back as the number, in the form that the library's dump gives.
    std::array<char, 64> digits;
    char* end = nlohmann::detail::to_chars(digits.data(), digits.data() + digits.size(), number);
    text_.append(digits.data(), end);
  } else {
    text_ += "null";
  }
  after_value_ = true;
  return *this;
}

JsonWriter& JsonWriter::Open(char bracket) {
  Separate();
  text_ += bracket;
  after_value_ = false;
  return *this;
}

JsonWriter& JsonWriter::Close(char bracket) {
  text_ += bracket;
  after_value_ = true;
  return *this;
}

void JsonWriter::Separate() {
  if (after_value_) text_ += ',';
}

}  // namespace jvxhost
