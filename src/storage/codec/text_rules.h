// The stored rules of the text codings. Lengths are in bytes unless they are said to be in units.
// With `repeat`, a bit before each value says that it equals the last.

#pragma once

#include <cstdint>
#include <optional>

#include "storage/stream/comp_stream.h"

namespace jvx {

struct SWordCompRule {
  bool repeat = false;
  uint32_t max_length = 0;

  void Read(CCompStream& stream);
  void Write(CCompStream& stream) const;
};

struct SWordCompRule2 {
  bool repeat = false;
  uint32_t unit_size = 1;
  uint32_t max_units = 0;
  std::optional<uint32_t> option;  // means nothing to a reader

  void Read(CCompStream& stream);
  void Write(CCompStream& stream) const;
};

struct SSymCompRule {
  bool repeat = false;
  bool direct = false;  // the tree holds the bytes, not indexes into a table
  uint32_t max_length = 0;

  void Read(CCompStream& stream);
  void Write(CCompStream& stream) const;
};

struct SSymCompRule2 : SWordCompRule2 {
  // Throws CNotSupportedException for a unit size of 0.
  void Read(CCompStream& stream);
};

struct SFreqWordCompRule {
  uint32_t max_length = 0;
  uint32_t second_count = 0;  // means nothing to a reader
  bool words = false;         // a value is several words, joined by blanks

  void Read(CCompStream& stream);
  void Write(CCompStream& stream) const;
};

struct SFreqWordCompRule2 : SWordCompRule2 {
  std::optional<uint32_t> separator;  // with one, a value is several words that it joins

  void Read(CCompStream& stream);
  void Write(CCompStream& stream) const;
};

}  // namespace jvx
