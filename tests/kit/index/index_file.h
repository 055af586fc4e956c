#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "kit/codec/bit_writer.h"
#include "kit/codec/num_len.h"
#include "kit/index/key_lists.h"
#include "kit/index/keys.h"
#include "kit/table/code_page.h"

namespace kit {

enum class KeyWidth : uint32_t { k16, k32, k64 };
enum class IndexNumbers { kRaw, kNumLen32, kNumLen64 };
enum class ListMethod : uint32_t { kNumLen = 1, kRunBitmap = 2, kRaw = 4 };

// The defaults hold every key, those of negative numbers too.
struct IndexLayout {
  bool record_ids = true;  // else the lists hold block ids
  KeyWidth key_width = KeyWidth::k64;
  IndexNumbers numbers = IndexNumbers::kNumLen64;
  bool region_per_key = false;

  // When there are any, each region names its method, taking these in turn. The keys of a run
  // bitmap must all start with the same id, so that one wants a region for each key.
  std::vector<ListMethod> methods = {};

  uint32_t keys_per_block = 256;
  uint32_t surplus_bytes = 0;  // unread bytes behind the encoder's and the cracker's parameters
  // Changes the blocks' addresses as the directory gives them, in the order of their keys.
  std::function<void(Numbers&)> move_blocks = {};

  uint32_t Flags(bool exact) const;
};

struct IndexHeader {
  Guid id = {1};
  Guid table_id = kNoGuid;
  Guid table_version = kNoGuid;
  Guid field_id = kNoGuid;
  KeyEncoder encoder = {};
  bool exact = false;
  CodePage code_page = CodePage::kWindows1252;  // of a formula
  bool states_code_page = false;                // else it has to be the table's
};

// The file of a format-2 attribute index.
std::string EncodeIndexFile(const KeyLists& lists, const IndexHeader& header,
                            const IndexLayout& layout = {});

// One of its blocks, from the next byte on.
void WriteIndexBlock(BitWriter& out, const KeyLists& entries, const IndexLayout& layout);

Guid EncoderId(KeyFunction function);

// What the file stores for its encoder.
std::string EncoderParameters(const IndexHeader& header);

}  // namespace kit
