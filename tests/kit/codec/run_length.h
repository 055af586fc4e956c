#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>

#include "kit/codec/num_len.h"
#include "kit/codec/texts.h"

namespace kit {

struct RunRule {
  std::optional<NumLenRule> lengths = kBestRule;
  uint32_t longest = std::numeric_limits<uint32_t>::max();  // most records that one run serves

  // Format 1 stores flags and numbers that are never used. This sets the flags, and is the numbers.
  std::optional<uint32_t> unused = {};
};

// Each value is followed by the number of records that repeat it.
std::unique_ptr<Encoder> MakeNumberRunEncoder(Format format, const Numbers& values,
                                              const std::optional<NumLenRule>& rule = kBestRule,
                                              const RunRule& runs = {},
                                              NumberWidth width = NumberWidth::k32);
std::unique_ptr<Encoder> MakeTextRunEncoder(Format format, TextCodec codec, const Texts& values,
                                            const TextRule& rule = {}, const RunRule& runs = {});

// Two run-length numbers for each record, one after the other in `values`.
std::unique_ptr<Encoder> MakePairEncoder(Format format, const Numbers& values,
                                         const std::optional<NumLenRule>& rule = kBestRule,
                                         const RunRule& runs = {});

}  // namespace kit
