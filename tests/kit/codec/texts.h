#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kit/codec/data_table.h"
#include "kit/codec/encoder.h"
#include "kit/codec/prefix_tree.h"

namespace kit {

// Stored bytes, already in their code page.
using Texts = std::vector<std::string>;

enum class TextCodec {
  kSymbol,        // character by character
  kWord,          // each value is one entry of a table
  kFrequentWord,  // characters, and entries for the words that recur
};

// Each codec takes the switches that it has.
struct TextRule {
  bool repeat = false;  // one bit says "the same again"; not for format-1 frequent words
  uint32_t unit = 1;    // bytes of a character; format 2
  std::optional<uint32_t> max_length = {};  // as declared, in units; by default the true one
  std::optional<uint32_t> option = {};      // the number that is stored and never used

  // Format 1. Words always have a table, and take kDirect as kByteTable.
  Leaves leaves = Leaves::kDirect;
  uint32_t symbol_length = 1;  // units in a table entry of the symbol codec; 8 bytes at most

  // Frequent words.
  bool joined = false;            // separators are implied between runs instead of spelled out
  uint32_t separator = ' ';       // format 1 knows only the blank
  bool empty_terminator = false;  // an empty entry ends a run instead of a zero; format 2

  TreeShape tree = TreeShape::kShortest;
};

std::unique_ptr<Encoder> MakeTextEncoder(Format format, TextCodec codec, const Texts& values,
                                         const TextRule& rule = {});

// The maximum length that a rule declares for the values, in units. By default at least 1.
uint32_t DeclaredLength(const Texts& values, const TextRule& rule);

}  // namespace kit
