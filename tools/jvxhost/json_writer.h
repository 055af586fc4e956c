// JSON put together as text, for the output of rows and routes. The library's arrays and objects
// take memory as they are destroyed and end the program when there is none; its numbers and texts
// take none, and neither does this.

#pragma once

#include <string>
#include <string_view>

#include "tools/jvxhost/values.h"

namespace jvxhost {

// Writes the commas itself; the caller pairs each begin with its end and gives each member of an
// object its name before its value. Bytes of a text that are no UTF-8 are written as U+FFFD.
class JsonWriter {
 public:
  JsonWriter& BeginObject() { return Open('{'); }
  JsonWriter& EndObject() { return Close('}'); }
  JsonWriter& BeginArray() { return Open('['); }
  JsonWriter& EndArray() { return Close(']'); }
  // The name of the member whose value comes next.
  JsonWriter& Key(std::string_view name);
  // A number, a text, true, false or null, as the library writes it.
  JsonWriter& Value(const Json& scalar);
  // The same for a double, which a coordinate spares the making of a value.
  JsonWriter& Double(double number);

  const std::string& text() const { return text_; }

 private:
  JsonWriter& Open(char bracket);
  JsonWriter& Close(char bracket);
  void Separate();

  std::string text_;
  bool after_value_ = false;
};

}  // namespace jvxhost
