#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "kit/table/value.h"

namespace kit {

// The ways in which a value becomes an index key.
enum class KeyFunction {
  kInteger,
  kLeadingInteger,  // of a text
  kCharCode,
  kFixedShift,
  kVariableShift,
  kPostalCode,
  kSoundex,  // the kit computes no keys for these two
  kFormula,
};

struct KeyEncoder {
  KeyFunction function = KeyFunction::kInteger;
  uint32_t characters = 4;  // kCharCode
  uint32_t shift = 4;       // kFixedShift
  uint32_t limit = 100000;  // both shifts
  bool upper_case = false;  // kPostalCode, as format 1 has it

  // kFormula, and the names of entries that are stored in front of it and never used.
  std::string formula = {};
  std::vector<std::string> unused_names = {};
};

// What an encoder code of format 1 stands for; empty for an unknown one.
std::optional<KeyEncoder> EncoderOfCode(uint32_t code);

// The key of an integer, a real or a text.
uint64_t KeyOf(const KeyEncoder& encoder, const Value& value);

}  // namespace kit
