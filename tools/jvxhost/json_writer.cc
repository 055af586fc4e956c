#include "tools/jvxhost/json_writer.h"

#include <cassert>

namespace jvxhost {

JsonWriter& JsonWriter::Key(std::string_view name) {
  Value(Json(name));
  text_ += ':';
  after_value_ = false;
  return *this;
}

JsonWriter& JsonWriter::Value(const Json& scalar) {
  assert(!scalar.is_structured());
  Separate();
  text_ += scalar.dump(-1, ' ', false, Json::error_handler_t::replace);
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
